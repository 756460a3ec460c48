// A whole life of the mode-7 screen through the real functions of the space
// screens, the scene's landed neighbours, the renderer's start-up, the
// palette and the bundles: start-up, a visit and shutdown, with only the
// frame loop, the mode-0 screen's release, the space location's loading and
// the scene's functions not built yet faked; then visits in time, through
// the real frame loop, input and runtime.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/screen/mouse_state.h"
#include "game/space/scene/panel_records.h"
#include "runtime/host/event_pump.h"
#include "runtime/host/hires_pass.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/screen7/mode7_visit_test.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/resource_blob_fakes.h"

namespace {

TEST_F(Mode7Visit, StartUpVisitAndShutdownLeaveTheHeapAsItWas) {
  track_heap_from_now();
  const std::uint32_t screen = game_call<GameFn::space_mode7_startup>();
  kMode7ScreenPointer.set(screen);
  ASSERT_EQ(live_heap_addresses(), std::vector<std::uint32_t>{screen});

  fake_neighbour(GameFn::space_frame_loop, [](const RecordedCall&) {
    EXPECT_EQ(Mode7Screen(kMode7ScreenPointer.get()).not_set_up().get(), 0u);
    EXPECT_NE(kSpaceScreenFlags.get() & kSpaceSceneSetUp, 0);
    EXPECT_EQ(kRunningSpaceScene.get(), 8);
    kSpaceNextMode.set(0);
    return 0u;
  });
  EXPECT_EQ(game_call<GameFn::run_space_mode7>(), 0u);
  EXPECT_EQ(calls_of(GameFn::space_frame_loop).size(), 1u);

  // Everything the visit allocated or loaded went back.
  EXPECT_EQ(live_heap_addresses(), std::vector<std::uint32_t>{screen});
  EXPECT_TRUE(unreleased_blobs().empty());
  EXPECT_EQ(kPanelBitmapBundle.get(), 0u);
  EXPECT_EQ(Mode7Screen(screen).not_set_up().get(), 1u);
  EXPECT_EQ(kRunningSpaceScene.get(), -1);

  EXPECT_EQ(game_call<GameFn::space_mode7_shutdown>(), 1u);
  EXPECT_TRUE(live_heap_blocks().empty());
  EXPECT_EQ(kMode7ScreenPointer.get(), 0u);
  EXPECT_TRUE(stray_frees().empty());
  expect_no_heap_overruns();
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}


// The visit in time with no command key pressed: the command handler is
// faked, and a click on the leave button ends the visit.
class Mode7VisitInTime : public Mode7TimedVisit {
 protected:
  // The item of button 0 of every panel, which leaves the space screens,
  // and where its hit rectangle lies.
  static constexpr std::uint32_t kLeaveButtonItem = 0x566F04;
  static constexpr std::uint32_t kButtonHitRect = 32;
  static constexpr std::int32_t kLeaveLeft = 20, kLeaveTop = 440, kLeaveRight = 60,
                                kLeaveBottom = 470;
  // A pressed button comes up, and acts, this long after the click.
  static constexpr std::uint32_t kButtonReleaseDelay = 145;

  void SetUp() override {
    Mode7TimedVisit::SetUp();
    fake_neighbour(GameFn::space_handle_command);
    const PanelItemRect leave(kLeaveButtonItem + kButtonHitRect);
    leave.left().set(kLeaveLeft);
    leave.top().set(kLeaveTop);
    leave.right().set(kLeaveRight);
    leave.bottom().set(kLeaveBottom);
  }
};

TEST_F(Mode7VisitInTime, PacedFramesRunUntilAClickOnTheLeaveButtonEndsTheVisit) {
  set_env("MX_CLICK", "40,455,500");
  reset_event_pump();
  EXPECT_EQ(visit(), 0u);
  EXPECT_EQ(log_count("test: click 40,455\n"), 1u);
  // Frames ran before the click and on until the button came up, each
  // presented at least four timer interrupts after the one before.
  const std::vector<std::uint32_t>& frames = loop_frames();
  ASSERT_GE(frames.size(), 2u);
  for (std::size_t i = 1; i < frames.size(); ++i)
    EXPECT_GE(frames[i] - frames[i - 1], 16u) << "frame " << i;
  const std::uint32_t press = rd32(kPressTimes);
  EXPECT_LT(frames.front(), press);
  EXPECT_GE(frames.back(), press + kButtonReleaseDelay);
  EXPECT_EQ(PanelToggleItem(kLeaveButtonItem).on().get(), 0) << "the button came up";
  // Each frame's 3D pass was open while the ships moved and closed within
  // the frame.
  EXPECT_EQ(updates_in_a_pass_, calls_of(GameFn::ship_frame_update).size());
  EXPECT_EQ(updates_in_a_pass_, 2 * frames.size());
  EXPECT_EQ(log_count("hires: pass not closed"), 0u);
  EXPECT_EQ(rt_hires_row_table(), 0u);
  EXPECT_EQ(Mode7Screen(screen_).not_set_up().get(), 1u);
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

// Hits and the warp set the leave flag while the ships move: the frame's 3D
// pass is open then, and the loop closes it itself, so that the tear-down
// finds the game's own 3D window.
TEST_F(Mode7VisitInTime, LeavingDuringTheShipUpdatesClosesTheOpenPassBeforeTheTearDown) {
  int updates = 0;
  fake_neighbour(GameFn::ship_frame_update, [&](const RecordedCall&) {
    if (rt_hires_row_table() != 0) ++updates_in_a_pass_;
    if (++updates == 5) SpaceFrameState::leave.set(1);  // the first ship of the third frame
    return 0u;
  });
  EXPECT_EQ(visit(), 7u);
  EXPECT_EQ(updates_in_a_pass_, 6u) << "a pass was open when the leave flag came";
  EXPECT_EQ(loop_frames().size(), 2u) << "the third frame was cut before its flush";
  EXPECT_EQ(log_count("hires: pass not closed"), 0u);
  EXPECT_EQ(rt_hires_row_table(), 0u);
  EXPECT_EQ(Mode7Screen(screen_).not_set_up().get(), 1u);
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

}  // namespace
