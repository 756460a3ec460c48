// The world screen's runner in the real dialog loop over its real controls,
// buttons, handlers, pass, map item lists and journey panel, on a world
// served from resources, with scripted mouse input: arrow clicks move the
// cursor, a map-kind click switches the list, the second leave button ends
// the screen with 5 and nothing is left; a destination jump that arrives
// while the screen is up is taken in and its journey started by the screen
// itself. The map views, the panels' texts and the travel arithmetic are
// faked.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/planets/world_locations.h"
#include "game/screen/frame_globals.h"
#include "game/scripts/dialogue_message_ops.h"
#include "game/starmap/database/journey_panel.h"
#include "game/starmap/database/map_items.h"
#include "game/starmap/database/world_database.h"
#include "game/starmap/database/world_screen_state.h"
#include "game/starmap/screen/world_screen_globals.h"
#include "game/records/world_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/interface/control_test.h"
#include "tests/game/screen/screen_test.h"
#include "tests/game/support/dialog_fakes.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/starmap/screen/world_screen_test.h"
#include "tests/support/video_fixture.h"

namespace {

// Every picture of the bundle: 2 x 2 pixels.
constexpr std::uint32_t kBundlePicture = 0x00690000;
// The resource count the fake reports, so the real list code finds items to index; each of them is
// answered with the one picture above.
constexpr std::uint32_t kBundleItems = 100;
// Result the faked engage click gives. It differs from -1, the pass's result for carrying on, so
// it ends the dialog and comes back as the runner's result.
constexpr std::uint32_t kJourneyStarted = 256;

// Points inside the controls.
constexpr ScriptedMouse click_at(std::int32_t x, std::int32_t y) { return {x, y, 0, 1, 1}; }
// Each of the three points must lie inside its control's rectangle as the real screen builds it;
// if the layout moves, the clicks miss and the script no longer drives the screen.
constexpr ScriptedMouse kXUp = click_at(205, 385);
constexpr ScriptedMouse kGridButton = click_at(140, 390);
constexpr ScriptedMouse kSecondLeave = click_at(550, 415);

// Leaves the screen's own functions and its neighbours real and replaces just the pieces listed in
// SetUp. TearDown compares the control table, the heap and the resource blobs with snapshots taken
// at the end of SetUp, so a test that leaks fails even when its own expectations hold.
class WorldScreenEndToEnd : public WorldScreenTest {
 protected:
  WorldScreenEndToEnd() : WorldScreenTest(ScreenNeighbours::real) {}

