/*
 * Holds tiny routines that answer constants or read and write guest memory at fixed places, with
 * no state of their own.
 */
#include "game/shell/small_routines.h"

#include "game/records/ui_control.h"
#include "game/shell/game_startup.h"
#include "game/shell/settings_table.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kSpriteFlags = 56;
constexpr std::uint32_t kSpriteScriptPosition = 68;

// The key table's entry of `Scale`; its value address lies in the game's
// initialised data.
constexpr std::uint32_t kScaleKey = 13;
constexpr std::uint32_t kScaleValueAddress =
    kSettingsKeyTable + kScaleKey * kSettingsKeyBytes + kSettingsKeyValue;

}  // namespace

std::int32_t minus_one() { return -1; }

std::int32_t zero() { return 0; }

std::uint32_t sound_volume_setting() { return rd32(kSoundVolume); }

std::uint32_t sprite_get_script_pos(std::uint32_t sprite) {
  return rd32(sprite + kSpriteScriptPosition);
}

std::uint32_t sprite_get_flags(std::uint32_t sprite) { return rd32(sprite + kSpriteFlags); }

std::int32_t control_set_layer(std::uint32_t control, std::int32_t layer) {
  UiControl(control).layer().set(layer);
  // The flag is ORed in, so the other bits of the state byte stay as they were.
  wr8(kUiStateFlags, rd8(kUiStateFlags) | kResortControls);
  return layer;
}

// Stores the switch's address, not its value, in the value slot of key entry 13.
void store_mouse_data_pointer() { wr32(kScaleValueAddress, kMouseSwitch); }
