// The journey panel: its controls built once with their pictures and
// handlers, the drive selection, the speed buttons' accelerating steps and
// limits, the speed readout, the Stop button and the test of every start.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "game/interface/buttons.h"
#include "game/records/ui_control.h"
#include "game/records/game_clock.h"
#include "game/starmap/database/journey_panel.h"
#include "game/starmap/database/travel_estimates.h"
#include "game/starmap/database/world_database.h"
#include "game/starmap/database/world_screen_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/starmap/database/journey_test.h"

namespace {

// Runs the journey panel's routines through game_call on guest memory that the fixtures prepare.
// JourneyPanel writes the settings and puts recording fakes in place of neighbouring routines; a
// test then calls a routine and reads back the controls, the settings and the recorded calls.
// SpeedButtons opens the panel first and drives clicks from the game clock, while StartCheck
// leaves the panel closed and supplies a bare button record. The settings and the panel and button
// globals are shared state, so a table-driven test writes what a case depends on before its call.
constexpr std::uint32_t kMarker = 0x00370000;
constexpr std::uint32_t kFilter = 0x00371000;
// Guest address of the double that the start check compares the travel estimate with for drive 1.
// StartCheck writes 50.0 there.
constexpr std::uint32_t kDrive1Limit = 0x4F4BF3;

class JourneyPanel : public JourneyTest {
 protected:
  void SetUp() override {
    JourneyTest::SetUp();
    // Comes before any opening or create_control, since the controls made here hang below the
    // screen root.
    game_call<GameFn::init_screen_root>();
    kMarkerSprite.set(kMarker);
    for (const GameFn fn : {GameFn::sprite_show, GameFn::sprite_set_sequence, GameFn::world_travel_estimate,
                            GameFn::travel_time_breakdown, GameFn::world_set_travelling})
      fake_neighbour(fn);
    // Drive 1 is the selected one on opening, which decides the first pictures (73 and 74 on the
    // speed-up button) and the marker's sequence 2.
    kWorldSettings.drive().set(1);
    kWorldSettings.drive_speed(0).set(500);
    kWorldSettings.drive_speed(1).set(5);
    database().travelling().set(0);
    // Zero means that no panel is open. Opening builds controls only from that state, so a
    // leftover value would make open() do nothing new.
    kJourneyPanel.set(0);
    kFilterPanel.set(0);
  }
  static void open() { game_call<GameFn::journey_panel_open>(0u, 0u, 0u); }
  // Gives the pictures as offsets from kPictureBase in the order normal, pressed, inactive, so the
  // expected values stay small numbers.
  static std::vector<std::uint32_t> pictures(std::uint32_t button) {
    const UiButton b(button);
    return {b.normal_picture().get() - kPictureBase, b.pressed_picture().get() - kPictureBase,
            b.inactive_picture().get() - kPictureBase};
  }
  // Reads the four signed 16-bit words of the placement record, two bytes apart, and widens them
  // for comparison.
  static std::vector<std::int32_t> placement_of(std::uint32_t control) {
    const std::uint32_t placement = UiControl(control).placement();
    return {rds16(placement), rds16(placement + 2), rds16(placement + 4), rds16(placement + 6)};
  }
  // Kind, caller value and routine of each handler entry of `control`.
  static std::vector<std::vector<std::uint32_t>> handlers(std::uint32_t control) {
    std::vector<std::vector<std::uint32_t>> entries;
    const UiControl c(control);
    for (std::int32_t i = 0; i < c.handler_count().get(); ++i) {
      // The entries lie end to end in one array, so entry i starts i times UiHandler::kBytes after
      // the first.
      const UiHandler entry(c.handlers().get() + UiHandler::kBytes * static_cast<std::uint32_t>(i));
      entries.push_back({entry.kind().get(), entry.caller_value().get(), entry.routine().get()});
    }
    return entries;
  }
  // The links are followed backwards from the last child, and inserting at the front turns the
  // list round: the result runs from the first child to the last, ending at a previous link of 0.
  static std::vector<std::uint32_t> children(std::uint32_t root) {
    std::vector<std::uint32_t> list;
    for (std::uint32_t child = UiControl(root).last_child().get(); child != 0;
         child = UiControl(child).previous().get()) {
// GCC 12 at -O2 sees a null pointer in the vector's own reallocation.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
      list.insert(list.begin(), child);
#pragma GCC diagnostic pop
    }
    return list;
  }
};

TEST_F(JourneyPanel, OpeningBuildsTheControlsOnceWithTheirPicturesAndHandlers) {
  kFilterPanel.set(kFilter);
  // A real control stands in as the open filter panel, so that opening the journey panel has
  // something to release.
  game_call<GameFn::create_control>(kFilter, kScreenRoot, 0, 0, 5, 5, 0u);
  open();
  const std::uint32_t root = kJourneyPanel.get();
  ASSERT_NE(root, 0u);
  const std::vector<std::uint32_t> controls = children(root);
  ASSERT_EQ(controls.size(), 6u);
  // The first two children have no global of their own and are reached by position; the four
  // buttons after them must match their globals in this order.
  EXPECT_EQ(controls[2], kSpeedUpButton.get());
  EXPECT_EQ(controls[3], kSpeedDownButton.get());
  EXPECT_EQ(controls[4], kEngageButton.get());
  EXPECT_EQ(controls[5], kStopButton.get());
  EXPECT_EQ(placement_of(controls[0]), (std::vector<std::int32_t>{395, 93, 477, 153}));
  EXPECT_EQ(placement_of(controls[1]), (std::vector<std::int32_t>{552, 93, 637, 153}));
  EXPECT_EQ(placement_of(controls[5]), (std::vector<std::int32_t>{392, 189, 636, 216}));
  const std::uint32_t select = guest_address_of(GameFn::journey_drive_select);
  // Both drive areas share one routine. The caller value, 0 or 1, is the drive number it selects.
  EXPECT_EQ(handlers(controls[0]), (std::vector<std::vector<std::uint32_t>>{{3, 0, select}}));
  EXPECT_EQ(handlers(controls[1]), (std::vector<std::vector<std::uint32_t>>{{3, 1, select}}));
  // Compares the last handler entry alone, so the entries before it are left open by this check.
  EXPECT_EQ(handlers(kSpeedUpButton.get()).back(),
            (std::vector<std::uint32_t>{8, 0, guest_address_of(GameFn::journey_speed_draw_handler)}));
  EXPECT_EQ(pictures(kSpeedUpButton.get()), (std::vector<std::uint32_t>{73, 74, 73}));
  EXPECT_EQ(pictures(kSpeedDownButton.get()), (std::vector<std::uint32_t>{75, 76, 75}));
  EXPECT_EQ(pictures(kEngageButton.get()), (std::vector<std::uint32_t>{84, 70, 84}));
  EXPECT_EQ(pictures(kStopButton.get()), (std::vector<std::uint32_t>{85, 86, 85}));
  EXPECT_TRUE(UiControl(kStopButton.get()).has(kControlDisabled)) << "no journey to stop";
  EXPECT_EQ(kFilterPanel.get(), 0u);
  EXPECT_EQ(g_shell_fakes.releases.back(), kFilter);
  EXPECT_EQ(kWorldSettings.open_panel().get(), 1);
  // The fakes keep the calls in order: the marker sprite is the first one shown, and its first
  // sequence is 2 because drive 1 is selected.
  EXPECT_EQ(calls_of(GameFn::sprite_show).at(0).arguments[0], kMarker);
  EXPECT_EQ(calls_of(GameFn::sprite_set_sequence).at(0).arguments[1], 2u);

  // A second opening must find the root still set: same address, and not one more allocation.
  const std::size_t allocations = g_shell_fakes.allocs.size();
  open();
  EXPECT_EQ(kJourneyPanel.get(), root);
  EXPECT_EQ(g_shell_fakes.allocs.size(), allocations);
}

TEST_F(JourneyPanel, TheSpeedUpButtonTakesTheDrivesPicturesButKeepsItsDisabledOne) {
  open();
  const std::uint32_t button = kSpeedUpButton.get();
  // The handler entry has to lie in guest memory, because the routine receives its address as the
  // second argument and reads the caller value from there.
  GuestFrame entry(UiHandler::kBytes);
  const UiHandler handler(entry.address());
  handler.caller_value().set(0);
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::journey_drive_select>(0u, entry.address(), 0u)), -1);
  EXPECT_EQ(kWorldSettings.drive().get(), 0);
  // Selecting drive 0 replaces the normal and pressed pictures 73 and 74 by 71 and 72, while the
  // third stays 73 from the opening.
  EXPECT_EQ(pictures(button), (std::vector<std::uint32_t>{71, 72, 73}));
  EXPECT_EQ(calls_of(GameFn::sprite_set_sequence).back().arguments[1], 0u);
  // These counts include the calls made while the panel opened, as no calls are cleared in
  // between.
  EXPECT_EQ(calls_of(GameFn::world_travel_estimate).size(), 2u);
  EXPECT_EQ(calls_of(GameFn::travel_time_breakdown).size(), 2u);
}

