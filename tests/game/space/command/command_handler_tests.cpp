// The space command handler over scripted key events: the bound commands
// with their hold-time scaling, cooldowns and the table of actions, the fixed
// keys, the release of turn keys, the switch to manual control and the
// clamps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/code_word_flags.h"
#include "game/space/motion/ship_motion_fields.h"
#include "game/space/scene/panel_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/command/command_test.h"
#include "tests/game/support/binding_checks.h"

namespace {

// Everything the handler may call apart from the key events, with the
// argument words each takes.
const std::initializer_list<std::pair<GameFn, std::size_t>> kEffects = {
    {GameFn::sound_play_effect, 2},
    {GameFn::ship_fire_beams, 1},
    {GameFn::ship_fire_projectile, 3},
    {GameFn::scanner_zoom_in, 0},
    {GameFn::scanner_zoom_out, 0},
    {GameFn::mode7_toggle_scanner_layout, 1},
    {GameFn::camera_cycle_subject, 0},
    {GameFn::ship_select_next, 1},
    {GameFn::space_confirm_box, 0},
    {GameFn::camera_force_shot, 2},
    {GameFn::camera_advance_orbit_angle, 1},
    {GameFn::run_ship_view, 0},
    {GameFn::player_ai_control_set, 1},
    {GameFn::mode7_toggle_computer_control, 1},
    {GameFn::mode7_refresh_control_toggle, 1},
    {GameFn::save_text_state, 0},
    {GameFn::fill_screen_rect, 5},
    {GameFn::restore_text_state, 0},
};

// Gives a signed argument as the 32-bit word that a recorded call holds, so a step of -1 is
// expected as 0xFFFFFFFF.
std::uint32_t word(std::int32_t value) { return static_cast<std::uint32_t>(value); }

// Runs the handler with its outward calls replaced by recording fakes, so a test can check both
// what the handler stored in the controls and which calls it made. The real functions do not run:
// a side effect that a test relies on has to be supplied by the fake, as for the computer control
// toggle.
class CommandHandler : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // The toggle is left out because a plain recording fake would leave the control word and the
    // AI byte unchanged; it gets a fake of its own below.
    for (const auto& [function, arity] : kEffects) {
      if (function != GameFn::mode7_toggle_computer_control) fake_neighbour(function);
    }
    // Switching computer control off clears the ship's AI byte.
    fake_neighbour(GameFn::mode7_toggle_computer_control, [this](const RecordedCall&) {
      // Flips the word, then looks at the new value: from 1 it goes to 0 and takes the AI byte
      // with it, from 0 it goes to 1 and the AI byte stays.
      const auto control = mode7_screen().computer_control();
      control.set(control.get() == 0 ? 1 : 0);
      if (control.get() == 0) player_.ai_on().set(0);
      return 0u;
    });
    // These are faked but not listed in kEffects, so effects() does not report them and the
    // expected call lists need not name them.
    for (const GameFn drawing : {GameFn::select_font, GameFn::set_text_colours, GameFn::draw_text,
                                 GameFn::mark_rect_dirty})
      fake_neighbour(drawing);
  }

  // Gives the recorded calls of the kEffects functions in the order they were made, which lets a
  // test compare sequences as well as single calls.
  std::vector<NeighbourCall> effects() const { return calls_taking(kEffects); }

  // Runs one pass with one key at the given clock. The controls keep their state between presses,
  // so the hold time of a second press is the difference between the two clocks.
  void press(Command command, std::uint32_t clock) {
    set_game_clock(clock);
    run_pass({key_of(command)});
  }
};

TEST_F(CommandHandler, AnEmptyQueueRunsNoCommandNorWindowStepButReleasesClampsAndStoresZero) {
  // Arms the code word window, so that the deadline still being 0 at the end shows the window was
  // not stepped.
  kFirstCodeWordTyped.set(1);
  controls_.turn(TurnAxis::pitch).set(40.0F);
  // A key time other than 0 marks the axis as held up to now. The first pass without the key turns
  // that into a release: it stores the clock as the release time, clears the key time and leaves
  // the 40 for later passes to lower.
  controls_.key_time(TurnAxis::pitch).set(900);
  controls_.throttle().set(150.0F);
  controls_.last_key().set(key_of(Command::throttle_up));

  run_pass({});

  EXPECT_TRUE(effects().empty());
  EXPECT_EQ(turn_release_time(TurnAxis::pitch).get(), 1000) << "the release began";
  EXPECT_EQ(controls_.turn(TurnAxis::pitch).get(), 40.0F);
  EXPECT_EQ(controls_.key_time(TurnAxis::pitch).get(), 0);
  EXPECT_EQ(controls_.throttle().get(), 100.0F);
  EXPECT_EQ(controls_.last_key().get(), 0u);
  EXPECT_EQ(kCodeWordDeadline.get(), 0) << "the armed window was not stepped";
}

