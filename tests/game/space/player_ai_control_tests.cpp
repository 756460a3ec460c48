// The switch of the player's AI control: on, off, the lock and the unlock
// that may start the player's pending program.
#include <gtest/gtest.h>

#include <vector>

#include "game/binding/game_function.h"
#include "game/records/ai_program_records.h"
#include "game/space/scene/player_ai_control.h"
#include "tests/game/space/display_view_test.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

constexpr std::uint32_t kProgram = 0x00710000;

// Runs the real switch routine on the toggle and the player's ship, with drawing and the AI
// program routines faked so that their calls are recorded instead of carried out.
class PlayerAiControlTest : public DisplayViewTest {
 protected:
  void SetUp() override {
    DisplayViewTest::SetUp();
    for (const GameFn faked : {GameFn::draw_picture_clipped, GameFn::mark_rect_dirty,
                               GameFn::ai_abandon_rules, GameFn::ai_start_pending_program})
      fake_neighbour(faked);
    const PanelToggleItem item = toggle();
    item.rect().left().set(500);
    item.rect().top().set(400);
    item.rect().right().set(540);
    item.rect().bottom().set(420);
    // The edges are inclusive: 540 - 500 + 1 = 41 and 420 - 400 + 1 = 21. The centre is then (520,
    // 410), where the picture is expected to be drawn.
    item.picture_width().set(41);
    item.picture_height().set(21);
    item.off_bitmap().set(picture(1));
    item.on_bitmap().set(picture(2));
    player_.ai_program().set(kProgram);
    // A value other than 0 lets the tests see the controls being zeroed.
    for (std::uint32_t i = 0; i < 3; ++i) player_.flight_control(i).set(2.5F);
  }

  static void set(std::uint32_t mode) { game_call<GameFn::player_ai_control_set>(mode); }
};

TEST_F(PlayerAiControlTest, OnAndOffSwitchTheToggleAndTheShipUnlessLocked) {
  struct SwitchCase {
    std::uint32_t mode;
    bool locked, shown, has_program;
    bool switched;
  };
  const std::vector<SwitchCase> cases = {
      {1, false, true, true, true},   {0, false, true, true, true}, {1, false, false, true, true},
      {0, false, false, false, true}, {1, true, true, true, false}, {0, true, true, true, false},
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "mode " << c.mode << (c.locked ? " locked" : "") << (c.shown ? " shown" : "")
                 << (c.has_program ? " with a program" : ""));
    // The state starts opposite to the one asked for, so mode 1 begins at 0; a locked switch then
    // shows as no change.
    const std::uint8_t before = c.mode == 1 ? 0 : 1;
    toggle().on().set(before);
    player_.ai_on().set(before);
    player_.ai_program().set(c.has_program ? kProgram : 0);
    for (std::uint32_t i = 0; i < 3; ++i) player_.flight_control(i).set(2.5F);
    DisplaySlotState::control_lock.set(c.locked ? 1 : 0);
    show_view(c.shown);
    clear_neighbour_calls();

    set(c.mode);

    const std::uint8_t after = c.switched ? static_cast<std::uint8_t>(c.mode) : before;
    EXPECT_EQ(toggle().on().get(), after);
    EXPECT_EQ(player_.ai_on().get(), after);
    // Switching off brings the controls to rest; switching on or a locked call leaves them at 2.5.
    const float rest = c.switched && c.mode == 0 ? 0.0F : 2.5F;
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(player_.flight_control(i).get(), rest);
    // The program's rules are abandoned in both directions, provided that there is a program and
    // the switch is not locked.
    const bool abandons = c.switched && c.has_program;
    EXPECT_EQ(calls_of(GameFn::ai_abandon_rules).size(), abandons ? 1u : 0u);
    if (abandons) {
      EXPECT_EQ(calls_of(GameFn::ai_abandon_rules)[0].arguments[0], kProgram);
    }
    const auto draws = calls_of(GameFn::draw_picture_clipped);
    const auto marks = calls_of(GameFn::mark_rect_dirty);
    // With the view hidden the toggle and the ship still switch, but nothing is drawn or marked.
    if (c.switched && c.shown) {
      ASSERT_EQ(draws.size(), 1u);
      EXPECT_EQ(
          std::vector<std::uint32_t>(draws[0].arguments.begin(), draws[0].arguments.begin() + 3),
          (std::vector<std::uint32_t>{520, 410, picture(c.mode == 1 ? 2 : 1)}));
      ASSERT_EQ(marks.size(), 1u);
      // The marked rectangle matches the item's except at the top, which is 399, one row above
      // 400.
      EXPECT_EQ(
          std::vector<std::uint32_t>(marks[0].arguments.begin(), marks[0].arguments.begin() + 4),
          (std::vector<std::uint32_t>{500, 399, 540, 420}));
    } else {
      EXPECT_TRUE(draws.empty());
      EXPECT_TRUE(marks.empty());
    }
  }
}

TEST_F(PlayerAiControlTest, LockAndUnlockAndThePendingProgram) {
  struct LockCase {
    std::uint32_t mode;
    std::uint8_t handed_over;
    std::int32_t profile;
    std::int32_t lock_after;
    bool starts;
  };
  // Mode 2 locks and mode 3 unlocks. Unlocking starts the pending program with handed_over at 1
  // and the profile at 4; with handed_over 0 or profile 3 the lock is cleared but nothing starts.
  // Mode 4 leaves the lock as it is and prints once.
  const std::vector<LockCase> cases = {
      {2, 1, 4, 1, false}, {3, 1, 4, 0, true},  {3, 0, 4, 0, false},
      {3, 1, 3, 0, false}, {4, 1, 4, 1, false},
  };
  for (const LockCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " handed over " << int{c.handed_over}
                                    << " profile " << c.profile);
    // Modes 2 and 3 start from the opposite of the lock they should leave; mode 4 starts at 1 and
    // must stay there.
    DisplaySlotState::control_lock.set(c.mode == 2 ? 0 : 1);
    AiInterpreterState::player_handed_over.set(c.handed_over);
    kCurrentSystemProfile.set(c.profile);
    toggle().on().set(0);
    player_.ai_on().set(0);
    clear_neighbour_calls();
    // Clears the recorded prints, so that the count below belongs to this case alone.
    g_service_fakes = {};

    set(c.mode);

    EXPECT_EQ(DisplaySlotState::control_lock.get(), c.lock_after);
    const auto starts = calls_of(GameFn::ai_start_pending_program);
    ASSERT_EQ(starts.size(), c.starts ? 1u : 0u);
    if (c.starts) {
      EXPECT_EQ(starts[0].arguments[0], kProgram);
    }
    EXPECT_EQ(g_service_fakes.prints.size(), c.mode > 3 ? 1u : 0u);
    // Both flags stay at 0 even when the program is started, since the start routine is faked and
    // the lock modes do not switch the control on themselves.
    EXPECT_EQ(toggle().on().get(), 0);
    EXPECT_EQ(player_.ai_on().get(), 0);
  }
}

}  // namespace
