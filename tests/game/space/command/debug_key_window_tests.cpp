// The debug key window over scripted key events: armed by typing the code
// word, its beat and deadline, its six commands and its panel.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/code_word_flags.h"
#include "game/space/motion/ship_motion_fields.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/command/command_test.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

constexpr std::uint32_t kPanelText = 0x4FC34F;
constexpr std::uint32_t kOtherKeyFormat = 0x4FC3A2;
constexpr std::uint32_t kUnboundKey = 0x3C00;

// The calls that draw the panel. Restoring the text state is left out because, in a pass that
// closes the window, the erasing comes between the drawing and the restoring.
const std::vector<NeighbourCall> kPanelDrawn = {
    {GameFn::save_text_state, {}},
    {GameFn::select_font, {0}},
    {GameFn::set_text_colours, {173, 0}},
    {GameFn::fill_screen_rect, {10, 275, 265, 290, 0}},
    {GameFn::draw_text, {10, 275, kPanelText}},
    {GameFn::mark_rect_dirty, {10, 275, 265, 290}},
};
// Erasing fills and marks the same rectangle as drawing does, without text, font or colours.
const std::vector<NeighbourCall> kPanelErased = {
    {GameFn::fill_screen_rect, {10, 275, 265, 290, 0}},
    {GameFn::mark_rect_dirty, {10, 275, 265, 290}},
};

// Joins expected call lists in order. The left list is taken by value, so the constants stay
// unchanged and sums can be chained.
std::vector<NeighbourCall> operator+(std::vector<NeighbourCall> a,
                                     const std::vector<NeighbourCall>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Starts each test with the window armed and its drawing, camera and ship services faked. Tests
// then step it one key at a time with step(), at clock values they choose.
class DebugKeyWindow : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // These calls are recorded instead of carried out, so ship_destroy, for one, leaves the ship's
    // record in place for the checks.
    for (const GameFn function :
         {GameFn::save_text_state, GameFn::select_font, GameFn::set_text_colours,
          GameFn::fill_screen_rect, GameFn::draw_text, GameFn::mark_rect_dirty,
          GameFn::restore_text_state, GameFn::camera_force_shot, GameFn::ship_start_fade_in,
          GameFn::ship_start_fade_out, GameFn::ship_destroy})
      fake_neighbour(function);
    poke_text(kOtherKeyFormat, "key %x");
    poke_text(0x4FC396, "speed");
    poke_text(0x4FC391, "warp");
    arm_debug_window();
    // Prints are collected separately from the neighbour calls and start empty here, so a test can
    // count its own.
    g_service_fakes.prints.clear();
  }

  // Gathers the window's calls as one list in the order made. The number beside each function is
  // how many of its arguments enter the comparison.
  std::vector<NeighbourCall> calls() const {
    return calls_taking({{GameFn::save_text_state, 0},
                         {GameFn::select_font, 1},
                         {GameFn::set_text_colours, 2},
                         {GameFn::fill_screen_rect, 5},
                         {GameFn::draw_text, 3},
                         {GameFn::mark_rect_dirty, 4},
                         {GameFn::restore_text_state, 0},
                         {GameFn::camera_force_shot, 2},
                         {GameFn::ship_start_fade_in, 1},
                         {GameFn::ship_start_fade_out, 1},
                         {GameFn::ship_destroy, 1}});
  }

  // A key read at `clock`, the calls of its step only.
  std::vector<NeighbourCall> step(std::uint32_t key, std::uint32_t clock) {
    // Only the calls are cleared. Prints pile up over several steps until a test clears them
    // itself.
    clear_neighbour_calls();
    set_game_clock(clock);
    run_pass({key});
    return calls();
  }

  static bool is_open() { return kFirstCodeWordTyped.get() != 0; }
  // Closing resets all four values: the armed flag, the deadline, the beat and the mark of a shown
  // panel. A leftover in one of them would carry over into the next arming.
  static void expect_closed() {
    EXPECT_EQ(kFirstCodeWordTyped.get(), 0u);
    EXPECT_EQ(kCodeWordDeadline.get(), 0);
    EXPECT_EQ(DebugKeyWindowState::key_beat.get(), 0);
    EXPECT_EQ(DebugKeyWindowState::panel_shown.get(), 0);
  }
};

const NeighbourCall kRestored{GameFn::restore_text_state, {}};

// The first key at 1000 opens a beat that runs to 1072 and a deadline of 5365. A key at 1072 still
// falls within the beat and is ignored, while one at 1073 is interpreted.
TEST_F(DebugKeyWindow, TheCodeWordArmsItAndAKeyInItsFirstBeatIsNotInterpreted) {
  ASSERT_TRUE(is_open()) << "typing the code word armed the window";
  EXPECT_EQ(step(kSpeedKey, 1000), kPanelDrawn + std::vector<NeighbourCall>{kRestored});
  EXPECT_EQ(kCodeWordDeadline.get(), 1000 + 4365);
  EXPECT_EQ(DebugKeyWindowState::key_beat.get(), 1072);
  EXPECT_EQ(DebugKeyWindowState::panel_shown.get(), 1);
  step(kSpeedKey, 1072);
  EXPECT_TRUE(is_open());
  EXPECT_EQ(player_.base_performance().get(), 0.0F) << "not interpreted";
  EXPECT_TRUE(g_service_fakes.prints.empty());

  // An interpreted key draws and erases the panel in the same pass, and the text state is restored
  // last.
  EXPECT_EQ(step(kSpeedKey, 1073), kPanelDrawn + kPanelErased + std::vector{kRestored});
  EXPECT_EQ(player_.base_performance().get(), 1800.0F);
  expect_closed();
}