  void SetUp() override {
    WorldScreenTest::SetUp();
    start_screen_machine(clock_);
    start_control_machine(machine_);
    // The picture starts with two 16-bit words, its width and height.
    wr16(kBundlePicture, 2);
    wr16(kBundlePicture + 2, 2);
    for (const GameFn returns_first :
         {GameFn::load_bundle, GameFn::free_bundle, GameFn::sprite_create, GameFn::sprite_delete})
      fake_neighbour(returns_first, [](const NeighbourCall& call) { return call.arguments[0]; });
    fake_neighbour(GameFn::indexed_resource_count, kBundleItems);
    fake_neighbour(GameFn::get_bundle_item, kBundlePicture);
    // As a signed number this is -1, the value with which a pass lets the dialog go on.
    fake_neighbour(GameFn::mode0_subscreen_run, 0xFFFFFFFF);
    fake_neighbour(GameFn::ship_overall_rating, 50);
    fake_neighbour(GameFn::journey_engage_click, kJourneyStarted);
    fake_all({GameFn::apply_palette_resource,
              GameFn::save_text_state,
              GameFn::select_font,
              GameFn::draw_text,
              GameFn::restore_text_state,
              GameFn::sprite_hide,
              GameFn::sprite_show,
              GameFn::sprite_set_sequence,
              GameFn::music_play,
              GameFn::music_set_active,
              GameFn::sound_set_master_volume,
              GameFn::fade_sound_and_palette,
              GameFn::sound_play,
              GameFn::get_sound_volume,
              GameFn::play_sound_and_wait,
              GameFn::world_text_line,
              GameFn::world_draw_map_screen,
              GameFn::world_draw_cursor_panel,
              GameFn::world_draw_position_panel,
              GameFn::world_draw_place_panel,
              GameFn::world_travel_estimate,
              GameFn::travel_time_breakdown,
              GameFn::world_travel_tick,
              GameFn::events_run_due,
              GameFn::message_text_list_build});
    const WorldDatabase database = world_database();
    // Travelling off spares the runner the lookup of the ship, and both markers at 1 keep it from
    // switching on story events 2 and 71, so this test needs no event or ship records.
    database.travelling().set(0);
    database.story_marker().set(1);
    database.second_story_marker().set(1);
    // With the flag at 0 the runner keeps the settings written here instead of putting in those of
    // a first visit.
    kWorldSettings.use_defaults().set(0);
    kWorldSettings.spin().set(0);
    kWorldSettings.shown_regions().set(0x1F);
    kWorldSettings.filter_mask().set(0);
    // The cursor starts from zero on all three axes, which lets the test read later values as the
    // effect of its clicks.
    for (std::uint32_t axis = 0; axis < 3; ++axis) {
      kWorldSettings.cursor_cell(axis).set(0);
      kWorldSettings.cursor_position(axis).set(0);
    }
    kPlaceChangePending.set(0);
    set_place_words(kCurrentPlace.address(), {});
    set_place_words(kAnnouncedPlace.address(), {});
    // -1 means that no script request waits. Any other word would make the pass run events at once
    // instead of on its 16th turn.
    kScriptRequestFirstWord.set(-1);
    kPassCounter.set(0);
    kPassGuard.set(0);
    wr32(kScreenPitch, 640);
    wr32(kScreenHeight, 480);
    // The snapshots come last, so whatever the setup itself allocated belongs to the baseline and
    // is not counted as a leak.
    controls_before_ = ControlTest::table();
    blocks_before_ = live_heap_addresses();
    blobs_before_ = unreleased_blobs();
  }

  void TearDown() override {
    EXPECT_EQ(ControlTest::table(), controls_before_);
    EXPECT_EQ(live_heap_addresses(), blocks_before_);
    EXPECT_EQ(unreleased_blobs(), blobs_before_);
    EXPECT_TRUE(g_service_fakes.fatals.empty());
    // The clock is a member of this fixture and dies with it, so the host must let go of it before
    // then.
    set_host_clock(nullptr);
    WorldScreenTest::TearDown();
  }

  // Hands the six place words over as separate arguments, each widened with its sign, so that -1
  // stays -1 for the runner.
  static std::uint32_t run_on(const PlaceWords& place) {
    return game_call<GameFn::run_mode4_world>(
        std::int32_t{place.words[0]}, std::int32_t{place.words[1]}, std::int32_t{place.words[2]},
        std::int32_t{place.words[3]}, std::int32_t{place.words[4]}, std::int32_t{place.words[5]});
  }