TEST_F(CommandHandler, AHeldTurnKeyStepsByTheTimeSinceItsLastPassAtMostFully) {
  const struct {
    Command command;
    TurnAxis axis;
    double step;
    float divisor;
  } cases[] = {
      {Command::pitch_down, TurnAxis::pitch, -kPitchDownStep, kPitchHoldDivisor},
      {Command::pitch_up, TurnAxis::pitch, kPitchUpStep, kPitchHoldDivisor},
      {Command::heading_down, TurnAxis::heading, -kHeadingDownStep, kHeadingHoldDivisor},
      {Command::heading_up, TurnAxis::heading, kHeadingUpStep, kHeadingHoldDivisor},
      {Command::bank_down, TurnAxis::bank, -kBankDownStep, kBankHoldDivisor},
      {Command::bank_up, TurnAxis::bank, kBankUpStep, kBankHoldDivisor},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.command));
    const GuestField<float> command = controls_.turn(c.axis);
    command.set(0.0F);
    // A key time of 0 means the key was not held before. The first press then takes 0.01 of the
    // step instead of measuring the time since clock 0.
    controls_.key_time(c.axis).set(0);
    const auto quarter = static_cast<std::uint32_t>(c.divisor / 4);

    press(c.command, 1000);
    const auto first = static_cast<float>(c.step * 0.01F);
    EXPECT_EQ(command.get(), first);
    EXPECT_EQ(controls_.key_time(c.axis).get(), 1000);

    // For pitch the divisor is 100, so this press comes 25 units after the last one and adds 25 /
    // 100 of the step.
    press(c.command, 1000 + quarter);
    const auto second = static_cast<float>(first + c.step / 4);
    EXPECT_EQ(command.get(), second);

    // Three divisors have passed, but the factor is cut to 1, so a long gap adds one whole step.
    // The key time still moves up to the present clock, so the surplus is not carried into the
    // next press.
    press(c.command, 1000 + quarter + 3 * static_cast<std::uint32_t>(c.divisor));
    EXPECT_EQ(command.get(), static_cast<float>(second + c.step));
    EXPECT_EQ(
        controls_.key_time(c.axis).get(),
        static_cast<std::int32_t>(1000 + quarter + 3 * static_cast<std::uint32_t>(c.divisor)));
  }
}

TEST_F(CommandHandler, PressesQueuedForOnePassEachStepWithTheSameFactor) {
  // The factor comes from the key time as it stood before the pass. Were it worked out again after
  // the first press had stored the clock, the second and third would find no time elapsed.
  controls_.key_time(TurnAxis::pitch).set(975);
  run_pass({key_of(Command::pitch_up), key_of(Command::pitch_up), key_of(Command::pitch_up)});
  // 25 units over the divisor of 100.
  EXPECT_EQ(controls_.turn(TurnAxis::pitch).get(), 3 * static_cast<float>(kPitchUpStep) / 4);
}

