// Movies by number, and the prompt for a movie file that cannot be opened:
// each way out of the prompt, the wait between its showings, the archive
// closed while it shows and the music option held off.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "game/binding/game_function.h"
#include "game/movies/movie_catalogue.h"
#include "game/movies/movie_prompt.h"
#include "game/records/game_clock.h"
#include "game/records/sound_entry.h"
#include "tests/game/movies/movie_catalogue_test.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

constexpr std::uint32_t kAskedName = 0x00A10000;
constexpr std::uint32_t kFirstMaybeMissingText = 0x4F0FDA;
// How far one faked screen pass moves the game clock. The cases that show the prompt twice expect
// three passes between the showings, so 3 * 50 = 150 clock units end the wait.
constexpr std::uint32_t kScreenPassClockStep = 50;
constexpr std::uint8_t kMusicOn = 1;
constexpr std::uint32_t kRetry = 0, kGiveUp = 1;

class MoviePromptTest : public MovieCatalogueTest {
 protected:
  void SetUp() override {
    MovieCatalogueTest::SetUp();
    poke_text(kAskedName, "SCENE.FVF");
    poke_text(kFirstMaybeMissingText, "INTRO2.FVF");
    wr8(kMusicSwitch, kMusicOn);
    kFirstMissWithoutPrompt.set(0);
    // These four share one handler, which notes the music option at the moment of the call. A
    // check after ensure() could not see it, since the option is back on by then.
    for (const GameFn fn : {GameFn::archive_close_handle, GameFn::archive_reopen_wait,
                            GameFn::apply_palette, GameFn::rt_hook_hr_flush})
      recorder_.fake(fn, 0, [this](const RecordedCall&) {
        music_seen_.push_back(rd8(kMusicSwitch));
        return 0u;
      });
    recorder_.fake(GameFn::resource_close, 1);
    // Answers the queued slots in order. Only a slot other than -1 counts in opened_, because a
    // failed open leaves nothing to close.
    recorder_.fake(GameFn::resource_open, 1, [this](const RecordedCall&) {
      if (opens_.empty()) return 0xFFFFFFFFu;
      const std::uint32_t slot = opens_.front();
      opens_.pop_front();
      if (slot != 0xFFFFFFFFu) ++opened_;
      return slot;
    });
    recorder_.fake(GameFn::open_list_dialog, 5, [](const RecordedCall& call) {
      return call.arguments[0];
    });
    recorder_.fake(GameFn::close_list_dialog, 1,
                   [](const RecordedCall& call) { return call.arguments[0]; });
    // The second argument tells the two uses apart: 0 is a screen pass during the wait, anything
    // else a showing of the prompt. The pass has to move the clock, as nothing else in this
    // fixture does and a wait measured on it would not end.
    recorder_.fake(GameFn::run_modal_dialog, 2, [this](const RecordedCall& call) {
      if (call.arguments[1] == 0) {
        wr32(kGameClock, game_clock() + kScreenPassClockStep);
        return 0u;
      }
      // With no choice queued the prompt is given up, so a test with an empty queue cannot go
      // round the prompt for ever.
      const std::uint32_t choice = choices_.empty() ? kGiveUp : choices_.front();
      if (!choices_.empty()) choices_.pop_front();
      return choice;
    });
  }

  static std::uint32_t ensure() { return game_call<GameFn::movie_ensure_available>(kAskedName); }
  std::vector<RecordedCall> calls(std::initializer_list<GameFn> functions) const {
    return recorder_.calls_among(functions);
  }
  std::size_t count(GameFn function) const { return recorder_.calls_of(function).size(); }

  GameCallRecorder recorder_;
  // Slot numbers that resource_open answers, in order; then -1.
  std::deque<std::uint32_t> opens_;
  // Opens answered with a slot so far. recorder_.clear() does not touch it, so a test with several
  // cases sets it back to 0 itself.
  std::size_t opened_ = 0;
  // Choices of the prompt, in order; then the second.
  std::deque<std::uint32_t> choices_;
  // The music option byte at each archive call, palette and flush.
  std::vector<std::uint8_t> music_seen_;
};

using MoviePrompt = MoviePromptTest;

}  // namespace

