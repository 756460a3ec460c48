/*
 * Plays the item's sound from a slot that keeps the loaded sound between calls.
 */
#include "game/locations/item_sound.h"

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "game/records/location_screen_state.h"

namespace {

// The item's slot among the screen's three sound entries.
constexpr const GuestField<std::uint32_t>& kItemSoundSlot = kLocationSoundEntries[2];

}  // namespace

void play_item_sound(std::uint32_t name) {
  std::uint32_t sound = kItemSoundSlot.get();
  // The name counts only while the slot is empty; a later call with another name plays the sound
  // already loaded.
  if (sound == 0) {
    sound = game_call<GameFn::sound_load>(name, 0u, 0u);
    kItemSoundSlot.set(sound);
  }
  if (static_cast<std::uint8_t>(game_call<GameFn::sound_is_playing>(sound)) == 0)
    game_call<GameFn::sound_play>(sound, game_call<GameFn::get_sound_volume>());
}
