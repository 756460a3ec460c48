/*
 * Builds the bench that the mode-7 screen tests stand on: set-up puts a synthetic panel bundle
 * among the served resources, and a test then replaces the neighbours it does not run with
 * recording fakes. The bundle is written by `serve_panel_bitmaps` and its item addresses are
 * worked out again by `panel_bitmap`, so both depend on the same layout constants and must change
 * together. The address lookup needs a load to have happened first, because it starts from the
 * block that the load recorded. Served blobs, recorded loads and the heap guard are global state
 * shared with the fakes.
 */
#include "tests/game/space/screen7/screen7_test.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/shell/palette.h"
#include "game/space/scene/panel_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/resource_blob_fakes.h"
#include "tests/game/support/shell_heap_fakes.h"

// The header declares these lists `extern`, which gives them external linkage; a namespace-scope
// const without that declaration would be private to this file. Each list's backing array lives as
// long as the list itself, so tests can iterate it at any time after initialisation.
const std::initializer_list<GameFn> kSetupNeighbours = {
    GameFn::mode0_screen_release,     GameFn::sound_effects_noop,
    GameFn::key_keypad_tracking_on,   GameFn::camera_create,
    GameFn::render_startup,           GameFn::render_view_reset,
    GameFn::set_ambient_light,        GameFn::mode7_load_panel_bitmaps,
    GameFn::render_shutdown,          GameFn::space_screen_prepare,
    GameFn::backdrop_points_create,   GameFn::sound_load,
    GameFn::mode7_build_panels,       GameFn::sound_play_effect_kind,
    GameFn::get_sound_volume_2,       GameFn::space_location_setup,
    GameFn::space_mode_startup,       GameFn::set_view_rect_relative,
    GameFn::model_set_draw_flags,     GameFn::add_light,
    GameFn::space_shots_alloc,        GameFn::scanner_init,
    GameFn::space_load_effect_sprites, GameFn::set_clip_bounds,
    GameFn::space_draw_readouts,      GameFn::N_hr_end,
    GameFn::space_keys_reset,         GameFn::space_keys_load,
};

const std::initializer_list<GameFn> kTeardownNeighbours = {
    GameFn::debug_noop,
    GameFn::key_keypad_tracking_off,
    GameFn::sound_play_effect_kind,
    GameFn::get_sound_volume_2,
    GameFn::sound_effects_noop2,
    GameFn::ship_run_object_script_b,
    GameFn::space_free_effect_sprites,
    GameFn::ship_remove_from_scene,
    GameFn::ai_reset_all_programs,
    GameFn::ship_info_panels_reset,
    GameFn::backdrop_points_free,
    GameFn::space_shots_free,
    GameFn::message_panels_free,
    GameFn::ship_release_system_profiles,
    GameFn::sound_release,
    GameFn::mode7_free_panel_bitmaps,
    GameFn::space_store_ships_to_objects,
    GameFn::space_location_free,
    GameFn::camera_free,
    GameFn::render_shutdown,
};

const std::initializer_list<GameFn> kRunnerNeighbours = {
    GameFn::space_setup,
    GameFn::mode7_refresh_control_toggle,
    GameFn::ship_apply_group7_state,
    GameFn::mode7_toggle_groups_1_2_entry,
    GameFn::mode7_panel_reset_values,
    GameFn::ship_select_system_profile,
    GameFn::camera_clear_forced_shot,
    GameFn::space_lock_panels,
    GameFn::space_unlock_panels,
    GameFn::ship_select,
    GameFn::space_post_ship_texts,
    GameFn::camera_follow_selected_ship,
    GameFn::camera_force_shot,
    GameFn::mode7_toggle_groups_1_2,
    GameFn::mode7_toggle_group7_systems,
    GameFn::ship_select_system_profile_click,
    GameFn::ship_find_target,
    GameFn::space_frame_loop,
    GameFn::space_mode9_teardown,
    GameFn::space_teardown,
    GameFn::palette_cycle_noop,
};

namespace {

constexpr std::uint32_t kPanelBundleNameAddress = 0x4FB877;
// The index follows a two-byte item count, and each index entry is a four-byte offset from the
// start of the bundle.
constexpr std::uint32_t kBundleIndexStart = 2;
constexpr std::uint32_t kBundleOffsetBytes = 4;
// Every item is this long, so that each has its own address.
constexpr std::uint32_t kPanelBitmapBytes = 4;

}  // namespace

void Screen7Test::SetUp() {
  SpaceTest::SetUp();
  serve_panel_bitmaps();
}

void Screen7Test::fake_all(std::initializer_list<GameFn> functions) {
  for (const GameFn function : functions) fake_neighbour(function);
}

