/*
 * Prepares the two fixtures for whole visits to the mode-7 screen. The first clears the pointers
 * that the base fixture set and fakes the location load, so that a visit starts from an empty
 * game. The second adds the clock, the mouse image, a scene with ships and the pacing, and then
 * starts the screen.
 */
#include "tests/game/space/screen7/mode7_visit_test.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "runtime/host/hires_pass.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/screen/input_fixtures.h"
#include "tests/game/screen/screen_test.h"
#include "tests/game/support/resource_blob_fakes.h"
#include "tests/game/support/shell_heap_fakes.h"

void Mode7Visit::SetUp() {
  Screen7Test::SetUp();
  fake_unbuilt_scene_neighbours();
  // The space location: one scene record.
  fake_neighbour(GameFn::location_load, [](const RecordedCall&) {
    // A scene record of 48 bytes from the game's own allocator, returned as a list of one.
    const std::uint32_t scene = game_call<GameFn::mem_alloc>(48u, 0u, 0u, 0u);
    return game_call<GameFn::list_append>(0u, scene);
  });
  // The list library's node pool has grown before: it keeps its blocks.
  game_call<GameFn::list_destroy>(game_call<GameFn::list_append>(0u, 1u), 0u);
  serve_space_palettes();
  // The game starts without a space scene, camera or screen record.
  kShipListPointer.set(0);
  kSpaceCameraPointer.set(0);
  kCameraShotTable.set(0);
  kMode7ScreenPointer.set(0);
  kSpaceSceneToStart.set(-1);
}

std::vector<std::uint32_t> Mode7Visit::stray_frees() {
  // Works on a copy, so the recorded frees stay complete.
  std::vector<std::uint32_t> stray = g_shell_fakes.bad_frees;
  std::erase(stray, 0u);
  return stray;
}

void Mode7TimedVisit::SetUp() {
  Mode7Visit::SetUp();
  start_screen_machine(PacedSpaceVisit::fresh_host_clock());
  poke_mouse_image();
  // Stands in for the scene's start: the list pointer was cleared above, so the ships need a new
  // list before they are added.
  fake_neighbour(GameFn::space_mode_startup, [this](const RecordedCall& call) {
    kRunningSpaceScene.set(static_cast<std::int32_t>(call.arguments[0]));
    const ShipList list(allocate(ShipList::kBytes));
    list.special_index().set(-1);
    kShipListPointer.set(list.address());
    add_scene_ships();
    return 0u;
  });
  fake_neighbour(GameFn::ship_frame_update, [this](const RecordedCall&) {
    if (rt_hires_row_table() != 0) ++updates_in_a_pass_;
    return 0u;
  });

  pacing_.emplace(kBudget);
  screen_ = game_call<GameFn::space_mode7_startup>();
  kMode7ScreenPointer.set(screen_);
}

void Mode7TimedVisit::TearDown() {
  // The pacing ends before the bench beneath it is taken down.
  pacing_.reset();
  Mode7Visit::TearDown();
}

void Mode7TimedVisit::add_scene_ships() {
  add_ship({.kind = kPlayerShipKind});
  add_ship({.kind = 5, .position = {0.0f, 0.0f, 50.0f}});
}
