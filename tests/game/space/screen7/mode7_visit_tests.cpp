// A whole life of the mode-7 screen through the real functions of the space
// screens, the scene's landed neighbours, the renderer's start-up, the
// palette and the bundles: start-up, a visit and shutdown, with only the
// frame loop, the mode-0 screen's release, the space location's loading and
// the scene's functions not built yet faked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/shell/palette.h"
#include "runtime/machine/guest_memory.h"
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

}  // namespace