TEST_F(JourneyPanel, AControlWhoseAllocationFailsIsLeftOut) {
  // With a journey in progress the opening takes the other state than in the fixture, and must
  // cope with the four buttons being absent.
  database().travelling().set(1);
  // Failing by size picks out the buttons: the root and the two drive areas are still built, which
  // leaves two children.
  g_shell_fakes.alloc_fails_for = [](std::uint32_t size) { return size == kButtonBytes; };
  open();
  ASSERT_NE(kJourneyPanel.get(), 0u);
  EXPECT_EQ(children(kJourneyPanel.get()).size(), 2u);
  for (const auto button : {kSpeedUpButton, kSpeedDownButton, kEngageButton, kStopButton})
    EXPECT_EQ(button.get(), 0u);
  EXPECT_EQ(kWorldSettings.drive().get(), 1);

  // The pointer must be cleared, or the second opening would find a panel already there and never
  // reach the failing allocation.
  kJourneyPanel.set(0);
  g_shell_fakes.alloc_fails_for = [](std::uint32_t size) { return size == UiControl::kBytes; };
  open();
  EXPECT_EQ(kJourneyPanel.get(), 0u) << "without a root nothing is built";
}

// Adds an open panel and a known stepping state. The last step and the interval are written after
// open(), so the clicks start from rest whatever the opening left there.
class SpeedButtons : public JourneyPanel {
 protected:
  void SetUp() override {
    JourneyPanel::SetUp();
    open();
    kLastSpeedStep.set(0);
    kSpeedStepInterval.set(100);
  }
  // Sets the clock before the click, because the handler measures the time since the last step
  // from it. Returns the handler's code as a signed value.
  static std::int32_t click(bool up, std::uint32_t clock) {
    wr32(kGameClock, clock);
    return static_cast<std::int32_t>(up ? game_call<GameFn::journey_speed_up_click>(0u, 0u, 0u)
                                        : game_call<GameFn::journey_speed_down_click>(0u, 0u, 0u));
  }
};

