// A whole life of the mode-7 screen through the real functions of the space
// screens, the scene's landed neighbours, the renderer's start-up, the
// palette and the bundles: start-up, a visit and shutdown, with only the
// frame loop, the mode-0 screen's release, the space location's loading and
// the scene's functions not built yet faked; then visits in time, through
// the real frame loop, input and runtime.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "game/binding/game_function.h"
#include "game/screen/game_clock.h"
#include "game/screen/mouse_state.h"
#include "game/shell/palette.h"
#include "game/space/scene/panel_records.h"
#include "runtime/host/hires_pass.h"
#include "runtime/host/host_options.h"
#include "runtime/machine/event_pump.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/screen/input_fixtures.h"
#include "tests/game/screen/screen_test.h"
#include "tests/game/space/screen7/screen7_test.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/resource_blob_fakes.h"

namespace {

class Mode7Visit : public Screen7Test {
 protected:
  void SetUp() override {
    Screen7Test::SetUp();
    fake_unbuilt_scene_neighbours();
    // The space location: one scene record.
    fake_neighbour(GameFn::location_load, [](const RecordedCall&) {
      const std::uint32_t scene = game_call<GameFn::mem_alloc>(48u, 0u, 0u, 0u);
      return game_call<GameFn::list_append>(0u, scene);
    });
    // The list library's node pool has grown before: it keeps its blocks.
    game_call<GameFn::list_destroy>(game_call<GameFn::list_append>(0u, 1u), 0u);
    // The space palette; the shared upper half is in since the game's
    // start-up.
    wr32(kUpperHalfLoaded, 1);
    poke_text(0x4FB90E, "SPACE.PAL");
    g_resource_blobs.blobs["SPACE.PAL"] = Bytes(768);
    // The game starts without a space scene, camera or screen record.
    kShipListPointer.set(0);
    kSpaceCameraPointer.set(0);
    kCameraShotTable.set(0);
    kMode7ScreenPointer.set(0);
    kSpaceSceneToStart.set(-1);
  }

  // Releases of blocks that no one had; freeing nothing (0) is harmless.
  static std::vector<std::uint32_t> stray_frees() {
    std::vector<std::uint32_t> stray = g_shell_fakes.bad_frees;
    std::erase(stray, 0u);
    return stray;
  }
};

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


// The visit in time: the real frame loop, input step and panels, with the
// runtime's replacements of the 3D pass and of the flush pacing the frames
// at 18 a second on the game clock, which the game's own timer handler
// advances from the emulated timer. The host's time moves only while the
// pacing waits, a millisecond a sleep; a scripted click of the host's left
// button reaches the game's mouse handler through the poll, as a user's
// would. Ships stand still and no key is pressed.
class Mode7VisitInTime : public Mode7Visit {
 protected:
  // The item of button 0 of every panel, which leaves the space screens,
  // and where its hit rectangle lies.
  static constexpr std::uint32_t kLeaveButtonItem = 0x566F04;
  static constexpr std::uint32_t kButtonHitRect = 32;
  static constexpr std::int32_t kLeaveLeft = 20, kLeaveTop = 440, kLeaveRight = 60,
                                kLeaveBottom = 470;
  // A pressed button comes up, and acts, this long after the click.
  static constexpr std::uint32_t kButtonReleaseDelay = 145;
  static constexpr std::uint32_t kLoopFirstByte = 0x4827C4, kLoopLastByte = 0x482CA0;
  // Flushes the visit may take before it is taken to hang.
  static constexpr std::size_t kFrameBudget = 200;

  void SetUp() override {
    Mode7Visit::SetUp();
    g_visit_clock = FakeHostClock{};
    start_screen_machine(g_visit_clock);
    poke_mouse_image();
    // The scene: the player's ship and one other.
    fake_neighbour(GameFn::space_mode_startup, [this](const RecordedCall& call) {
      kRunningSpaceScene.set(static_cast<std::int32_t>(call.arguments[0]));
      const ShipList list(allocate(ShipList::kBytes));
      list.special_index().set(-1);
      kShipListPointer.set(list.address());
      add_ship({.kind = kPlayerShipKind});
      add_ship({.kind = 5, .position = {0.0f, 0.0f, 50.0f}});
      return 0u;
    });
    fake_neighbour(GameFn::ship_frame_update, [this](const RecordedCall&) {
      if (rt_hires_row_table() != 0) ++updates_in_a_pass_;
      return 0u;
    });
    fake_neighbour(GameFn::space_handle_command);
    const PanelItemRect leave(kLeaveButtonItem + kButtonHitRect);
    leave.left().set(kLeaveLeft);
    leave.top().set(kLeaveTop);
    leave.right().set(kLeaveRight);
    leave.bottom().set(kLeaveBottom);

    game_call<GameFn::install_timer>();
    game_call<GameFn::set_timer_rate>(0x4000u);  // four times the BIOS rate
    ASSERT_EQ(game_call<GameFn::init_mouse>(), 0u);
    rt_set_space_fps(18);
    set_pacing_sleeper(&sleep_a_host_millisecond);
    g_flushes = 0;
    g_loop_flush_clocks.clear();
    g_own_flush = game_function_entry(GameFn::N_hr_flush);
    noted_flush_.emplace(GameFn::N_hr_flush, &note_flush);
    screen_ = game_call<GameFn::space_mode7_startup>();
    kMode7ScreenPointer.set(screen_);
  }

  void TearDown() override {
    rt_close_hires_pass();  // one that a failed visit left open
    noted_flush_.reset();
    set_pacing_sleeper(nullptr);
    set_host_clock(nullptr);
    Mode7Visit::TearDown();
  }

  // The visit's next mode, or none when it ran past its budget.
  static std::optional<std::uint32_t> visit() {
    try {
      return game_call<GameFn::run_space_mode7>();
    } catch (const FrameBudgetSpent&) {
      ADD_FAILURE() << "the visit was still going after " << kFrameBudget << " flushes";
      return std::nullopt;
    }
  }

  // The clocks at which the game's own flush presented the frame loop's
  // frames.
  static const std::vector<std::uint32_t>& loop_frames() { return g_loop_flush_clocks; }

  std::uint32_t screen_ = 0;
  // Ship updates that ran while a 3D pass was open.
  std::size_t updates_in_a_pass_ = 0;

 private:
  struct FrameBudgetSpent {};

  static void sleep_a_host_millisecond() {
    g_visit_clock.milliseconds_ += 1;
    g_visit_clock.counter_ += FakeHostClock::kFrequency / 1000;
  }

  static void note_flush(GameFn self) {
    const std::uint32_t caller = rd32(g_cpu.esp);
    if (caller >= kLoopFirstByte && caller <= kLoopLastByte)
      g_loop_flush_clocks.push_back(game_clock());
    if (++g_flushes > kFrameBudget) throw FrameBudgetSpent{};
    g_own_flush(self);
  }

  static inline FakeHostClock g_visit_clock;
  static inline HostFunction g_own_flush = nullptr;
  static inline std::size_t g_flushes = 0;
  static inline std::vector<std::uint32_t> g_loop_flush_clocks;
  std::optional<ScopedGameFunction> noted_flush_;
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