TEST_F(MoviePrompt, AFileThatOpensNeedsNoPrompt) {
  opens_ = {3};
  EXPECT_EQ(ensure(), 1u);
  EXPECT_EQ(recorder_.calls(), (std::vector<RecordedCall>{{GameFn::resource_open, {kAskedName}},
                                                          {GameFn::resource_close, {3}}}));
  EXPECT_EQ(rd8(kMusicSwitch), kMusicOn);
}

TEST_F(MoviePrompt, TheFirstMissOfTheNamedMovieIsSilentAndLaterMissesAsk) {
  // Asked in lower case while the stored text is in upper case, so the test also needs the match
  // to ignore case.
  poke_text(kAskedName, "intro2.fvf");
  EXPECT_EQ(ensure(), 0u);
  EXPECT_EQ(count(GameFn::open_list_dialog), 0u);
  EXPECT_EQ(kFirstMissWithoutPrompt.get(), 1);
  EXPECT_EQ(ensure(), 0u);
  EXPECT_EQ(count(GameFn::open_list_dialog), 1u);
  poke_text(kAskedName, "OTHER.FVF");
  // With the flag cleared a silent miss is possible again, so only the different name can make the
  // prompt appear. The dialog count runs on from 1 to 2 because the recorder is not cleared.
  kFirstMissWithoutPrompt.set(0);
  EXPECT_EQ(ensure(), 0u);
  EXPECT_EQ(count(GameFn::open_list_dialog), 2u) << "another movie asks at its first miss";
}

