// The movie replay screen over faked neighbours and a catalogue laid out in
// guest memory: the refusal while the library systems are weak, the list of
// the seen movies, a picked movie played through the player's named entry,
// the availability prompt of a movie that is not there, and everything
// released again.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "game/interface/choice_list.h"
#include "game/records/ui_control.h"
#include "game/movies/movie_catalogue.h"
#include "game/screens/movie_replay/movie_replay_screen.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/control_block_fakes.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/world_test.h"

namespace {

// Runs the movie replay screen with its choice list, dialog loop, sounds and player replaced by
// fakes that follow the members set by each test. The dialog fake checks the list it is handed and
// answers with the next entry of picks_, then with the exit result once picks_ is empty, which
// brings the run to its end. Names of missing and declined movies steer the file and availability
// fakes, and the played names and opened lists are gathered for comparison. set_catalogue has to
// come before run, since the screen takes its movies from guest memory.
constexpr std::uint32_t kCatalogue = 0x00A00000;
constexpr std::uint32_t kCatalogueTexts = 0x00A10000;
constexpr std::uint32_t kStream = 0x00B00000;
constexpr std::uint32_t kRefusal = 0x4F6F87;
// What the exit button's action returns, and thus what the dialog answers when the screen is to be
// left.
constexpr std::int32_t kLeave = 0x7FFF;
constexpr std::uint32_t kExitItem0 = 0x00B10000, kExitItem1 = 0x00B10100;

// The three loaded sounds by the names they are loaded from.
const std::map<std::uint32_t, std::uint32_t> kLoadedSounds = {
    {0x4F6FB8, 0x00B00100}, {0x4F6FC4, 0x00B00200}, {0x4F6FCF, 0x00B00300}};
// The same handles as in the map above, named by when the screen plays them; both have to change
// together.
constexpr std::uint32_t kAfterMovie = 0x00B00100, kBeforeMovie = 0x00B00200, kPick = 0x00B00300;

struct MoviePlan {
  std::int32_t number;
  std::string file, title;
  bool seen;
};

class MovieReplay : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    reset_shell_heap_fakes(/*guarded=*/true);
    wr32(0x505340, 640);
    wr32(0x505344, 480);
    // Two different values, neither of them the 50 the screen uses meanwhile, so a swapped or
    // skipped restore is noticed.
    ChoiceListSettings::remembered_x.set(-1);
    ChoiceListSettings::remembered_y.set(7);
    const auto first_argument = [](const RecordedCall& c) { return c.arguments[0]; };
    for (const GameFn made : {GameFn::load_bundle, GameFn::free_bundle})
      fake_neighbour(made, first_argument);
    // strength_ is read at the time of the call, so a test can change it between runs.
    fake_neighbour(GameFn::ship_max_pct_systems_24_26,
                   [this](const RecordedCall&) { return static_cast<std::uint32_t>(strength_); });
    fake_neighbour(GameFn::get_bundle_item, [](const RecordedCall& c) {
      return c.arguments[1] == 0 ? kExitItem0 : kExitItem1;
    });
    fake_neighbour(GameFn::sound_open_stream, kStream);
    // An unknown name makes at() throw, which fails the test if the screen loads some other sound.
    fake_neighbour(GameFn::sound_load,
                   [](const RecordedCall& c) { return kLoadedSounds.at(c.arguments[0]); });
    // Each sound sounds for two polls after it was played.
    fake_neighbour(GameFn::sound_play, [this](const RecordedCall& c) {
      polls_left_[c.arguments[0]] = 2;
      return 0u;
    });
    // The count falls by one with each poll that finds the sound playing: after a play the answers
    // are 2, 1 and 0, so a wait for the end takes three polls.
    fake_neighbour(GameFn::sound_is_playing, [this](const RecordedCall& c) {
      int& left = polls_left_[c.arguments[0]];
      return left > 0 ? static_cast<std::uint32_t>(left--) : 0u;
    });
    // The stream sounds from its opening without a play call; three polls find it sounding and the
    // fourth finds it ended.
    polls_left_[kStream] = 3;
    fake_neighbour(GameFn::open_choice_list, [this](const RecordedCall& c) {
      std::vector<std::string> titles;
      for (std::uint32_t i = 0; i < c.arguments[4]; ++i)
        titles.push_back(peek_text(rd32(c.arguments[3] + 4 * i)));
      lists_opened_.push_back(titles);
      const ChoiceList list(c.arguments[0]);
      // Starting values the screen has to change: the dialog fake below demands a gap of 0 and the
      // root flag taken out.
      list.flags().set(kDialogRootFlags);
      list.line_gap().set(6);
      open_lists_.insert(c.arguments[0]);
      return c.arguments[0];
    });
    fake_neighbour(GameFn::close_choice_list, [this](const RecordedCall& c) {
      open_lists_.erase(c.arguments[0]);
      return c.arguments[0];
    });
    // The dialog must be given a list that is open at that moment and already adjusted, with both
    // remembered coordinates at 50.
    fake_neighbour(GameFn::run_modal_dialog, [this](const RecordedCall& c) {
      EXPECT_EQ(c.arguments[1], 1u);
      EXPECT_EQ(open_lists_.count(c.arguments[0]), 1u);
      const ChoiceList list(c.arguments[0]);
      EXPECT_EQ(list.line_gap().get(), 0);
      EXPECT_EQ(list.flags().get(), kDialogRootFlags & ~kControlDialogRoot);
      EXPECT_EQ(ChoiceListSettings::remembered_x.get(), 50);
      EXPECT_EQ(ChoiceListSettings::remembered_y.get(), 50);
      if (picks_.empty()) return static_cast<std::uint32_t>(kLeave);
      const std::int32_t pick = picks_.front();
      picks_.pop_front();
      return static_cast<std::uint32_t>(pick);
    });
    fake_neighbour(GameFn::resource_open, [this](const RecordedCall& c) {
      return missing_.count(peek_text(c.arguments[0])) != 0 ? 0xFFFFFFFFu : 3u;
    });
    // A refusal is 0x100 rather than 0: its low byte alone is zero, so a screen that tested the
    // whole word would play the declined movie.
    fake_neighbour(GameFn::movie_ensure_available, [this](const RecordedCall& c) {
      return declined_.count(peek_text(c.arguments[0])) != 0 ? 0x100u : 1u;
    });
    fake_neighbour(GameFn::N_movie_play, [this](const RecordedCall& c) {
      played_.push_back(peek_text(c.arguments[0]));
      return 0u;
    });
    for (const GameFn quiet :
         {GameFn::play_sound_and_wait, GameFn::sound_service, GameFn::sound_release,
          GameFn::apply_palette_resource, GameFn::apply_palette, GameFn::mark_rect_dirty,
          GameFn::wait_tenths, GameFn::fade_sound_and_palette, GameFn::resource_close,
          GameFn::get_sound_volume})
      fake_neighbour(quiet);
  }

  void TearDown() override {
    expect_no_heap_overruns();
    WorldTest::TearDown();
  }

  // Lays the entries out one after another and packs the texts behind each other, each taking its
  // characters plus the ending zero, so long names do not overlap. A second call overwrites the
  // previous catalogue from its start.
  static void set_catalogue(const std::vector<MoviePlan>& movies) {
    std::uint32_t text = kCatalogueTexts;
    for (std::size_t i = 0; i < movies.size(); ++i) {
      const MovieCatalogueEntry entry(kCatalogue +
                                      MovieCatalogueEntry::kBytes * static_cast<std::uint32_t>(i));
      entry.number().set(movies[i].number);
      poke_text(text, movies[i].file);
      entry.file_name().set(text);
      text += static_cast<std::uint32_t>(movies[i].file.size()) + 1;
      poke_text(text, movies[i].title);
      entry.title().set(text);
      text += static_cast<std::uint32_t>(movies[i].title.size()) + 1;
      entry.seen().set(movies[i].seen ? 1 : 0);
    }
    kMovieCatalogueEntries.set(kCatalogue);
    kMovieCatalogueCount.set(static_cast<std::int32_t>(movies.size()));
  }

  static std::uint32_t run() { return game_call<GameFn::mode10_screen_run>(); }

  // The calls of the functions named, by name, in order.
  std::vector<GameFn> sequence(std::initializer_list<GameFn> functions) const {
    std::vector<GameFn> names;
    for (const RecordedCall& call : calls_among(functions)) names.push_back(call.function);
    return names;
  }

  std::int32_t strength_ = 100;
  std::deque<std::int32_t> picks_;
  std::set<std::string> missing_, declined_;
  std::vector<std::string> played_;
  std::vector<std::vector<std::string>> lists_opened_;
  std::set<std::uint32_t> open_lists_;
  std::map<std::uint32_t, int> polls_left_;
  ControlBlockFakes controls_;
};