TEST_F(DebugKeyWindow, EachCommandActsOnItsShipPrintsItsTextAndClosesTheWindow) {
  const ShipRecord other = add_ship({.kind = 4});
  const ShipSystemSet systems = player_systems();
  const struct {
    const char* name;
    std::uint32_t key;
    std::uint32_t text;
    // The ship selected in the list, which is the one D acts on; zero means no selection. D then
    // makes no calls but still prints its text and closes the window.
    std::uint32_t selected;
    // Decides the direction of C: at level 0 the ship fades out, at 0x4000 it fades in.
    std::int32_t fade_level;
    std::vector<NeighbourCall> calls;
  } cases[] = {
      {"S", 0x1F00, 0x4FC396, 0, 0, {}},
      {"F", 0x2100, 0x4FC386, 0, 0, {}},
      {"C, visible",
       0x2E00,
       0x4FC38B,
       0,
       0,
       {{GameFn::camera_force_shot, {player_.address(), 0}},
        {GameFn::ship_start_fade_out, {player_.address()}}}},
      {"C, faded",
       0x2E00,
       0x4FC38B,
       0,
       0x4000,
       {{GameFn::camera_force_shot, {player_.address(), 0}},
        {GameFn::ship_start_fade_in, {player_.address()}}}},
      {"D",
       0x2000,
       0x4FC37E,
       other.address(),
       0,
       {{GameFn::ship_destroy, {other.address()}},
        {GameFn::camera_force_shot, {other.address(), 12}}}},
      {"D without a selection", 0x2000, 0x4FC37E, 0, 0, {}},
      {"T", 0x1400, 0x4FC39C, 0, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The values a command may change are put back for each case, so that a change can come only
    // from that case's key.
    player_.base_performance().set(0.0F);
    player_.flag_byte(1).set(0x01);
    player_.fade_level().set(c.fade_level);
    ship_list().selected().set(c.selected);
    // Value 5, maximum 70 and level 2 are all different, so F shows clearly: the value rises to
    // the maximum, 70, and the level falls to 0.
    systems.system(3).value().set(5);
    systems.system(3).maximum().set(70);
    systems.system(3).level().set(2);
    systems.regulators().store_setting(0).set(0);
    // The previous case closed the window, so it has to be armed again.
    arm_debug_window();
    // This key only opens the beat, up to 1072. The same key at 1100 is past it and gets
    // interpreted.
    step(c.key, 1000);
    g_service_fakes.prints.clear();

    const std::vector<NeighbourCall> done = step(c.key, 1100);

    // The command's own calls come between the drawing and the erasing of the panel.
    EXPECT_EQ(done, kPanelDrawn + c.calls + kPanelErased + std::vector{kRestored});
    ASSERT_EQ(g_service_fakes.prints.size(), 1u);
    EXPECT_EQ(g_service_fakes.prints[0], std::vector<std::uint32_t>{c.text});
    expect_closed();
    // Each flag marks the one command that may change the values below; for the other keys the
    // same lines check that nothing changed.
    const bool speed = c.key == 0x1F00, restore = c.key == 0x2100, fade = c.key == 0x2E00,
               charge = c.key == 0x1400;
    EXPECT_EQ(player_.base_performance().get(), speed ? 1800.0F : 0.0F);
    // S sets the base to 1800, but the performance and the commanded speed to 999.
    EXPECT_EQ(player_.performance().get(), speed ? 999.0F : 0.0F);
    EXPECT_EQ(ShipMotion(player_).commanded_speed().get(), speed ? 999.0F : 0.0F);
    EXPECT_EQ(systems.system(3).value().get(), restore ? 70 : 5);
    EXPECT_EQ(systems.system(3).level().get(), restore ? 0 : 2);
    // C sets bit 0x20 and keeps the bit already there, so 0x01 becomes 0x21 whichever way the ship
    // fades.
    EXPECT_EQ(player_.flag_byte(1).get(), fade ? 0x21 : 0x01);
    EXPECT_EQ(systems.regulators().store_setting(0).get(), charge ? 999 : 0);
    // S leaves 999 in these two, and the top of the loop doesn't reset them.
    player_.performance().set(0.0F);
    ShipMotion(player_).commanded_speed().set(0.0F);
  }
}

TEST_F(DebugKeyWindow, CommandsWithoutTheirShipOnlyPrintAndClose) {
  // Empties only the list's entry for the player. The record behind player_ remains, so the last
  // check can show that S didn't write to it.
  ship_list().player().set(0);
  for (const std::uint32_t key : {0x1F00u, 0x2E00u, 0x1400u}) {
    SCOPED_TRACE(key);
    arm_debug_window();
    step(key, 1000);
    EXPECT_EQ(step(key, 1100), kPanelDrawn + kPanelErased + std::vector{kRestored});
    expect_closed();
  }
  EXPECT_EQ(player_.base_performance().get(), 0.0F);
}

TEST_F(DebugKeyWindow, AnotherKeyPrintsItsCodeAndKeepsTheWindowOpen) {
  step(kUnboundKey, 1000);
  EXPECT_EQ(step(kUnboundKey, 1100), kPanelDrawn + std::vector{kRestored});
  // The format is given the whole key code, 0x3C00. The single entry also shows that the key at
  // 1000, inside the first beat, printed nothing.
  EXPECT_EQ(g_service_fakes.prints,
            (std::vector<std::vector<std::uint32_t>>{{kOtherKeyFormat, kUnboundKey}}));
  EXPECT_TRUE(is_open());
  EXPECT_EQ(DebugKeyWindowState::panel_shown.get(), 1);
}

// The deadline is 1000 + 4365 = 5365. It is looked at only when a key is read, and a key at
// exactly 5365 leaves the window open.
TEST_F(DebugKeyWindow, TheFirstKeyPastTheDeadlineClosesItUninterpreted) {
  step(kUnboundKey, 1000);
  clear_neighbour_calls();
  // Far past the deadline, but with no key waiting the pass neither erases nor closes. The clock
  // is set back afterwards for the test of the limit.
  set_game_clock(9000);
  run_pass({});
  EXPECT_TRUE(calls().empty()) << "without a key nothing is erased";
  EXPECT_TRUE(is_open());

  step(kSpeedKey, 5365);
  EXPECT_TRUE(is_open()) << "at the deadline itself";
  // One unit past the deadline, the panel is still drawn once before it is erased, and the speed
  // key has no effect.
  EXPECT_EQ(step(kSpeedKey, 5366), kPanelDrawn + kPanelErased + std::vector{kRestored});
  expect_closed();
  EXPECT_EQ(player_.base_performance().get(), 0.0F);
  EXPECT_TRUE(g_service_fakes.prints.empty());

  EXPECT_TRUE(step(kSpeedKey, 5400).empty()) << "a closed window erases nothing more";
  EXPECT_EQ(kCodeWordDeadline.get(), 0);
}

// The deadline of 5365 lies far behind a clock of 100000, so it is moved to 100000 instead of
// closing the window at once. The key at 100001 is then past it.
TEST_F(DebugKeyWindow, ADeadlineFarFromTheClockIsPulledToItAndTheNextKeyCloses) {
  step(kUnboundKey, 1000);
  g_service_fakes.prints.clear();
  step(kSpeedKey, 100000);
  EXPECT_EQ(kCodeWordDeadline.get(), 100000);
  EXPECT_TRUE(is_open());
  EXPECT_TRUE(g_service_fakes.prints.empty()) << "no key interpreted";
  step(kSpeedKey, 100001);
  expect_closed();
  EXPECT_EQ(player_.base_performance().get(), 0.0F);
}

TEST_F(DebugKeyWindow, AWindowDisarmedElsewhereErasesItsPanelOnce) {
  step(kUnboundKey, 1000);
  // Clears the armed flag without the window's own closing, so the panel still counts as shown.
  // The next key erases it without drawing or restoring, and the key after that finds nothing to
  // do.
  kFirstCodeWordTyped.set(0);
  EXPECT_EQ(step(kUnboundKey, 1010), kPanelErased);
  EXPECT_EQ(kCodeWordDeadline.get(), 0);
  EXPECT_TRUE(step(kUnboundKey, 1020).empty());
}

// The player's ship isn't prepared for a jump here, so the jump is refused. The window still
// prints its text and closes, but the refusal's sounds and messages don't come.
TEST_F(DebugKeyWindow, WarpWhenThePlayerCannotWarpDisarmsTheWindowSilently) {
  step(kWarpKey, 1000);
  g_service_fakes.prints.clear();
  // Faked so that a refusal would leave recorded calls, which the check below expects not to find.
  fake_neighbour(GameFn::sound_schedule_effect);
  fake_neighbour(GameFn::rt_hook_dbg_msg);

  const std::vector<NeighbourCall> done = step(kWarpKey, 1100);

  EXPECT_EQ(done, kPanelDrawn + kPanelErased + std::vector{kRestored});
  expect_closed();
  EXPECT_EQ(peek_text(g_service_fakes.prints.at(0).at(0)), "warp");
  EXPECT_TRUE(calls_among({GameFn::sound_schedule_effect, GameFn::rt_hook_dbg_msg}).empty());
  EXPECT_EQ(player_.position().get(), (Vec3fValue{0, 0, 0}));
}

}  // namespace
