// One streamed sound of the world's screens at a time, played by name and,
// when asked, waited for while the dialog loop keeps the screen alive.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// The `SoundEntry` of the sound started last, 0 when none.
inline constexpr GuestField<std::uint32_t> kWaitedSound{0x610750};

// Game function: releases the sound started before, starts the named one
// and with `wait` set holds the caller until it ends or Escape is pressed,
// then releases it.
void play_sound_and_wait(std::uint32_t name, std::uint32_t wait);