// Movies 1, 3 and 4 are seen, so picks 0, 1 and 2 mean M1, M3 and M4.
const std::vector<MoviePlan> kThreeSeen = {
    {1, "M1.MOV", "First", true},  {2, "M2.MOV", "Second", false}, {3, "M3.MOV", "Third", true},
    {4, "M4.MOV", "Fourth", true}, {5, "M5.MOV", "Fifth", false},
};

TEST_F(MovieReplay, TheScreenOpensOnlyWhileTheLibrarySystemsAreStrongEnough) {
  set_catalogue(kThreeSeen);
  struct Case {
    std::int32_t strength;
    bool opens;
  } const cases[] = {{0, false}, {79, false}, {80, true}, {100, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strength);
    clear_neighbour_calls();
    strength_ = c.strength;
    const std::vector<std::uint32_t> blocks_before = live_heap_addresses();
    // The record of controls grows over the whole loop, so each run is judged by the difference.
    const std::size_t controls_before = controls_.controls().size();
    EXPECT_EQ(run(), 0u);
    const std::vector<RecordedCall> refusals = calls_of(GameFn::play_sound_and_wait);
    EXPECT_EQ(refusals.size(), c.opens ? 0u : 1u);
    if (!c.opens) {
      EXPECT_EQ(refusals[0].arguments[0], kRefusal);
      EXPECT_EQ(refusals[0].arguments[1], 1u);
    }
    EXPECT_EQ(controls_.controls().size() - controls_before, c.opens ? 1u : 0u);
    EXPECT_EQ(lists_opened_.empty(), !c.opens);
    EXPECT_EQ(live_heap_addresses(), blocks_before);
    lists_opened_.clear();
  }
}