void Screen7Test::fake_unbuilt_scene_neighbours() {
  fake_neighbour(GameFn::space_mode_startup, [](const RecordedCall& call) {
    kRunningSpaceScene.set(static_cast<std::int32_t>(call.arguments[0]));
    return 0u;
  });
  // Keeps the ship list dense, as code that walks it by count expects. With ships A, B, C and A
  // removed, B and C move down one place, the last slot becomes 0 and the count becomes 2.
  fake_neighbour(GameFn::ship_remove_from_scene, [](const RecordedCall& call) {
    const ShipList ships(kShipListPointer.get());
    const std::uint32_t count = ships.count().get();
    std::uint32_t at = 0;
    while (at < count && ships.ship(at).get() != call.arguments[0]) ++at;
    // A ship that is not in the list changes nothing. This also covers the empty list, where
    // `count - 1` below would wrap around.
    if (at == count) return 0u;
    for (std::uint32_t i = at; i + 1 < count; ++i) ships.ship(i).set(ships.ship(i + 1).get());
    ships.ship(count - 1).set(0);
    ships.count().set(count - 1);
    return 0u;
  });
  fake_all({GameFn::ship_select, GameFn::ship_find_target, GameFn::space_load_effect_sprites,
            GameFn::space_free_effect_sprites, GameFn::scanner_init, GameFn::space_shots_alloc,
            GameFn::space_shots_free, GameFn::space_draw_readouts, GameFn::N_hr_end,
            GameFn::mode7_refresh_control_toggle, GameFn::mode7_toggle_groups_1_2,
            GameFn::mode7_toggle_groups_1_2_entry, GameFn::mode7_toggle_group7_systems,
            GameFn::mode7_panel_reset_values, GameFn::space_mode9_teardown,
            GameFn::mode0_screen_release});
}

void Screen7Test::give_mode7_panels(std::uint32_t elements) {
  const Mode7Screen screen = mode7_screen();
  for (std::uint32_t view = 0; view < Mode7Screen::kPanels; ++view) {
    screen.panel(view).element_count().set(elements);
    screen.panel(view).elements().set(allocate(PanelElement::kBytes * elements));
  }
  screen.view_button_items().set(allocate(PanelViewButton::kBytes * Mode7Screen::kPanels));
}

// Lays out count, offsets and items in that order. For 126 items the block is 2 + 8 * 126 = 1010
// bytes, the first item starts at 2 + 4 * 126 = 506 and the next at 510.
void serve_panel_bitmaps(std::uint32_t items) {
  poke_text(kPanelBundleNameAddress, kPanelBundleName);
  Bytes bundle(kBundleIndexStart + (kBundleOffsetBytes + kPanelBitmapBytes) * items);
  // The count and the offsets are written byte by byte, low byte first, so the layout does not
  // depend on the host's byte order.
  bundle[0] = static_cast<std::uint8_t>(items);
  bundle[1] = static_cast<std::uint8_t>(items >> 8);
  const std::uint32_t first_item = kBundleIndexStart + kBundleOffsetBytes * items;
  for (std::uint32_t i = 0; i < items; ++i) {
    const std::uint32_t offset = first_item + kPanelBitmapBytes * i;
    for (std::uint32_t b = 0; b < 4; ++b)
      bundle[kBundleIndexStart + kBundleOffsetBytes * i + b] =
          static_cast<std::uint8_t>(offset >> (8 * b));
  }
  // Assigning replaces a bundle served earlier under this name, so a test can call this again to
  // make the next load differ from the last.
  g_resource_blobs.blobs[kPanelBundleName] = bundle;
}

void serve_space_palettes() {
  // Marks the upper half as already loaded, the state the start-up would have left. Each palette
  // blob is 256 colours of three bytes.
  wr32(kUpperHalfLoaded, 1);
  poke_text(0x4FB90E, "SPACE.PAL");
  g_resource_blobs.blobs["SPACE.PAL"] = Bytes(768);
  poke_text(0x4F0C08, "UPPER.PAL");
  g_resource_blobs.blobs["UPPER.PAL"] = Bytes(768);
}

std::uint32_t Screen7Test::panel_bitmap(std::uint32_t item) {
  // Searched from the newest load backwards, since a test may load the bundle more than once and
  // only the latest block is the current one.
  const auto load = std::find_if(g_resource_blobs.loads.rbegin(), g_resource_blobs.loads.rend(),
                                 [](const BlobLoad& l) { return l.name == kPanelBundleName; });
  EXPECT_NE(load, g_resource_blobs.loads.rend()) << "the panel bitmaps were not loaded";
  // The expectation above records a failure but does not stop the function, so this return keeps
  // the end iterator from being dereferenced.
  if (load == g_resource_blobs.loads.rend()) return 0;
  // The count comes from the loaded block, not from the constant, so the result also holds for a
  // smaller bundle. With 3 items, item 2 lies at 2 + 12 + 8 = 22 bytes into the block.
  const std::uint32_t items = rd16(load->block);
  return load->block + kBundleIndexStart + kBundleOffsetBytes * items + kPanelBitmapBytes * item;
}

void Screen7Test::track_heap_from_now() { g_shell_fakes.guarded = true; }