// The interval shrinks by integer division: 64 loses 12 and becomes 52, and 28 would lose 5 but is
// held at 24. Small steps add 10 to drive 0's code, large ones 30, so 160 becomes 190. At 1079
// only 79 of 80 ticks have passed and nothing changes. At 1445, 121 ticks after the last step, the
// interval starts again from 100 and gives 80 with a small step.
TEST_F(SpeedButtons, StepsComeNoFasterThanTheShrinkingIntervalAndGrowAtItsEnd) {
  kWorldSettings.drive().set(0);
  kWorldSettings.drive_speed(0).set(100);
  struct Step {
    std::uint32_t clock;
    std::int32_t code, interval;
  };
  // From rest the interval shrinks by a fifth per step; the step that
  // brings it to 24 is the first large one.
  const std::vector<Step> steps = {
      {1000, 110, 80}, {1079, 110, 80}, {1080, 120, 64}, {1144, 130, 52}, {1196, 140, 42},
      {1238, 150, 34}, {1272, 160, 28}, {1300, 190, 24}, {1323, 190, 24}, {1324, 220, 24},
      {1445, 230, 80}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.clock);
    // The handler returns -4 for a click that comes too early as well.
    EXPECT_EQ(click(true, step.clock), -4);
    EXPECT_EQ(kWorldSettings.drive_speed(0).get(), step.code);
    EXPECT_EQ(kSpeedStepInterval.get(), step.interval);
  }
  // Eleven clicks, of which those at 1079 and 1323 come too early, leave nine sounds and nine new
  // breakdowns. The extra breakdown comes from the opening in SetUp.
  EXPECT_EQ(played_entries(), std::vector<std::uint32_t>(9, kClick));
  EXPECT_EQ(calls_of(GameFn::travel_time_breakdown).size(), 1u + 9u);
}