TEST_F(MovieReplay, APickedMoviePlaysThroughThePlayerAndTheExitButtonEndsTheScreen) {
  set_catalogue(kThreeSeen);
  // The picks index the list of seen movies: 2 is M4.MOV and 0 is M1.MOV; the third dialog run
  // finds no pick left and leaves.
  picks_ = {2, 0};
  const std::vector<std::uint32_t> blocks_before = live_heap_addresses();
  EXPECT_EQ(run(), 0u);
  // One opening serves both picks: a movie that is there does not make the screen rebuild its
  // list.
  EXPECT_EQ(lists_opened_, (std::vector<std::vector<std::string>>{{"First", "Third", "Fourth"}}));
  EXPECT_EQ(played_, (std::vector<std::string>{"M4.MOV", "M1.MOV"}));
  EXPECT_TRUE(open_lists_.empty());
  EXPECT_EQ(live_heap_addresses(), blocks_before);
  EXPECT_EQ(ChoiceListSettings::remembered_x.get(), -1);
  EXPECT_EQ(ChoiceListSettings::remembered_y.get(), 7);
  // A movie: the pick heard to its end, the sound before it with the fade,
  // the movie, the sound after it and the game's palette again.
  clear_neighbour_calls();
  picks_ = {1};
  run();
  const std::vector<RecordedCall> around =
      calls_among({GameFn::sound_play, GameFn::fade_sound_and_palette, GameFn::N_movie_play,
                   GameFn::wait_tenths, GameFn::apply_palette, GameFn::movie_ensure_available});
  std::vector<std::string> what;
  for (const RecordedCall& call : around) {
    if (call.function == GameFn::sound_play)
      what.push_back(call.arguments[0] == kPick          ? "pick"
                     : call.arguments[0] == kBeforeMovie ? "before"
                     : call.arguments[0] == kAfterMovie  ? "after"
                     : call.arguments[0] == kStream      ? "stream"
                                                         : "other");
    else if (call.function == GameFn::fade_sound_and_palette)
      what.push_back("fade " + std::to_string(call.arguments[0]) + " " +
                     std::to_string(call.arguments[1]));
    else if (call.function == GameFn::wait_tenths)
      what.push_back("wait " + std::to_string(call.arguments[0]));
    else
      what.push_back(std::string(game_function_info(call.function).name));
  }
  // The first "before" comes ahead of the pick and belongs to the screen's opening, not to the
  // movie; the second leads into the fade. Availability is asked even for a movie that is there,
  // and the last "stream" is played on leaving.
  EXPECT_EQ(what, (std::vector<std::string>{"before", "pick", "movie_ensure_available", "before",
                                            "fade 2 2", "N_movie_play", "after", "wait 3",
                                            "apply_palette", "stream"}));
}

