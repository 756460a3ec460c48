// The start of a journey from the ship's position, and the Engage button
// with its sounds, its pressed picture, the far-distance mark and the
// departure movie on drive 0.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/planets/planet_view.h"
#include "game/records/game_clock.h"
#include "game/space/scene/space_scene_records.h"
#include "game/starmap/database/world_database.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/starmap/database/journey_test.h"

namespace {

// These are fixed guest addresses of the game's own constants and variables, so a test changes the
// game's behaviour by writing to them before it makes the call.
constexpr std::uint32_t kRestartScale = 0x4F4BFB;
constexpr std::uint32_t kDurationConstants = 0x4F4C03;  // year, month, hour, minute, second
constexpr std::uint32_t kDrive0Minimum = 0x4F4C2B;
constexpr std::uint32_t kDrive1Minimum = 0x4F4C33;
constexpr std::uint32_t kFarDistance = 0x4F4C3B;
constexpr std::uint32_t kMusicName = 0x4F4C43;
constexpr std::uint32_t kMovieTable = 0x559EA8;
constexpr std::uint32_t kMoviesShown = 0x559EBC;
constexpr std::uint32_t kNewMovie = 0x61066C;
constexpr std::uint32_t kInformation = 0x00330000;
constexpr std::uint32_t kEngage = 0x00331000;

class JourneyStart : public JourneyTest {
 protected:
  void SetUp() override {
    JourneyTest::SetUp();
    poke_double(kRestartScale, 3.0);
    const double constants[] = {360.0, 30.0, 24.0, 1440.0, 86400.0, 2.0, 1.0};
    // Seven doubles lie in a row: five calendar factors, then 2.0 at kDrive0Minimum (0x4F4C03 + 40
    // = 0x4F4C2B) and 1.0 at kDrive1Minimum (+ 48 = 0x4F4C33). A test that needs other minimums
    // must poke them after this loop has run.
    for (std::uint32_t i = 0; i < 7; ++i) poke_double(kDurationConstants + 8 * i, constants[i]);
    fake_neighbour(GameFn::journey_check_start, 1);
    // The fake reads breakdown_ when it is called, not when it is installed, so a test may change
    // breakdown_ between two starts. The calendar fields therefore do not follow from the estimate
    // that the start has computed.
    fake_neighbour(GameFn::travel_time_breakdown, [this](const NeighbourCall&) {
      set_travel_time(breakdown_);
      return 0u;
    });
    wr32(kGameClock, 5000);
    kWorldSettings.drive().set(0);
    kWorldSettings.drive_speed(0).set(300);
    kWorldSettings.drive_speed(1).set(4);
    database().travelling().set(0);
  }
  // Only the low byte of the answer is kept, so a comparison with 0 or 1 does not depend on the
  // upper bits of the register.
  static std::uint8_t start(std::uint8_t plot) {
    return static_cast<std::uint8_t>(game_call<GameFn::journey_start>(plot));
  }

