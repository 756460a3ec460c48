#include "game/shell/game_menu.h"

#include "game/binding/game_function.h"
#include "game/shell/control_entries.h"
#include "game/records/ui_control.h"
#include "game/records/sprite_record.h"
#include "game/records/game_clock.h"
#include "game/screen/guest_runs.h"
#include "game/shell/guest_format.h"
#include "game/shell/menu_control_parts.h"
#include "game/shell/out_of_memory.h"
#include "game/shell/saved_games.h"
#include "game/records/sound_entry.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace {

// Texts of the game's data: the click sound, the format of an empty slot's
// text (with the slot's number from 1), the status line's first text, the
// menu's sprite file and pictures, and the track that plays on when the menu
// leaves for the location screen.
constexpr std::uint32_t kClickSound = 0x4F032A;
constexpr std::uint32_t kSlotTextFormat = 0x4F0333;
constexpr std::uint32_t kFirstStatusText = 0x4F0340;
constexpr std::uint32_t kMenuSpriteFile = 0x4F0361;
constexpr std::uint32_t kMenuPictureBundle = 0x4F0383;
constexpr std::uint32_t kLeavingTrack = 0x4F0390;

// State of other subsystems: the sprite list, and the location screen's
// state (a word and a byte).
constexpr std::uint32_t kSpriteList = 0x60FA10;
constexpr std::uint32_t kLocationScreenState = 0x60FD85;
constexpr std::uint32_t kLocationScreenStateByte = 0x60FD87;

constexpr std::uint32_t kBundleBytes = 16;
constexpr std::uint32_t kMenuSpriteWithFile = 1;
constexpr std::uint32_t kMenuFont = 2;
constexpr std::uint32_t kMenuTextColour = 146;
constexpr std::uint32_t kMenuShadowColour = 0;
constexpr std::uint8_t kLitLight = 2;
constexpr std::uint32_t kMenuPushCursor = 1;
constexpr std::uint32_t kMenuPopCursor = 0;
constexpr std::uint32_t kRunUntilResult = 1;
constexpr std::uint32_t kInvalidateBehind = 1;
constexpr std::uint32_t kLeavingTrackVolume = 0x3FFF;
constexpr std::uint32_t kMusicOffResult = 254;

// The nine slot texts in the 31-byte fields of `block`, each kept to its
// field, and the description table pointed at them; then the slot directory
// file's descriptions over them where there is one. The block is cleared
// first: a save writes the fields whole into the directory file, and the
// bytes after each text would otherwise be whatever the stack held.
void prepare_slot_texts(std::uint32_t block) {
  fill_guest_run(block, 0, kSaveHeaderBytes);
  for (std::uint32_t slot = 0; slot < kSaveSlotCount; ++slot) {
    const std::uint32_t field = block + slot * kSaveDescriptionBytes;
    format_guest_words_into(field, kSaveDescriptionBytes, kSlotTextFormat, slot + 1);
    wr32(kSaveDescriptionTable + 4 * slot, field);
  }
  game_call<GameFn::read_save_header>();
}

void forget_slot_texts() {
  for (std::uint32_t slot = 0; slot < kSaveSlotCount; ++slot)
    wr32(kSaveDescriptionTable + 4 * slot, 0);
}

// A zeroed block; one that cannot be had ends the game, since the menu's
// controls are built on it.
std::uint32_t allocate_menu_block(std::uint32_t bytes) {
  return mem_alloc_2_or_fail(GameFn::run_game_menu, bytes);
}

void reset_menu_lights(std::uint32_t row, std::uint32_t count) {
  for (std::uint32_t light = 0; light < count; ++light) wr8(row + light, 0);
  wr8(row, kLitLight);
}