TEST_F(MovieReplay, TheListHoldsTheFirstFortySeenMoviesAndNoneWhenNothingWasSeen) {
  std::vector<MoviePlan> many;
  // Movie 3 is left unseen, so 44 remain for 40 places: T0 to T2 and then T4 to T40 make 3 + 37
  // titles, and T41 to T44 are dropped.
  for (std::int32_t i = 0; i < 45; ++i)
    many.push_back({i, "F" + std::to_string(i), "T" + std::to_string(i), i != 3});
  set_catalogue(many);
  run();
  ASSERT_EQ(lists_opened_.size(), 1u);
  ASSERT_EQ(lists_opened_[0].size(), 40u);
  EXPECT_EQ(lists_opened_[0][2], "T2");
  EXPECT_EQ(lists_opened_[0][3], "T4");
  EXPECT_EQ(lists_opened_[0].back(), "T40");

  lists_opened_.clear();
  set_catalogue({{1, "M1.MOV", "First", false}});
  EXPECT_EQ(run(), 0u);
  // With nothing seen the list is still opened, holding no titles, and the dialog still runs.
  EXPECT_EQ(lists_opened_, (std::vector<std::vector<std::string>>{{}}));
  // One dialog run from each of the two visits, as the recorded calls were not cleared between
  // them.
  EXPECT_EQ(calls_of(GameFn::run_modal_dialog).size(), 2u);
}

TEST_F(MovieReplay, AMovieNumberedLikeTheExitEndsTheScreenWhenPicked) {
  set_catalogue({{1, "M1.MOV", "First", true}, {kLeave, "END.MOV", "The end", true}});
  // Pick 1 is the list index of the movie numbered 0x7FFF. The screen holds the picked movie's
  // number against the exit result, so it leaves at once and pick 0 is not asked for.
  picks_ = {1, 0};
  EXPECT_EQ(run(), 0u);
  EXPECT_TRUE(played_.empty());
  EXPECT_EQ(calls_of(GameFn::run_modal_dialog).size(), 1u);
}

TEST_F(MovieReplay, AMovieThatIsNotThereClosesTheListBeforeThePromptAndBuildsItAgain) {
  set_catalogue(kThreeSeen);
  missing_ = {"M3.MOV", "M4.MOV"};
  declined_ = {"M3.MOV"};
  picks_ = {1, 2};
  EXPECT_EQ(run(), 0u);
  // The declined movie is not played; the one made available is.
  EXPECT_EQ(played_, std::vector<std::string>{"M4.MOV"});
  // The first list and one rebuilt after each of the two prompts, whatever was answered.
  EXPECT_EQ(lists_opened_.size(), 3u);
  for (const std::vector<std::string>& titles : lists_opened_)
    EXPECT_EQ(titles, (std::vector<std::string>{"First", "Third", "Fourth"}));
  // The list must be closed before the prompt and opened again only after it; each prompt
  // therefore sits between a close and an open, and leaving adds the last close.
  EXPECT_EQ(sequence({GameFn::close_choice_list, GameFn::movie_ensure_available,
                      GameFn::open_choice_list}),
            (std::vector<GameFn>{GameFn::open_choice_list, GameFn::close_choice_list,
                                 GameFn::movie_ensure_available, GameFn::open_choice_list,
                                 GameFn::close_choice_list, GameFn::movie_ensure_available,
                                 GameFn::open_choice_list, GameFn::close_choice_list}));
  EXPECT_TRUE(open_lists_.empty());
}

