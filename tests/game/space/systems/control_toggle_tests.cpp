// The computer-control switch of the two space screens.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/space/scene/space_scene_records.h"
#include "tests/game/support/space_test.h"

namespace {

class ControlToggle : public SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    // The redraws are replaced by recording fakes, so a test sees which one was asked for without
    // any drawing.
    fake_neighbour(GameFn::mode7_refresh_control_toggle);
    fake_neighbour(GameFn::mode9_refresh_control_toggle);
    // The items differ, so the recorded argument tells whose toggle was redrawn.
    mode7_screen().toggle_item().set(0x7777);
    mode9_screen().toggle_item().set(0x9999);
  }
  static void refresh(std::uint32_t screen, std::uint8_t value) {
    game_call<GameFn::space_refresh_screen_panel>(screen, value);
  }
};

TEST_F(ControlToggle, EachScreenKeepsItsByteAndRedrawsItsToggle) {
  refresh(7, 1);
  EXPECT_EQ(mode7_screen().computer_control().get(), 1);
  const auto mode7_toggles = calls_of(GameFn::mode7_refresh_control_toggle);
  ASSERT_EQ(mode7_toggles.size(), 1u);
  EXPECT_EQ(mode7_toggles[0].arguments[0], 0x7777u);

  // The redraw of this screen depends on the byte being 0; the next test leaves it as the fixture
  // has it and expects no call.
  mode9_screen().not_set_up().set(0);
  refresh(9, 1);
  EXPECT_EQ(mode9_screen().computer_control().get(), 1);
  const auto mode9_toggles = calls_of(GameFn::mode9_refresh_control_toggle);
  ASSERT_EQ(mode9_toggles.size(), 1u);
  EXPECT_EQ(mode9_toggles[0].arguments[0], 0x9999u);
  EXPECT_EQ(mode7_screen().computer_control().get(), 1);
}

TEST_F(ControlToggle, TheMode9ScreenNotSetUpKeepsTheValueButDrawsNothing) {
  // Both values are stored while the screen is not set up, so the switch is right once it is.
  refresh(9, 1);
  EXPECT_EQ(mode9_screen().computer_control().get(), 1);
  refresh(9, 0);
  EXPECT_EQ(mode9_screen().computer_control().get(), 0);
  EXPECT_TRUE(neighbour_calls().empty());
}

TEST_F(ControlToggle, AScreenWithoutRecordIsLeftAlone) {
  // With both pointers at 0 there is no byte to store and no item to redraw, so the call must
  // return before it touches either.
  kMode7ScreenPointer.set(0);
  kMode9ScreenPointer.set(0);
  refresh(7, 1);
  refresh(9, 1);
  EXPECT_TRUE(neighbour_calls().empty());
}

TEST_F(ControlToggle, AnyOtherScreenCodeIsOnlyTraced) {
  // The codes lie around 7 and 9, and 0xFFFFFFF9 is -7 as a signed number. The record of prints is
  // emptied per pass, so one print is due for each code.
  for (const std::uint32_t screen : {0u, 6u, 8u, 10u, 0xFFFFFFF9u}) {
    SCOPED_TRACE(screen);
    g_service_fakes = {};
    refresh(screen, 1);
    EXPECT_EQ(g_service_fakes.prints.size(), 1u);
  }
  EXPECT_TRUE(neighbour_calls().empty());
  EXPECT_EQ(mode7_screen().computer_control().get(), 0);
  EXPECT_EQ(mode9_screen().computer_control().get(), 0);
}

}  // namespace