  FakeHostClock clock_;
  GameFunctionFakes machine_;
  VideoFixture video_;
  std::vector<std::uint32_t> controls_before_;
  std::vector<std::uint32_t> blocks_before_;
  std::vector<std::uint32_t> blobs_before_;
};

TEST_F(WorldScreenEndToEnd, ArrowsMoveTheCursorAMapKindSwitchesTheListAndLeaveEndsIt) {
  std::vector<std::int32_t> item_counts;
  std::vector<std::size_t> panels_drawn;
  std::vector<std::int32_t> positions_x;
  // Between two clicks the mouse rests at (300, 300) with no button pressed, so each click arrives
  // as a new press. The eight entries are the reads 0 to 7 that index the vectors below.
  g_dialog_fakes.mouse = {{300, 300}, kXUp, {300, 300}, kGridButton,
                          {300, 300}, kXUp, {300, 300}, kSecondLeave};
  // Samples the screen after each read. The click of read 1 has not been handled when its own
  // sample is taken, so its effect is looked for in sample 2; likewise 3 shows in 4 and 5 in 6.
  g_dialog_fakes.after_mouse_read = [&](unsigned) {
    item_counts.push_back(kMapItemCount.get());
    panels_drawn.push_back(calls_of(GameFn::world_draw_place_panel).size());
    positions_x.push_back(kWorldSettings.cursor_position(0).get());
  };
  EXPECT_EQ(run_on({{kCell, -1, -1, -1, -1, -1}}), 5u);
  EXPECT_EQ(kWorldScreensRunning.get(), 0);
  // The cell view's arrow moved the position inside the cell, the grid
  // map's the cell, whose top entry became the current place at its corner.
  ASSERT_GE(positions_x.size(), 8u);
  EXPECT_EQ(positions_x[2], positions_x[0] + 1);
  EXPECT_EQ(kWorldSettings.cursor_position(0).get(), 0);
  EXPECT_EQ(kWorldSettings.map_kind().get(), 0);
  EXPECT_EQ(kWorldSettings.cursor_cell(0).get(), 3);
  // Top entries count along x in rows of 8: x 3 in row 1 gives 3 + 8 = 11.
  EXPECT_EQ(current_place().words[0], 3 + 8 * 1);
  ASSERT_GE(panels_drawn.size(), 8u);
  EXPECT_GT(panels_drawn[2], panels_drawn[0]);
  EXPECT_GT(panels_drawn[4], panels_drawn[2]);
  EXPECT_GT(panels_drawn[6], panels_drawn[4]);
  // The cell view listed the cell's places; the grid map lists the cells.
  EXPECT_NE(item_counts[0], item_counts[4]);
  EXPECT_EQ(kMapItems.get(), 0u);
  EXPECT_GT(calls_of(GameFn::world_draw_map_screen).size(), 0u);
}

// No click is scripted here. The dialog ends because one eligible pass takes the jump in and locks
// the leave buttons, and a later one calls the engage click, whose result 256 closes the screen.
TEST_F(WorldScreenEndToEnd, ADestinationJumpIsTakenInAndTheScreenStartsTheJourneyItself) {
  std::uint32_t engage_button = 0;
  bool locked_between = false;
  g_dialog_fakes.after_mouse_read = [&](unsigned reads) {
    // Waiting for the third read makes sure the runner has already opened the screen, so the jump
    // is found by the pass and not by the runner's own check at its start.
    if (reads == 3) {
      const WorldLocation location = kCurrentWorldLocation;
      location.place_word(0).set(kCell);
      location.place_word(1).set(0);
      location.place_word(2).set(-1);
      location.place_word(3).set(0);
      location.place_word(4).set(-1);
      kPlaceChangePending.set(1);
      kDestinationSpeed.set(990);
    }
    // Eligible passes lie 16 apart, so this read falls after the jump was taken in and before its
    // journey starts. The button is noted now because the runner clears the pointer when the
    // screen closes.
    if (reads == 20) {
      locked_between = kLeaveLock.get() != 0;
      engage_button = kEngageButton.get();
    }
  };
  EXPECT_EQ(run_on({{kCell, -1, -1, -1, -1, -1}}), kJourneyStarted);
  EXPECT_TRUE(locked_between);
  EXPECT_NE(engage_button, 0u);
  ASSERT_EQ(calls_of(GameFn::journey_engage_click).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::journey_engage_click)[0].arguments[0], engage_button);
  EXPECT_EQ(kLeaveLock.get(), 0);
  // Speed code 990 is not used as a speed; it selects the highest one, which is 600 with the ship
  // of this test.
  EXPECT_EQ(kWorldSettings.drive_speed(0).get(), 600);
  EXPECT_EQ(current_place(), (PlaceWords{{kCell, 0, -1, -1, -1, -1}}));
  // A destination with a system but no planet opens the cell view, kind 1.
  EXPECT_EQ(kWorldSettings.map_kind().get(), 1);
  EXPECT_EQ(calls_of(GameFn::message_text_list_build).size(), 1u);
  EXPECT_EQ(peek_text(kPlaceNameBuffer), "Vela");
}

}  // namespace