TEST_F(CommandHandler, TheThrottleStepsWithTheFirstFactorUnlessItsKeyWasTheLastOneRead) {
  // Scaling by hold time needs both a key time other than 0 and last_key holding this same key; if
  // either is lacking, the factor is 0.01. A pass ends by storing 0 in last_key, so the scaled
  // case arises here only because the test plants the key.
  const struct {
    const char* name;
    Command command;
    std::uint32_t last_key;
    std::int32_t key_time;
    float expected;
  } cases[] = {
      {"as every call leaves it", Command::throttle_up, 0, 975,
       static_cast<float>(kThrottleUpStep * 0.01F)},
      {"a first press", Command::throttle_down, 0, 0,
       static_cast<float>(-kThrottleDownStep * 0.01F)},
      {"its own key last, no key time", Command::throttle_up, key_of(Command::throttle_up), 0,
       static_cast<float>(kThrottleUpStep * 0.01F)},
      // 25 units over the divisor of 50.
      {"its own key last", Command::throttle_up, key_of(Command::throttle_up), 975,
       static_cast<float>(kThrottleUpStep / 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    controls_.throttle().set(0.0F);
    // Starts set, to show that a throttle press cancels the run-down that full stop begins.
    controls_.throttle_release().set(1);
    controls_.last_key().set(c.last_key);
    controls_.throttle_key_time().set(c.key_time);
    press(c.command, 1000);
    EXPECT_EQ(controls_.throttle().get(), c.expected);
    EXPECT_EQ(controls_.throttle_release().get(), 0);
    EXPECT_EQ(controls_.last_key().get(), 0u);
  }
}

TEST_F(CommandHandler, AReleasedTurnCommandDecaysOverItsDivisorToExactlyZero) {
  const struct {
    TurnAxis axis;
    float divisor;
  } cases[] = {{TurnAxis::pitch, kPitchReleaseDivisor},
               {TurnAxis::heading, kHeadingReleaseDivisor},
               {TurnAxis::bank, kBankReleaseDivisor}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.axis));
    const GuestField<float> command = controls_.turn(c.axis);
    const GuestField<std::int32_t> release = turn_release_time(c.axis);
    command.set(10.0F);
    // Marks the axis as held, so the pass at 2000 is the one that begins the release.
    controls_.key_time(c.axis).set(1900);
    const auto divisor = static_cast<std::uint32_t>(c.divisor);

    set_game_clock(2000);
    run_pass({});
    EXPECT_EQ(command.get(), 10.0F) << "the first pass without the key changes nothing";
    EXPECT_EQ(release.get(), 2000);
    EXPECT_EQ(controls_.key_time(c.axis).get(), 0);

    // Half the divisor after the release began, 10 has fallen to 5. At the full divisor nothing is
    // left, and the release time goes back to 0, so the axis is at rest and not still decaying.
    set_game_clock(2000 + divisor / 2);
    run_pass({});
    EXPECT_EQ(command.get(), 5.0F);

    set_game_clock(2000 + divisor);
    run_pass({});
    EXPECT_EQ(command.get(), 0.0F);
    EXPECT_EQ(release.get(), 0);
  }
}

TEST_F(CommandHandler, ATimedCommandRunsOncePerCooldownAndResyncsAFarNextTime) {
  const std::uint32_t player = player_.address();
  const struct {
    Command command;
    GuestField<std::int32_t> cooldown;
    NeighbourCall call;
  } cases[] = {
      {Command::fire_beams, CommandCooldowns::fire_beams, {GameFn::ship_fire_beams, {player}}},
      {Command::fire_projectile,
       CommandCooldowns::fire_projectile,
       {GameFn::ship_fire_projectile, {player, 0, 0}}},
      {Command::zoom_in, CommandCooldowns::zoom_in, {GameFn::scanner_zoom_in, {}}},
      {Command::zoom_out, CommandCooldowns::zoom_out, {GameFn::scanner_zoom_out, {}}},
      {Command::show_view, CommandCooldowns::show_view, {GameFn::mode7_toggle_scanner_layout, {0}}},
  };
  const GuestField<std::int32_t> all_cooldowns[] = {
      CommandCooldowns::fire_beams, CommandCooldowns::fire_projectile, CommandCooldowns::zoom_in,
      CommandCooldowns::zoom_out, CommandCooldowns::show_view};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.command));
    // The clock returns to 1000 for each command, while the case before left its own next time at
    // 5001 + 291 = 5292. Zeroing them lets the check below show that a press changes only its own
    // cooldown.
    for (const auto& cooldown : all_cooldowns) cooldown.set(0);
    clear_neighbour_calls();
    const auto runs = [&] { return effects().size(); };

    press(c.command, 1000);
    EXPECT_EQ(effects(), std::vector<NeighbourCall>{c.call});
    EXPECT_EQ(c.cooldown.get(), 1291);
    for (const auto& cooldown : all_cooldowns) {
      if (cooldown.address() != c.cooldown.address()) {
        EXPECT_EQ(cooldown.get(), 0);
      }
    }

    // The run at 1000 stored 1000 + 291 = 1291. The clock has to be past that time, not merely at
    // it, so 1291 is still refused and 1292 runs.
    press(c.command, 1200);
    press(c.command, 1291);
    EXPECT_EQ(runs(), 1u) << "within the cooldown";
    press(c.command, 1292);
    EXPECT_EQ(runs(), 2u);
    EXPECT_EQ(c.cooldown.get(), 1583);

    // A next time 4365 ahead goes on blocking, while one 4366 ahead is set to the clock. The press
    // that corrects it runs nothing, since 5000 is not past 5000; the one at 5001 does.
    c.cooldown.set(5000 + 4365);
    press(c.command, 5000);
    EXPECT_EQ(c.cooldown.get(), 5000 + 4365) << "4365 ahead stays";
    c.cooldown.set(5000 + 4366);
    press(c.command, 5000);
    EXPECT_EQ(runs(), 2u);
    EXPECT_EQ(c.cooldown.get(), 5000) << "pulled back to the clock";
    press(c.command, 5001);
    EXPECT_EQ(runs(), 3u);
  }
}