TEST_F(MoviePrompt, EachWayOutOfThePromptRestoresTheMusicAndReopensTheArchive) {
  struct Case {
    const char* what;
    std::deque<std::uint32_t> choices, opens;
    std::uint32_t result;
    std::size_t showings, screen_passes;
  };
  // The opens show when the file is tried: once before the prompt, once after a choice, and once
  // more when a retry found it. With {-1, 4, 5} the first try misses, the retry opens slot 4 and
  // the final check slot 5, giving 1. With {-1, 4} and a retry the final check finds the queue
  // empty and gets -1, so three passes and a second showing follow.
  const Case cases[] = {
      {"given up while still missing", {kGiveUp}, {}, 0, 1, 0},
      {"given up though now there", {kGiveUp}, {-1u, 4}, 0, 1, 0},
      {"retried and found", {kRetry}, {-1u, 4, 5}, 1, 1, 0},
      {"retried, found, then lost again", {kRetry, kGiveUp}, {-1u, 4}, 0, 2, 3},
      {"retried while missing, then found", {kRetry, kRetry}, {-1u, -1u, 4, 5}, 1, 2, 3},
      {"left otherwise, which retries", {0xFFFF, kGiveUp}, {}, 0, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    recorder_.clear();
    music_seen_.clear();
    opened_ = 0;
    choices_ = c.choices;
    opens_ = c.opens;
    EXPECT_EQ(ensure(), c.result);
    EXPECT_EQ(rd8(kMusicSwitch), kMusicOn);
    EXPECT_EQ(count(GameFn::open_list_dialog), c.showings);
    // A showing also calls run_modal_dialog once, so taking the showings away leaves the passes of
    // the wait.
    EXPECT_EQ(count(GameFn::run_modal_dialog) - c.showings, c.screen_passes);
    EXPECT_EQ(count(GameFn::rt_hook_hr_flush), c.screen_passes);
    EXPECT_TRUE(opens_.empty()) << "each answer was asked for";
    EXPECT_EQ(count(GameFn::resource_close), opened_) << "every stream that opened is closed";
    for (const std::uint8_t music : music_seen_) EXPECT_EQ(music, 0);
    EXPECT_EQ(calls({GameFn::archive_reopen_wait, GameFn::archive_close_handle}).back().function,
              GameFn::archive_reopen_wait);
    EXPECT_TRUE(live_heap_blocks().empty());
  }
}

TEST_F(MoviePrompt, ThePromptOffersItsTwoChoicesWithTheArchiveClosed) {
  choices_ = {kGiveUp};
  EXPECT_EQ(ensure(), 0u);
  ASSERT_EQ(g_shell_fakes.allocs.size(), 1u);
  EXPECT_EQ(g_shell_fakes.allocs[0].size, 136u);
  EXPECT_EQ(g_shell_fakes.allocs[0].kind, 0x4F1052u) << "mem_alloc_2's text";
  EXPECT_EQ(g_shell_fakes.allocs[0].file, 287u) << "mem_alloc_2's line";
  const std::uint32_t record = g_shell_fakes.blocks.at(0).address;
  const std::vector<RecordedCall> shown =
      calls({GameFn::apply_palette, GameFn::open_list_dialog, GameFn::archive_close_handle,
             GameFn::run_modal_dialog, GameFn::close_list_dialog, GameFn::archive_reopen_wait});
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_EQ(shown[0].function, GameFn::apply_palette);
  EXPECT_EQ(shown[1].function, GameFn::open_list_dialog);
  // The last argument is the address of the choice list. It is left out here and the list is
  // checked by its contents instead: two text addresses and a closing 0.
  EXPECT_EQ((std::vector<std::uint32_t>(shown[1].arguments.begin(), shown[1].arguments.end() - 1)),
            (std::vector<std::uint32_t>{record, 320, 200, 0x4F0FE5}));
  const std::uint32_t list = shown[1].arguments[4];
  EXPECT_EQ((std::vector<std::uint32_t>{rd32(list), rd32(list + 4), rd32(list + 8)}),
            (std::vector<std::uint32_t>{0x4F1037, 0x4F103A, 0}));
  EXPECT_EQ(shown[2], (RecordedCall{GameFn::archive_close_handle, {}}));
  EXPECT_EQ(shown[3], (RecordedCall{GameFn::run_modal_dialog, {record, 6}}));
  EXPECT_EQ(shown[4], (RecordedCall{GameFn::close_list_dialog, {record}}));
  EXPECT_EQ(shown[5], (RecordedCall{GameFn::archive_reopen_wait, {}}));
  EXPECT_EQ(g_shell_fakes.releases, (std::vector<std::uint32_t>{record}));
}

TEST_F(MoviePrompt, NoRecordForThePromptEndsItAsNotAvailable) {
  // With 1 the first record is refused and no dialog opens. With 2 the first showing succeeds, its
  // retry still misses the file, and the record for the second showing is refused, so failing - 1
  // dialogs have opened.
  for (const int failing : {1, 2}) {
    SCOPED_TRACE(failing);
    recorder_.clear();
    reset_shell_heap_fakes(true);
    choices_ = {kRetry};
    int allocations = 0;
    g_shell_fakes.alloc_fails_for = [&](std::uint32_t) { return ++allocations == failing; };
    EXPECT_EQ(ensure(), 0u);
    // The hook refers to the local allocations, so it is taken out before that variable goes out
    // of scope.
    g_shell_fakes.alloc_fails_for = nullptr;
    EXPECT_EQ(rd8(kMusicSwitch), kMusicOn);
    EXPECT_EQ(count(GameFn::open_list_dialog), static_cast<std::size_t>(failing - 1));
    EXPECT_EQ(count(GameFn::archive_reopen_wait), count(GameFn::archive_close_handle))
        << "an archive closed by an earlier showing is opened again";
    EXPECT_TRUE(live_heap_blocks().empty());
  }
}

TEST_F(MoviePrompt, NumbersPlayTheFirstMovieOfTheNumberAndUnknownNumbersNothing) {
  load_catalogue({{1, "ONE.FVF", "One"}, {2, "TWO.FVF", "Two"}, {2, "AGAIN.FVF", "Again"}});
  recorder_.fake(GameFn::rt_hook_movie_play, 1, [](const RecordedCall& call) {
    EXPECT_EQ(peek_text(call.arguments[0]), "TWO.FVF");
    return 0x55u;
  });
  EXPECT_EQ(game_call<GameFn::movie_play_by_number>(2), 0x55u);
  game_call<GameFn::movie_play_by_number>(3);
  game_call<GameFn::movie_play_by_number>(-2);
  // Number 2 appears twice and the earlier entry, index 1, wins. The single call recorded also
  // shows that 3 and -2 played nothing, and its argument is the address of the name held by the
  // catalogue entry.
  EXPECT_EQ(recorder_.calls_of(GameFn::rt_hook_movie_play),
            (std::vector<RecordedCall>{{GameFn::rt_hook_movie_play,
                                        {movie_catalogue_entry(1).file_name().get()}}}));
}