// Drive 0 runs from 100 to 990 and drive 1 from 1 to 10. A step that would pass an end is cut to
// it: 970 plus 30 gives 990, and 110 minus 30 gives 100. The pressed button is disabled on the
// step that reaches the end, not on the next click.
TEST_F(SpeedButtons, EachDriveStopsAtItsLimitsAndDisablesTheButtonThatReachedThem) {
  struct Case {
    const char* what;
    std::uint8_t drive;
    bool up;
    std::int32_t code, interval, after;
    bool disabled;
  };
  const std::vector<Case> cases = {
      {"drive 1 at 9, large step", 1, true, 9, 28, 10, true},
      {"drive 1 at 8, small step", 1, true, 8, 100, 9, false},
      {"drive 0 at 970, large step", 0, true, 970, 28, 990, true},
      {"drive 0 at 110 down, large step", 0, false, 110, 28, 100, true},
      {"drive 1 at 2 down", 1, false, 2, 100, 1, true},
  };
  std::uint32_t clock = 10000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint32_t pressed = c.up ? kSpeedUpButton.get() : kSpeedDownButton.get();
    const std::uint32_t other = c.up ? kSpeedDownButton.get() : kSpeedUpButton.get();
    // Both flags start opposite to what most cases expect, so the enabling of the other button has
    // to come from the click.
    UiControl(pressed).clear_flags(kControlDisabled);
    UiControl(other).add_flags(kControlDisabled);
    kWorldSettings.drive().set(c.drive);
    kWorldSettings.drive_speed(c.drive).set(c.code);
    clock += 100;
    // A gap of 100 just satisfies an interval of 100, and still does not count as a rest for an
    // interval of 28: from 970 a small step would reach 980, not 990.
    kLastSpeedStep.set(static_cast<std::int32_t>(clock - 100));
    kSpeedStepInterval.set(c.interval);
    click(c.up, clock);
    EXPECT_EQ(kWorldSettings.drive_speed(c.drive).get(), c.after);
    EXPECT_EQ(UiControl(pressed).has(kControlDisabled), c.disabled);
    EXPECT_FALSE(UiControl(other).has(kControlDisabled)) << "the other button is enabled again";
  }
}

// Tests the start check without a panel. The speed-up button is a bare record at a chosen address,
// marked disabled so that its enabling can be seen.
class StartCheck : public JourneyPanel {
 protected:
  void SetUp() override {
    JourneyPanel::SetUp();
    // The check takes the highest speed from the settings after this refresh, so the fake writes
    // highest_ there. It reads the member at call time, which lets a case change it beforehand.
    fake_neighbour(GameFn::world_refresh_highest_speed, [this](const NeighbourCall&) {
      kWorldSettings.highest_drive0_speed().set(highest_);
      return 0u;
    });
    poke_double(kDrive1Limit, 50.0);
    kSpeedUpButton.set(0x00372000);
    UiControl(kSpeedUpButton.get()).flags().set(kControlDisabled);
  }
  static std::uint8_t check() {
    return static_cast<std::uint8_t>(game_call<GameFn::journey_check_start>());
  }
  std::int32_t highest_ = 500;
};

