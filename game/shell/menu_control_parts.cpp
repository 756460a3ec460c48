/*
 * Small steps shared by the menu's handlers. They read the sprite, picture bundle and sounds from
 * guest globals at each call, so those globals must be filled before any handler runs.
 */
#include "game/shell/menu_control_parts.h"

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "game/records/ui_control.h"
#include "game/shell/game_menu.h"
#include "runtime/machine/guest_memory.h"

std::uint32_t menu_picture(std::uint32_t item) {
  return game_call<GameFn::get_bundle_item>(rd32(kMenuPictures), item);
}

void play_menu_click(std::uint32_t sound_pointer) {
  game_call<GameFn::sound_play>(rd32(sound_pointer), game_call<GameFn::get_sound_volume>());
}

void redraw_menu_control(std::uint32_t global) {
  if (const std::uint32_t control = rd32(global); control != 0)
    UiControl(control).add_flags(kControlRedraw);
}

void set_menu_sequence(std::uint32_t sequence) {
  game_call<GameFn::sprite_set_sequence>(rd32(kMenuSprite), sequence);
}

void show_frame_briefly() {
  // Flushed before the wait; otherwise the pause would hold the previous picture.
  game_call_named_entry<GameFn::N_hr_flush>();
  game_call<GameFn::wait_tenths>(1u);
}