std::uint32_t open_menu(std::uint32_t value) {
  const std::uint32_t sprite = game_call<GameFn::sprite_create>(
      allocate_menu_block(Sprite::kBytes), kMenuSpriteFile, kMenuSpriteWithFile);
  wr32(kMenuSprite, sprite);
  const std::uint32_t bundle = allocate_menu_block(kBundleBytes);
  game_call<GameFn::load_bundle>(bundle, kMenuPictureBundle);
  wr32(kMenuPictures, bundle);

  const UiControl root(sprite);
  game_call<GameFn::control_set_layer>(sprite, kDialogRootLayer);
  root.flags().set(root.flags().get() | kDialogRootFlags);
  game_call<GameFn::save_text_state>();
  game_call<GameFn::select_font>(kMenuFont);
  game_call<GameFn::set_text_colours>(kMenuTextColour, kMenuShadowColour);
  game_call<GameFn::build_game_menu_controls>(sprite, value);
  add_control_entry(sprite, kPassHandler, 0, GameFn::menu_lights_tick);
  add_control_entry(sprite, kKeyHandler, 0, GameFn::menu_key_input);
  reset_menu_lights(kMenuLightsTop, kMenuLightsTopCount);
  reset_menu_lights(kMenuLightsBottom, kMenuLightsBottomCount);
  wr8(kMenuState, 0);
  wr32(kMenuSelectedSlot, 0);
  return sprite;
}

// The dialog with time and music stopped. A result with a second byte leaves
// for the location screen with the fixed track; any other gives the time
// spent in the menu back, and music again unless the result asks for none.
std::uint32_t run_menu_dialog(std::uint32_t sprite) {
  game_call<GameFn::push_pop_cursor>(kMenuPushCursor);
  game_call<GameFn::music_set_active>(0u);
  const std::uint8_t music = rd8(kMusicSwitch);
  const std::uint32_t opened_at = rd32(kGameClock);
  wr8(kMusicSwitch, 0);

  const std::uint32_t result = game_call<GameFn::run_modal_dialog>(sprite, kRunUntilResult);

  if (menu_result_parameter(result) != 0) {
    wr16(kLocationScreenState, 1);
    wr8(kLocationScreenStateByte, 1);
    wr8(kMusicSwitch, music);
    game_call<GameFn::music_play>(kLeavingTrack, 0u, 0u, kLeavingTrackVolume);
    game_call<GameFn::music_set_active>(1u);
  } else {
    const std::uint32_t elapsed = rd32(kGameClock) - opened_at;
    wr32(kGameClock, opened_at);
    game_call<GameFn::sprites_shift_timers>(kSpriteList, elapsed);
    wr8(kMusicSwitch, music);
    if ((result & 0xFF) != kMusicOffResult) game_call<GameFn::music_set_active>(1u);
  }
  return result;
}

void destroy_menu(std::uint32_t sprite) {
  for (const std::uint32_t group : kMenuControlGroups) {
    if (const std::uint32_t control = rd32(group); control != 0)
      game_call<GameFn::mem_release>(game_call<GameFn::destroy_control_group>(control, 0u));
    // The next menu's builder may make fewer groups.
    wr32(group, 0);
  }
  game_call<GameFn::mem_release>(game_call<GameFn::free_bundle>(rd32(kMenuPictures), 0u));
  game_call<GameFn::mem_release>(game_call<GameFn::sprite_delete>(sprite, 0u));
  wr32(kMenuSprite, 0);
  forget_slot_texts();
}

}  // namespace

std::uint32_t run_game_menu(std::uint32_t value) {
  wr8(kMenuSettingsChanged, 0);
  wr32(kMenuLightsTime, 0);
  const std::uint32_t click = game_call<GameFn::sound_load>(kClickSound, 0u, 0u);
  if (click != 0) game_call<GameFn::sound_play>(click, game_call<GameFn::get_sound_volume>());
  GuestFrame slot_texts(kSaveHeaderBytes + kMenuOwnStatusBytes);
  prepare_slot_texts(slot_texts.address());
  wr32(kMenuStatusText, kFirstStatusText);

  const std::uint32_t sprite = open_menu(value);
  const std::uint32_t result = run_menu_dialog(sprite);

  game_call<GameFn::push_pop_cursor>(kMenuPopCursor);
  game_call<GameFn::restore_text_state>();
  if (click != 0) game_call<GameFn::sound_release>(click);
  const UiControl root(sprite);
  root.flags().set(root.flags().get() & ~kControlOpaque);
  game_call<GameFn::invalidate_control>(sprite, kControlRedraw, root.absolute_rectangle(),
                                        kInvalidateBehind);
  destroy_menu(sprite);

  if (rd8(kMenuSettingsChanged) != 0) game_call<GameFn::write_config_file>();
  while (game_call<GameFn::key_poll_scan>() != 0) rt_poll_if_requested();
  return result;
}
