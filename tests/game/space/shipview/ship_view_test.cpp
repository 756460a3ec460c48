/*
 * Sets up the scene the ship view tests share and gives them short ways to build clicks and read
 * results. SetUp plants keys, constants and marker pictures in guest memory and replaces drawing,
 * sound and settings functions with recording fakes; the readers then pull single arguments out of
 * the recorded calls. Ships added afterwards carry their shading in their model list, which
 * shading_of reads back along the same pointers.
 */
#include "tests/game/space/shipview/ship_view_test.h"

#include "game/binding/game_function.h"
#include "game/debug/mouse_input.h"
#include "game/pictures/model_records.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/keys/command_key_data.h"

void ShipViewTest::SetUp() {
  SpaceTest::SetUp();
  // The planted tables must be in place before the reset, which puts the commands on their default
  // keys.
  plant_command_keys();
  game_call<GameFn::space_keys_reset>();
  for (const GameFn neighbour :
       {GameFn::fill_screen_rect, GameFn::set_text_colours, GameFn::draw_text,
        GameFn::draw_text_alt_entry, GameFn::fill_hspan, GameFn::draw_vline,
        GameFn::mark_rect_dirty, GameFn::ship_view_play_ui_sound, GameFn::space_keys_save,
        GameFn::set_render_detail, GameFn::sound_play_effect})
    fake_neighbour(neighbour);
  set_game_clock(kStart);
  wrf64(0x4FD4BD, kEntryDistance);
  wrf64(0x4FD538, kTabDistance);
  wrf32(0x4FD4EE, kClockPerFrameTime);
  wrf32(0x4FD540, kTurnPerFrameTime);
  // The higher of the two pointers sits at offset 540 and takes four bytes, so 544 is the smallest
  // table that holds both.
  const std::uint32_t bitmaps = allocate(544);
  wr32(bitmaps + 540, kHorizontalMarker);
  wr32(bitmaps + 532, kVerticalMarker);
  mode7_screen().bitmap_items().set(bitmaps);
  serve_bitmap_bundle(kPanelBitmapBundle, 136);
  kSpaceViewLayout.width().set(148);
  kSpaceViewLayout.height().set(141);
}

ShipRecord ShipViewTest::add_viewable_ship(std::uint32_t shading, std::uint8_t kind,
                                           std::uint32_t faces) {
  const ShipRecord ship = add_ship({.kind = kind});
  // Room is made for two entries, but only the first, nearest one is filled in.
  const ModelListEntry nearest(allocate(2 * ModelListEntry::kBytes));
  nearest.distance_limit().set(1000);
  nearest.draw_flags().set(shading);
  const Model model(allocate(Model::kBytes));
  nearest.model().set(model.address());
  // With 0 faces the texture table pointer is left unset, so such a ship suits only tests that
  // read no textures.
  if (faces != 0) model.texture_entries().set(allocate(faces * TextureEntry::kBytes));
  ship.model_part_count().set(static_cast<std::int32_t>(faces));
  ship.object().lod_table().set(nearest.address());
  return ship;
}

std::uint32_t ShipViewTest::shading_of(std::uint32_t slot) {
  const ShipRecord ship(ship_list().ship(slot).get());
  return ModelListEntry(ship.object().lod_table().get()).draw_flags().get();
}

std::vector<std::uint32_t> ShipViewTest::drawn_texts() const {
  std::vector<std::uint32_t> texts;
  for (const NeighbourCall& call : calls_of(GameFn::draw_text_alt_entry))
    texts.push_back(call.arguments[2]);
  return texts;
}

std::vector<std::uint32_t> ShipViewTest::ui_sounds() const {
  std::vector<std::uint32_t> sounds;
  for (const NeighbourCall& call : calls_of(GameFn::ship_view_play_ui_sound))
    sounds.push_back(call.arguments[0]);
  return sounds;
}

// A fresh record is allocated per click, so earlier clicks keep their coordinates.
std::uint32_t ShipViewTest::click_at(std::int32_t x, std::int32_t y) {
  const MouseInput mouse(allocate(kMouseInputBytes));
  mouse.active().set(1);
  mouse.x().set(x);
  mouse.y().set(y);
  return mouse.address();
}