// The drive 1 limit is inclusive: 50.0 may start and 50.5 may not. An estimate that is not a
// number fails the comparison and is refused too. Drive 0 ignores that limit but is held to the
// highest code: 500 against 400 is lowered to 400 and this start is still refused. A highest code
// of 100 means no drive 0 speed at all, which changes the sound for both drives.
TEST_F(StartCheck, ARefusalPlaysTheSoundOfItsCause) {
  struct Case {
    const char* what;
    double estimate;
    std::uint8_t drive;
    std::int32_t highest, code;
    std::uint8_t allowed;
    std::vector<std::uint32_t> entries, sounds;
    std::int32_t code_after;
  };
  const std::vector<Case> cases = {
      {"no estimate", 0.0, 0, 500, 300, 0, {kRefuse}, {}, 300},
      {"drive 1 within its limit", 50.0, 1, 500, 300, 1, {}, {}, 300},
      {"drive 1 beyond its limit", 50.5, 1, 500, 300, 0, {}, {kDrive1LimitName}, 300},
      {"drive 1 with an estimate not comparable", kNotANumber, 1, 500, 300, 0, {}, {kDrive1LimitName}, 300},
      {"drive 1 beyond, no drive 0 speed", 60.0, 1, 100, 300, 0, {}, {kDrive1NoDriveName}, 300},
      {"drive 0 within what the ship allows", 60.0, 0, 500, 500, 1, {}, {}, 500},
      {"drive 0 above it is lowered", 60.0, 0, 400, 500, 0, {}, {kLoweredName}, 400},
      {"drive 0 with the highest code 100 refuses every start", 60.0, 0, 100, 100, 0, {}, {kNoDriveName}, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops the sounds of the previous case, so the lists compared below belong to this one.
    clear_neighbour_calls();
    kWorldSettings.travel_estimate().set(c.estimate);
    kWorldSettings.drive().set(c.drive);
    kWorldSettings.drive_speed(0).set(c.code);
    highest_ = c.highest;
    EXPECT_EQ(check(), c.allowed);
    EXPECT_EQ(played_entries(), c.entries);
    EXPECT_EQ(waited_sounds(), c.sounds);
    EXPECT_EQ(kWorldSettings.drive_speed(0).get(), c.code_after);
  }
  // No case touches the flags set in SetUp, so the check itself must have enabled the button and
  // asked for its redraw.
  EXPECT_FALSE(UiControl(kSpeedUpButton.get()).has(kControlDisabled));
  EXPECT_TRUE(UiControl(kSpeedUpButton.get()).has(kControlRedraw));
}

TEST_F(JourneyPanel, StopEndsAJourneyInProgressWithTheConfirmationSound) {
  for (const std::uint8_t travelling : {0, 1}) {
    clear_neighbour_calls();
    database().travelling().set(travelling);
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::journey_stop_click>(0u, 0u, 0u)), -1);
    EXPECT_EQ(played_entries(), (std::vector<std::uint32_t>{kConfirm}));
    // The recorded count equals the flag: one call with a journey in progress, none without. The
    // sound and the result -1 are the same in both cases.
    EXPECT_EQ(calls_of(GameFn::world_set_travelling).size(), travelling);
  }
}

// Drive 0's code is divided by the poked 100.0, so 350 reads 3.5; drive 1's code is multiplied by
// ten, so 7 reads 70. The overlong text keeps 19 characters.
TEST_F(JourneyPanel, TheReadoutShowsTheSelectedDrivesSpeedCutToItsBuffer) {
  poke_text(0x4F4BE1, "%.1f");
  poke_double(0x4F4BE6, 100.0);
  poke_text(0x4F4BEE, "%d");
  std::vector<std::string> texts;
  fake_neighbour(GameFn::fill_screen_rect);
  fake_neighbour(GameFn::mark_rect_dirty);
  fake_neighbour(GameFn::draw_text, [&texts](const NeighbourCall& call) {
    // The argument is only an address, so the text is copied during the call, before another draw
    // can write over it.
    texts.push_back(peek_text(call.arguments[2]));
    return 0u;
  });
  kWorldSettings.drive().set(0);
  kWorldSettings.drive_speed(0).set(350);
  game_call<GameFn::journey_speed_draw_handler>(0u, 0u, 0u);
  kWorldSettings.drive().set(1);
  kWorldSettings.drive_speed(1).set(7);
  game_call<GameFn::journey_draw_speed>();
  // This format is longer than the room up to kDrive1Limit and overwrites the double there, so it
  // comes last and no start check may follow it in this test.
  poke_text(0x4F4BEE, "%d and a text too long for it");
  game_call<GameFn::journey_draw_speed>();
  EXPECT_EQ(texts, (std::vector<std::string>{"3.5", "70", "70 and a text too l"}));
  const std::vector<NeighbourCall> fills = calls_of(GameFn::fill_screen_rect);
  EXPECT_EQ(std::vector<std::uint32_t>(fills[0].arguments.begin(), fills[0].arguments.begin() + 5),
            (std::vector<std::uint32_t>{425, 97, 460, 115, 128}));
  // The second draw is the first one for drive 1, and both the cleared rectangle and the text move
  // from drive 0's place to 578.
  EXPECT_EQ(fills[1].arguments[0], 578u);
  EXPECT_EQ(calls_of(GameFn::draw_text)[1].arguments[0], 578u);
}

}  // namespace
