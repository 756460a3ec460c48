/*
 * Fills a fixed set of slots with sound entries, plays them, and empties them again. Loading has
 * to come before playing, because the play calls read the entry from its slot at that moment, and
 * after the free each slot holds 0.
 */
#include "game/screens/interface_sounds.h"

#include "game/binding/game_function.h"
#include "runtime/machine/interrupts.h"

namespace {

// The sound names in the game's data, in the order they are loaded, with
// the slot each one fills.
struct InterfaceSoundName {
  std::uint32_t name;
  std::uint32_t slot;
};
// Name order and slot order differ: the second name fills slot 2 and the third slot 1, so the
// position in this table is no slot number.
constexpr InterfaceSoundName kInterfaceSoundNames[kInterfaceSoundCount] = {
    {0x4F68AC, 0}, {0x4F68B7, 2}, {0x4F68C3, 1}, {0x4F68CE, 3},
    {0x4F68D8, 4}, {0x4F68E5, 5}, {0x4F68F1, 6},
};

}  // namespace

void play_screen_sound(std::uint32_t entry) {
  game_call<GameFn::sound_play>(entry, game_call<GameFn::get_sound_volume>());
}

void wait_for_sound_end(std::uint32_t entry) {
  while (game_call<GameFn::sound_is_playing>(entry) != 0) {
    game_call<GameFn::sound_service>();
    rt_poll_if_requested();
  }
}

void play_interface_sound(InterfaceSound sound) { play_screen_sound(interface_sound(sound)); }

void play_interface_sound_to_end(InterfaceSound sound) {
  play_interface_sound(sound);
  wait_for_sound_end(interface_sound(sound));
}

void mode0_sounds_load() {
  for (const InterfaceSoundName& sound : kInterfaceSoundNames)
    interface_sound_slot(sound.slot).set(game_call<GameFn::sound_load>(sound.name, 0u, 0u));
}

void mode0_sounds_free() {
  for (std::uint32_t slot = 0; slot < kInterfaceSoundCount; ++slot) {
    const GuestField<std::uint32_t> entry = interface_sound_slot(slot);
    if (entry.get() == 0) continue;
    // Released before the slot is cleared; the 0 makes a second free skip it.
    game_call<GameFn::sound_release>(entry.get());
    entry.set(0);
  }
}
