// The space frame loop with the runtime's own pass start: the loop leaving
// before the end of its 3D pass closes the pass before its caller tears the
// scene down.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/host/hires_pass.h"
#include "runtime/host/host_options.h"
#include "runtime/machine/guest_memory.h"
#include "tests/host/hires_pass_test.h"

namespace {

using namespace hires;

// Records of the scene in a free stretch of guest memory.
constexpr std::uint32_t kSceneRecords = 0x00800000;
// The records are spaced so that they do not overlap, and all start within the 0x800 bytes that
// the test clears.
constexpr std::uint32_t kLoopShipList = kSceneRecords;
constexpr std::uint32_t kLoopMode7Screen = kSceneRecords + 0x100;
constexpr std::uint32_t kLoopMode9Screen = kSceneRecords + 0x200;
constexpr std::uint32_t kLoopViewButtons = kSceneRecords + 0x400;

void loop_neighbour() {}
// Asks the loop to leave from inside a ship update, at a point where the 3D pass is already open
// and the frame's flush has not been reached.
void leave_during_ship_update() { SpaceFrameState::leave.set(1); }

// Functions the loop may call that have no part in the pass; each is replaced by one that does
// nothing, so the test needs no panel, sound or mouse state.
constexpr GameFn kQuietNeighbours[] = {
    GameFn::sound_play_effect_kind,  GameFn::get_sound_volume_2,
    GameFn::mouse_input_init,        GameFn::mouse_wait_released,
    GameFn::panel_view_buttons_deselect, GameFn::panel_draw_panel,
    GameFn::fill_screen_rect,        GameFn::mark_rect_dirty,
    GameFn::backdrop_points_draw,    GameFn::N_dbg_camera,
    GameFn::space_draw_info_panels,  GameFn::space_unlock_panels,
    GameFn::music_set_active,
};

using SpaceLoopPass = HiresPassTest;

TEST_F(SpaceLoopPass, LeavingDuringTheShipUpdatesClosesTheOpenPassFirst) {
  set_up_scene({10, 20, 300, 200});
  g_host_options.render_scale = 2;
  for (const GameFn neighbour : kQuietNeighbours)
    fakes_.install(neighbour, &game_function<&loop_neighbour>);
  fakes_.install(GameFn::ship_frame_update, &game_function<&leave_during_ship_update>);
  // Cleared before the fields are set, since clearing afterwards would wipe the ship count and the
  // button list.
  guest_zero_range(kSceneRecords, 0x800);
  kShipListPointer.set(kLoopShipList);
  // One ship in the list, for the update that requests the exit.
  ShipList(kLoopShipList).count().set(1);
  kMode7ScreenPointer.set(kLoopMode7Screen);
  Mode7Screen(kLoopMode7Screen).view_button_items().set(kLoopViewButtons);
  kMode9ScreenPointer.set(kLoopMode9Screen);
  SpaceFrameState::current_view.set(0);

  game_call<GameFn::space_frame_loop>();

  EXPECT_EQ(g_game_calls.begins, 1);
  // No flush ran, so closing the pass cannot be the work of the flush, which also closes a pass
  // left open.
  EXPECT_EQ(g_game_calls.flushes, 0);
  EXPECT_EQ(rt_hires_row_table(), 0u) << "the pass is closed";
  EXPECT_EQ(rd32(kWindowWidth), 300u) << "the game's own window is back";
}

}  // namespace