TEST_F(MovieReplay, TheOpeningSoundIsHeardToItsEndBeforeThePaletteAndTheListAndAgainAtTheClose) {
  set_catalogue(kThreeSeen);
  run();
  std::vector<std::string> what;
  for (const RecordedCall& call : calls_among(
           {GameFn::sound_is_playing, GameFn::apply_palette_resource, GameFn::open_choice_list,
            GameFn::sound_release, GameFn::free_bundle, GameFn::close_choice_list})) {
    if (call.function == GameFn::sound_is_playing && call.arguments[0] != kStream) continue;
    what.push_back(std::string(game_function_info(call.function).name));
  }
  // The opening takes four polls, answered 3, 2, 1 and 0, before the palette is applied. At the
  // close the stream is played again and takes three, answered 2, 1 and 0, before the sounds, the
  // bundle and last the list are released.
  EXPECT_EQ(what,
            (std::vector<std::string>{
                "sound_is_playing", "sound_is_playing", "sound_is_playing", "sound_is_playing",
                "apply_palette_resource", "open_choice_list", "sound_is_playing",
                "sound_is_playing", "sound_is_playing", "sound_release", "sound_release",
                "sound_release", "sound_release", "free_bundle", "close_choice_list"}));
  EXPECT_EQ(controls_.destroyed().size(), 1u);
  std::vector<std::uint32_t> released;
  for (const RecordedCall& call : calls_of(GameFn::sound_release))
    released.push_back(call.arguments[0]);
  EXPECT_EQ(released, (std::vector<std::uint32_t>{kStream, kAfterMovie, kBeforeMovie, kPick}));
}

TEST_F(MovieReplay, TheExitButtonShowsTheBundlesPicturesAndAnswersTheExitResult) {
  // The button is made here outside a run of the screen, so the bundle it takes its pictures from
  // is set by hand.
  kReplayBundle.set(0x00B20000);
  const std::uint32_t parent = 0x00B30000;
  const std::uint32_t button = game_call<GameFn::create_replay_exit_button>(parent);
  const std::vector<RecordedCall> made = controls_.buttons();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].arguments[0], button);
  // The pictures are fetched in the order 0, 1 but passed as item 1 and then item 0; the last
  // argument is the action whose result ends the dialog.
  EXPECT_EQ((std::vector<std::uint32_t>(made[0].arguments.begin() + 1, made[0].arguments.end())),
            (std::vector<std::uint32_t>{parent, 484, 426, 604, 467, kExitItem1, kExitItem0, 0,
                                        guest_address_of(GameFn::return_32767)}));
  std::vector<std::uint32_t> items;
  for (const RecordedCall& call : calls_of(GameFn::get_bundle_item))
    items.push_back(call.arguments[1]);
  EXPECT_EQ(items, (std::vector<std::uint32_t>{0, 1}));
  EXPECT_EQ(game_call<GameFn::return_32767>(), 0x7FFFu);

  // Only blocks of the button's size fail to be allocated; the function must then answer 0.
  g_shell_fakes.alloc_fails_for = [](std::uint32_t bytes) { return bytes == kButtonBytes; };
  EXPECT_EQ(game_call<GameFn::create_replay_exit_button>(parent), 0u);
  // The fake is shared, so the failure is switched off before anything else allocates.
  g_shell_fakes.alloc_fails_for = nullptr;
  // No screen owns this button, so the test releases it itself.
  game_call<GameFn::mem_release>(button);
}

TEST_F(MovieReplay, AFileNameLongerThanTheUsualBufferReachesThePlayerWhole) {
  const std::string long_name(300, 'L');
  // The short name follows the long one to show that nothing of the 300 characters is left behind.
  set_catalogue({{1, long_name, "Long", true}, {2, "M2.MOV", "Short", true}});
  picks_ = {0, 1};
  run();
  EXPECT_EQ(played_, (std::vector<std::string>{long_name, "M2.MOV"}));
}

}  // namespace