TEST_F(CommandHandler, SelectShipStepsBackWithEitherShift) {
  // Bits 0x01 and 0x02 are the two shifts, and one or both give a step of -1. Bit 0x04 is not a
  // shift and leaves the step at 1.
  const struct {
    std::uint32_t shift_flags;
    std::int32_t step;
  } cases[] = {{0x00, 1}, {0x01, -1}, {0x02, -1}, {0x03, -1}, {0x04, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shift_flags);
    clear_neighbour_calls();
    run_pass({key_of(Command::select_ship)}, c.shift_flags);
    EXPECT_EQ(effects(), (std::vector<NeighbourCall>{{GameFn::ship_select_next, {word(c.step)}}}));
  }
}

TEST_F(CommandHandler, TheFixedKeysAskToQuitChooseShotsTurnTheOrbitAndOpenTheShipView) {
  const ShipRecord other = add_ship({.kind = 5});
  // The turn of the orbit keys depends on the frame time, so it has to be fixed for the 7 and -12
  // expected below.
  SpaceFrameState::frame_time.set(2.5F);
  const std::uint32_t player = player_.address();
  // The key words hold the scan code in the high byte, so 0x0200 is the key 1. The shot keys take
  // the player's ship as subject except 3, which takes the selected ship and does nothing when the
  // selection is 0. For 9 and 0 the orbit turns before the shot is forced.
  const struct {
    const char* name;
    std::uint32_t key;
    std::uint32_t selected;
    std::vector<NeighbourCall> calls;
  } cases[] = {
      {"Esc", kEscKey, 0, {{GameFn::space_confirm_box, {}}}},
      {"F1", kF1Key, 0, {{GameFn::run_ship_view, {}}}},
      {"1", 0x0200, 0, {{GameFn::camera_force_shot, {player, 12}}}},
      {"2", 0x0300, 0, {{GameFn::camera_force_shot, {player, 0}}}},
      {"3", 0x0400, other.address(), {{GameFn::camera_force_shot, {other.address(), 12}}}},
      {"3 without a selection", 0x0400, 0, {}},
      {"4", 0x0500, 0, {{GameFn::camera_force_shot, {player, 18}}}},
      {"5", 0x0600, 0, {{GameFn::camera_force_shot, {player, 5}}}},
      {"6", 0x0700, 0, {{GameFn::camera_force_shot, {player, 7}}}},
      {"7", 0x0800, 0, {{GameFn::camera_force_shot, {player, 17}}}},
      {"8", 0x0900, 0, {{GameFn::camera_force_shot, {player, 9}}}},
      {"9",
       0x0A00,
       0,
       {{GameFn::camera_advance_orbit_angle, {7}}, {GameFn::camera_force_shot, {player, 14}}}},
      {"0",
       0x0B00,
       0,
       {{GameFn::camera_advance_orbit_angle, {word(-12)}},
        {GameFn::camera_force_shot, {player, 14}}}},
      {"F2", 0x3C00, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ship_list().selected().set(c.selected);
    clear_neighbour_calls();
    run_pass({c.key});
    EXPECT_EQ(effects(), c.calls);
  }
}

// A frame time too long for the orbit's turn in 32 bits gives the x87's
// integer indefinite, which the back key's negation leaves as it is.
TEST_F(CommandHandler, TheOrbitKeysTurnByTheIndefiniteAfterAnOverlongFrame) {
  SpaceFrameState::frame_time.set(1e30F);
  for (const std::uint32_t key : {0x0A00u, 0x0B00u}) {
    SCOPED_TRACE(key);
    clear_neighbour_calls();
    run_pass({key});
    EXPECT_EQ(effects(), (std::vector<NeighbourCall>{
                             {GameFn::camera_advance_orbit_angle, {0x80000000u}},
                             {GameFn::camera_force_shot, {player_.address(), 14}}}));
  }
}

TEST_F(CommandHandler, SteeringUnderComputerControlHandsTheShipBack) {
  // Sets up what the handler needs to change the toggle's pictures itself: a push button and a
  // table of 16 four-byte entries, of which 14 and 15 get values that can be recognised in the
  // button afterwards.
  const PanelPushButton toggle(allocate(PanelPushButton::kBytes));
  mode7_screen().toggle_item().set(toggle.address());
  const std::uint32_t pictures = allocate(4 * 16);
  wr32(pictures + 4 * 14, 0xA14);
  wr32(pictures + 4 * 15, 0xA15);
  mode7_screen().bitmap_items().set(pictures);
  serve_bitmap_bundle(kPanelBitmapBundle, 16);
  // The toggle call and sound 11 are expected only where computer control was on. The refresh call
  // is expected only with view 3 showing and a screen other than 9; in the other two cases the
  // handler writes the pictures into the button directly.
  const struct {
    const char* name;
    Command command;
    std::uint8_t ai_on, computer_control;
    std::int32_t view, screen;
    bool refreshed, sounds;
  } cases[] = {
      {"computer control on, its view showing", Command::pitch_up, 1, 1, 3, 7, true, true},
      {"computer control on, another view", Command::throttle_down, 1, 1, 2, 7, false, true},
      {"the toggle off", Command::full_stop, 1, 0, 3, 7, true, false},
      {"the toggle off, mode 9 showing", Command::bank_down, 1, 0, 3, 9, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    player_.ai_on().set(c.ai_on);
    mode7_screen().computer_control().set(c.computer_control);
    SpaceFrameState::current_view.set(c.view);
    kCurrentSpaceScreen.set(c.screen);
    // Zeroed icons tell the two paths apart: the faked refresh leaves them at 0, so other values
    // come from the handler's own writing.
    toggle.released_icon().set(0);
    toggle.pressed_icon().set(0);
    clear_neighbour_calls();

    run_pass({key_of(c.command)});

    std::vector<NeighbourCall> expected;
    // Full stop plays its own sound before the ship is handed back, so sound 10 leads the list,
    // whereas sound 11 closes it.
    if (c.command == Command::full_stop) expected.push_back({GameFn::sound_play_effect, {10, 0}});
    expected.push_back({GameFn::player_ai_control_set, {0}});
    if (c.computer_control != 0) expected.push_back({GameFn::mode7_toggle_computer_control, {0}});
    if (c.refreshed) expected.push_back({GameFn::mode7_refresh_control_toggle, {toggle.address()}});
    if (c.sounds) expected.push_back({GameFn::sound_play_effect, {11, 0}});
    EXPECT_EQ(effects(), expected);
    EXPECT_EQ(toggle.released_icon().get(), c.refreshed ? 0u : 0xA15u);
    EXPECT_EQ(toggle.pressed_icon().get(), c.refreshed ? 0u : 0xA14u);
  }

  // With the AI byte already 0 there is nothing to hand back, so the same key steps the turn
  // without making a call.
  player_.ai_on().set(0);
  clear_neighbour_calls();
  run_pass({key_of(Command::pitch_up)});
  EXPECT_TRUE(effects().empty()) << "a ship already under manual control";
}

TEST_F(CommandHandler, FullStopZeroesTheTurnsAndHandsTheThrottleToTheRunDown) {
  // The axes start as held and turning. Pitch up is queued ahead of full stop in the same pass, so
  // the stop also has to undo a step and a key time that were only just stored.
  for (const TurnAxis axis : kTurnAxes) {
    controls_.turn(axis).set(30.0F);
    controls_.key_time(axis).set(990);
  }
  controls_.throttle().set(50.0F);
  run_pass({key_of(Command::pitch_up), key_of(Command::full_stop)});
  for (const TurnAxis axis : kTurnAxes) {
    EXPECT_EQ(controls_.turn(axis).get(), 0.0F);
    EXPECT_EQ(controls_.key_time(axis).get(), 0) << "no axis counts as held";
  }
  // The throttle is not cut at once: it keeps its 50, and only the release flag is set for the
  // run-down to act on.
  EXPECT_EQ(controls_.throttle().get(), 50.0F);
  EXPECT_EQ(controls_.throttle_release().get(), 1);
  EXPECT_EQ(effects(), (std::vector<NeighbourCall>{{GameFn::sound_play_effect, {10, 0}}}));
}

TEST_F(CommandHandler, CommandsAtOrBeyondTheClampValuesBecomeExactlyTheRangeEnds) {
  // Comparisons with a NaN are false, so neither end of the range is applied and the value passes
  // through unchanged.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* name;
    float before;
    float after;
  } cases[] = {
      {"inside", 99.4F, 99.4F},
      {"at the high value", static_cast<float>(kHighClamp), 100.0F},
      {"beyond it", 1e9F, 100.0F},
      {"at the low value", static_cast<float>(kLowClamp), -100.0F},
      {"beyond the low value", -250.0F, -100.0F},
      {"not a number", nan, nan},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first pass after a release leaves a turn command as it is.
    for (const TurnAxis axis : kTurnAxes) {
      controls_.turn(axis).set(c.before);
      turn_release_time(axis).set(0);
    }
    controls_.throttle().set(c.before);
    run_pass({});
    for (const GuestField<float> field :
         {controls_.turn(TurnAxis::pitch), controls_.turn(TurnAxis::heading),
          controls_.turn(TurnAxis::bank), controls_.throttle()}) {
      if (std::isnan(c.after)) {
        EXPECT_TRUE(std::isnan(field.get()));
      } else {
        EXPECT_EQ(field.get(), c.after);
      }
    }
  }

  // A step that lands at the high value.
  controls_.turn(TurnAxis::pitch).set(static_cast<float>(kHighClamp - kPitchUpStep * 0.01F));
  // The empty passes above left the key time at 0, so this press adds 0.01 of the step and arrives
  // at the high value. Getting 100 shows that the clamp comes after the step within one pass.
  run_pass({key_of(Command::pitch_up)});
  EXPECT_EQ(controls_.turn(TurnAxis::pitch).get(), 100.0F);
}

TEST_F(CommandHandler, AnActionTableEntryThatIsNoActionLeavesTheHandlerThroughItsAddress) {
  // The table holds one four-byte address per command, counted from this base. With another
  // function's address in it, the handler goes there and does not get control back when that
  // function returns.
  wr32(0x48CF5C + 4 * static_cast<std::uint32_t>(Command::heading_up),
       guest_address_of(GameFn::camera_cycle_subject));
  // Both values are ones the end of a pass would change: last_key would become 0 and the throttle
  // would be clamped from 500 to 100.
  controls_.last_key().set(0x1234);
  controls_.throttle().set(500.0F);
  run_pass({key_of(Command::heading_up)});
  EXPECT_EQ(calls_of(GameFn::camera_cycle_subject).size(), 1u);
  EXPECT_EQ(controls_.last_key().get(), 0x1234u) << "the handler's own end did not run";
  EXPECT_EQ(controls_.throttle().get(), 500.0F);
}

TEST_F(CommandHandler, ResettingControlsZeroesTheCommandsAndStartsTheThrottleKeyTime) {
  // Each field starts at a value that is neither 0 nor the clock, so the checks can tell what the
  // reset writes from what it leaves. It leaves the key times of the axes, the throttle release
  // flag and last_key alone, so a reset does not forget which keys were held.
  for (const TurnAxis axis : kTurnAxes) {
    controls_.turn(axis).set(3.0F);
    controls_.key_time(axis).set(77);
  }
  controls_.throttle().set(4.0F);
  controls_.throttle_release().set(1);
  controls_.reset_word().set(9);
  controls_.last_key().set(0x4800);
  set_game_clock(4321);
  // The routine returns the address it was given. It also stores the clock as the throttle key
  // time, where the other fields it writes become 0.
  EXPECT_EQ(game_call<GameFn::ship_controls_reset>(controls_.address()), controls_.address());
  for (const TurnAxis axis : kTurnAxes) {
    EXPECT_EQ(controls_.turn(axis).get(), 0.0F);
    EXPECT_EQ(controls_.key_time(axis).get(), 77);
  }
  EXPECT_EQ(controls_.throttle().get(), 0.0F);
  EXPECT_EQ(controls_.reset_word().get(), 0);
  EXPECT_EQ(controls_.throttle_key_time().get(), 4321);
  EXPECT_EQ(controls_.throttle_release().get(), 1);
  EXPECT_EQ(controls_.last_key().get(), 0x4800u);
}

}  // namespace
