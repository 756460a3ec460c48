/*
 * Plays a named stream through a single shared slot, kWaitedSound, which is released before the
 * slot takes the next sound. Without a wait the sound stays in the slot until the next call; with
 * one, the caller is held while dialogs and machine polling go on.
 */
#include "game/starmap/database/sound_wait.h"

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/shell/small_routines.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace {

constexpr std::uint32_t kEscapeCharacter = 27;

void release_waited_sound() {
  const std::uint32_t entry = kWaitedSound.get();
  if (entry != 0) game_call<GameFn::sound_release>(entry);
}

// A sound call during the wait (a nested one) may have taken the sound.
bool waited_sound_plays() {
  const std::uint32_t entry = kWaitedSound.get();
  return entry != 0 && game_call<GameFn::sound_is_playing>(entry) != 0;
}

}  // namespace

void play_sound_and_wait(std::uint32_t name, std::uint32_t wait) {
  release_waited_sound();
  const std::uint32_t entry =
      game_call<GameFn::sound_open_stream>(0u, name, 0u, 0u, rd32(kSoundVolume));
  kWaitedSound.set(entry);
  if (wait == 0 || entry == 0) return;
  // The slot is read afresh on each pass, so a sound that a nested call put there is the one
  // waited for and released below.
  while (waited_sound_plays()) {
    game_call<GameFn::run_modal_dialog>(kScreenRoot, 0u);
    game_call_named_entry<GameFn::N_hr_flush>();
    rt_poll_while_waiting();
    if (game_call<GameFn::key_poll_char>() == kEscapeCharacter) break;
  }
  release_waited_sound();
  kWaitedSound.set(0);
}