  // Thirty days and nothing else; set_travel_time fills the missing hour, minute and second with
  // 0.
  std::vector<std::int32_t> breakdown_ = {0, 0, 30};
};

TEST_F(JourneyStart, RestartsFromTheShipTowardTheDestinationAtTheSelectedSpeed) {
  set_ship({10, 20, 30});
  // The offsets from the ship are 3, 4 and 1, so the distance is sqrt(9 + 16 + 1) = sqrt(26),
  // about 5.099. That is 5 when truncated, and the estimate is 3.0 times the unrounded value,
  // about 15.3.
  set_destination({13, 24, 31});
  EXPECT_EQ(start(0), 1);
  const WorldDatabase record = database();
  for (std::uint32_t axis = 0; axis < 3; ++axis)
    EXPECT_EQ(record.journey_origin(axis).get(), ship()[axis]);
  EXPECT_EQ(record.journey_start().get(), 5000u);
  EXPECT_EQ(record.journey_speed().get(), 300);
  EXPECT_DOUBLE_EQ(kWorldSettings.estimate_distance().get(), std::sqrt(26.0));
  EXPECT_DOUBLE_EQ(kWorldSettings.travel_estimate().get(), 3.0 * std::sqrt(26.0));
  // The 30 days come from the faked breakdown, not from the estimate of about 15.3, which shows
  // that the duration is summed from the calendar fields.
  EXPECT_EQ(record.journey_duration().get(), 30.0F);
  EXPECT_EQ(record.journey_distance().get(), 5) << "the distance is truncated";
  EXPECT_EQ(record.travelling().get(), 1);
  EXPECT_EQ(record.journey_progress().get(), 0.0F);
  EXPECT_EQ(record.saved_drive().get(), 0);
}

TEST_F(JourneyStart, TheDurationSumsTheCalendarAndIsRaisedToEachDrivesMinimum) {
  struct Case {
    const char* what;
    std::uint8_t drive;
    std::vector<std::int32_t> time;
    double drive0_minimum, drive1_minimum;
    float duration;
  };
  // The first row adds 1 * 360 + 2 * 30 + 3 days, then 12 / 24, 720 / 1440 and 43200 / 86400, half
  // a day each: 424.5. The poked minimum only decides whether to raise; the raised value is 25 or
  // 8.5 whatever was poked. Thus one day against a minimum of 1.0 stays 1.0, since equal is not
  // below, while 30 days against NaN become 25 or 8.5, because a failed comparison counts as
  // below.
  const std::vector<Case> cases = {
      {"every unit", 0, {1, 2, 3, 12, 720, 43200}, 25.0, 8.5, 360.0F + 60.0F + 3.0F + 1.5F},
      {"a short drive-0 journey", 0, {0, 0, 1}, 25.0, 8.5, 25.0F},
      {"a short drive-1 journey", 1, {0, 0, 0, 12}, 25.0, 8.5, 8.5F},
      {"drive 1 at its minimum stays", 1, {0, 0, 1}, 25.0, 1.0, 1.0F},
      {"drive 0 with a minimum not comparable", 0, {0, 0, 30}, kNotANumber, 8.5, 25.0F},
      {"drive 1 with a minimum not comparable", 1, {0, 0, 30}, 25.0, kNotANumber, 8.5F},
      {"another selector has no minimum", 2, {0, 0, 0, 12}, 25.0, 8.5, 0.5F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    breakdown_ = c.time;
    kWorldSettings.drive().set(c.drive);
    poke_double(kDrive0Minimum, c.drive0_minimum);
    poke_double(kDrive1Minimum, c.drive1_minimum);
    ASSERT_EQ(start(0), 1);
    EXPECT_EQ(database().journey_duration().get(), c.duration);
  }
}

TEST_F(JourneyStart, ARefusedStartLeavesTheJourneyRecordAsItWas) {
  // This replaces the accepting fake from SetUp. The plotting fake is installed only so that a
  // call to it would be recorded: the check must refuse before a course is plotted, even when plot
  // is 1.
  fake_neighbour(GameFn::journey_check_start, 0);
  fake_neighbour(GameFn::journey_plot_course);
  set_ship({1, 2, 3});
  set_destination({9, 9, 9});
  // The snapshot is taken after the ship and destination are set, as both lie in the record and
  // would otherwise show up as changes.
  const auto before = peek_bytes(database().address(), 600);
  for (const std::uint8_t plot : {0, 1}) {
    EXPECT_EQ(start(plot), 0);
    EXPECT_EQ(peek_bytes(database().address(), 600), before);
  }
  EXPECT_TRUE(calls_of(GameFn::journey_plot_course).empty());
}

// Adds everything a click touches beyond the start itself. By default the click is accepted: the
// start check answers 1, the place has a course, the estimate is not zero and the panel is open.
// Each test then alters the one condition it is about.
class EngageButton : public JourneyStart {
 protected:
  void SetUp() override {
    JourneyStart::SetUp();
    fake_neighbour(GameFn::planet_view_palette, kInformation);
    // Multiplying by 7 makes neighbouring bytes differ, and the pattern repeats only after 256
    // bytes, so a copy that is shifted or cut short does not compare equal.
    for (std::uint32_t i = 0; i < 384; ++i) wr8(kInformation + i, static_cast<std::uint8_t>(i * 7));
    fake_neighbour(GameFn::draw_picture);
    fake_neighbour(GameFn::mark_rect_dirty);
    fake_neighbour(GameFn::N_hr_flush);
    fake_neighbour(GameFn::fade_sound_and_palette);
    fake_neighbour(GameFn::music_play);
    fake_neighbour(GameFn::rand, [this](const NeighbourCall&) { return rand_; });
    // The fake movie moves the clock on by 900, so that a click which failed to put the clock back
    // would be seen.
    fake_neighbour(GameFn::N_movie_play, [](const NeighbourCall&) {
      wr32(kGameClock, game_clock() + 900);
      return 1u;
    });
    // The course leads to a grid point 3, 4, 0 from the ship.
    fake_neighbour(GameFn::place_ref_kind, 0xFFFFFFFF);
    // The destination is set from the ship's position at the time of the call, which makes the
    // distance exactly 5 (3, 4, 0). The far-distance cases rely on that number.
    fake_neighbour(GameFn::journey_plot_course, [](const NeighbourCall&) {
      set_destination({ship()[0] + 3, ship()[1] + 4, ship()[2]});
      return 0u;
    });
    // Five names of four bytes fill the table from 0x559EA8 right up to kMoviesShown at 0x559EBC;
    // a sixth would overwrite that counter.
    for (std::uint32_t i = 0; i < 5; ++i) wr32(kMovieTable + 4 * i, 0x00600000 + i);
    poke_double(kFarDistance, 100.0);
    const UiControl button(kEngage);
    button.left().set(392);
    button.top().set(161);
    button.right().set(636);
    button.bottom().set(188);
    kWorldSettings.travel_estimate().set(12.0);
    kWorldSettings.open_panel().set(1);
    // The value 5 is a marker: it must survive unless the click replaces it with -1.
    kSpaceSceneToStart.set(5);
  }
  // The answer is read as signed: 256 for a journey that was started and -1 for a refusal.
  static std::int32_t engage() {
    return static_cast<std::int32_t>(game_call<GameFn::journey_engage_click>(kEngage, 0u, 0u));
  }
  std::vector<std::uint32_t> movies() const {
    std::vector<std::uint32_t> names;
    for (const NeighbourCall& call : calls_of(GameFn::N_movie_play)) names.push_back(call.arguments[0]);
    return names;
  }

  // Read by the rand fake at each call, so a table row can choose the number just before the
  // click.
  std::uint32_t rand_ = 0;
};

TEST_F(EngageButton, TheClickSoundsByTheEstimateAndTheInformationBlockIsKept) {
  fake_neighbour(GameFn::journey_check_start, 0);
  // Negative zero equals zero and gets the refuse sound, while NaN equals nothing and gets the
  // confirm sound. The start check refuses in all four rounds, so the block is copied even when no
  // journey follows.
  for (const double estimate : {12.0, 0.0, -0.0, kNotANumber}) {
    SCOPED_TRACE(estimate);
    clear_neighbour_calls();
    kWorldSettings.travel_estimate().set(estimate);
    EXPECT_EQ(engage(), -1);
    EXPECT_EQ(played_entries().at(0), estimate == 0.0 ? kRefuse : kConfirm);
    EXPECT_EQ(peek_bytes(database().information_copy(), 384), peek_bytes(kInformation, 384));
    EXPECT_EQ(calls_of(GameFn::planet_view_palette).at(0).arguments[0], kWorldPlanetView);
  }
}

TEST_F(EngageButton, WhileTravellingItChangesCourseWithTheDepartureSoundAlone) {
  database().travelling().set(1);
  // The start itself is faked here, so only the click's own handling of its answer is tested. The
  // argument is masked because only its low byte carries the plot flag.
  fake_neighbour(GameFn::journey_start, 1);
  EXPECT_EQ(engage(), 256);
  EXPECT_EQ(calls_of(GameFn::journey_start).at(0).arguments[0] & 0xFF, 1u);
  EXPECT_EQ(waited_sounds(), (std::vector<std::uint32_t>{kDepartureName}));
  EXPECT_TRUE(calls_among({GameFn::draw_picture, GameFn::fade_sound_and_palette, GameFn::music_play,
                           GameFn::N_movie_play})
                  .empty());
  EXPECT_EQ(kSpaceSceneToStart.get(), 5);

  // The same click with a refused start plays no departure sound, so the sound has to come after
  // the answer is known.
  clear_neighbour_calls();
  fake_neighbour(GameFn::journey_start, 0);
  EXPECT_EQ(engage(), -1);
  EXPECT_TRUE(waited_sounds().empty());
}

TEST_F(EngageButton, AtRestThePressedPictureShowsOnlyWithThePanelOpenAndARefusalEndsThere) {
  fake_neighbour(GameFn::journey_check_start, 0);
  EXPECT_EQ(engage(), -1);
  const std::vector<std::uint32_t> picture = calls_of(GameFn::draw_picture).at(0).arguments;
  EXPECT_EQ(std::vector<std::uint32_t>(picture.begin(), picture.begin() + 3),
            (std::vector<std::uint32_t>{392, 161, kPictureBase + 70}));
  EXPECT_EQ(calls_of(GameFn::mark_rect_dirty).at(0).arguments[2], 636u);
  EXPECT_EQ(calls_of(GameFn::N_hr_flush).size(), 1u);
  EXPECT_TRUE(calls_of(GameFn::journey_plot_course).empty());

  clear_neighbour_calls();
  // With another panel open the button is not on screen to be drawn pressed, yet the click still
  // ends in the same refusal.
  kWorldSettings.open_panel().set(2);
  EXPECT_EQ(engage(), -1);
  EXPECT_TRUE(calls_among({GameFn::draw_picture, GameFn::N_hr_flush}).empty());
}

TEST_F(EngageButton, APlaceWithoutACourseIsRefusedBeforeAnythingStarts) {
  // The start check still accepts here, so the refusal comes from the place kind alone. Both the
  // click and the direct call with plot 1 must refuse, which accounts for the two refuse entries
  // after the click's confirm entry.
  fake_neighbour(GameFn::place_ref_kind, 144);
  EXPECT_EQ(engage(), -1);
  EXPECT_EQ(static_cast<std::uint8_t>(game_call<GameFn::journey_start>(std::uint8_t{1})), 0);
  EXPECT_EQ(played_entries(), (std::vector<std::uint32_t>{kConfirm, kRefuse, kRefuse}));
  EXPECT_TRUE(calls_among({GameFn::journey_plot_course, GameFn::play_sound_and_wait,
                           GameFn::fade_sound_and_palette, GameFn::N_movie_play})
                  .empty());
  EXPECT_EQ(database().travelling().get(), 0);
}

TEST_F(EngageButton, AJourneyBeyondTheFarDistanceStartsNoSpaceScene) {
  // Drive 1 keeps the fade and the movie out, leaving only the mark to look at.
  kWorldSettings.drive().set(1);
  struct Case {
    double far;
    std::int32_t scene;
  };
  // The plotted distance is 5. Limits of 100 and 5 leave the scene alone, as equal is not beyond;
  // 4.5 sets it to -1, and so does NaN, which cannot be compared.
  for (const Case& c : {Case{100.0, 5}, Case{5.0, 5}, Case{4.5, -1}, Case{kNotANumber, -1}}) {
    SCOPED_TRACE(c.far);
    kSpaceSceneToStart.set(5);
    poke_double(kFarDistance, c.far);
    EXPECT_EQ(engage(), 256);
    EXPECT_EQ(kSpaceSceneToStart.get(), c.scene);
  }
  EXPECT_TRUE(calls_among({GameFn::fade_sound_and_palette, GameFn::N_movie_play}).empty());
}

TEST_F(EngageButton, Drive0DepartsWithFadeMusicAndAMovieThatTakesNoGameTime) {
  struct Case {
    const char* what;
    std::uint8_t flag;
    std::int8_t shown;
    std::uint32_t rand;
    std::uint32_t movie;
    std::int8_t shown_after;
  };
  // With none shown, movie 0 plays even without the flag. With the flag and 2 shown, the next one,
  // index 2, plays and the count becomes 3. Otherwise the index is the random number without its
  // low three bits, modulo the count: 7 % 3 = 1 and 9 % 5 = 4. Using the unshifted 56 and 72 would
  // give 2 both times, so the rows tell the two apart.
  const std::vector<Case> cases = {
      {"the first departure", 0, 0, 0, 0, 1},
      {"a new movie is due", 1, 2, 0, 2, 3},
      {"no new movie: one of those shown", 0, 3, 7 << 3, 1, 3},
      {"all shown: the flag is dropped", 1, 5, 9 << 3, 4, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_neighbour_calls();
    wr8(kNewMovie, c.flag);
    wr8(kMoviesShown, static_cast<std::uint8_t>(c.shown));
    rand_ = c.rand;
    wr32(kGameClock, 7000);
    EXPECT_EQ(engage(), 256);
    EXPECT_EQ(waited_sounds(), (std::vector<std::uint32_t>{kDepartureName}));
    EXPECT_EQ(calls_of(GameFn::fade_sound_and_palette).at(0).arguments[0], 2u);
    EXPECT_EQ(calls_of(GameFn::fade_sound_and_palette).at(0).arguments[1], 3u);
    const std::vector<std::uint32_t> music = calls_of(GameFn::music_play).at(0).arguments;
    EXPECT_EQ(std::vector<std::uint32_t>(music.begin(), music.begin() + 4),
              (std::vector<std::uint32_t>{kMusicName, 0, 0, 0x3FFF}));
    EXPECT_EQ(movies(), (std::vector<std::uint32_t>{0x00600000 + c.movie}));
    EXPECT_EQ(static_cast<std::int8_t>(rd8(kMoviesShown)), c.shown_after);
    // The flag is cleared in every row, also when all five movies have been shown and it could not
    // bring a new one.
    EXPECT_EQ(rd8(kNewMovie), 0);
    // The fake movie left the clock at 7900, so 7000 means that the click restored the time from
    // before it.
    EXPECT_EQ(game_clock(), 7000u) << "the movie takes no game time";
  }
}

}  // namespace
