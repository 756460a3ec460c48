// What the world screens keep in the module's globals and the travel code
// reads: their picture array, their sound entries, the marker sprite, the
// panels and whether the screens run.
#pragma once

#include <cstdint>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/guest_record.h"

// The world screen's picture bundle record (0 when none).
inline constexpr GuestField<std::uint32_t> kScreenBundle{0x610670};
// The world screen's map area control.
inline constexpr GuestField<std::uint32_t> kMapArea{0x6106A8};

// The world screen's pictures: an array of picture pointers.
inline constexpr GuestField<std::uint32_t> kWorldPictures{0x610668};
inline std::uint32_t world_picture(std::uint32_t item) {
  return rd32(kWorldPictures.get() + 4 * item);
}

// Sound entries of the world screens: a button click, a confirmation and a
// refusal.
inline constexpr GuestField<std::uint32_t> kWorldClickSound{0x610684};
inline constexpr GuestField<std::uint32_t> kWorldConfirmSound{0x610688};
inline constexpr GuestField<std::uint32_t> kWorldRefuseSound{0x610690};

// Plays one of the sound entries at the game's sound volume.
inline void play_world_sound(std::uint32_t entry) {
  game_call<GameFn::sound_play>(entry, game_call<GameFn::get_sound_volume>());
}

// Guest words that hold the names of streamed sounds: the departure, the
// drive-0 speed lowered (or refused), the drive-1 limit passed, and the two
// sounds of a ship whose drive allows no speed above the lowest.
inline constexpr std::uint32_t kDepartureSoundName = 0x559E48;
inline constexpr std::uint32_t kSpeedLoweredSoundName = 0x559E44;
inline constexpr std::uint32_t kDrive1LimitSoundName = 0x559E4C;
inline constexpr std::uint32_t kDrive1NoDriveSoundName = 0x559E60;
inline constexpr std::uint32_t kNoDriveSoundName = 0x559E64;

// The marker sprite, which the journey panel shows as its drive indicator.
inline constexpr GuestField<std::uint32_t> kMarkerSprite{0x610674};
// The panels' root controls (0 while they do not exist).
inline constexpr GuestField<std::uint32_t> kJourneyPanel{0x610678};
inline constexpr GuestField<std::uint32_t> kFilterPanel{0x61067C};
// Set while the world screens of game mode 4 run.
inline constexpr GuestField<std::uint8_t> kWorldScreensRunning{0x61066D};
