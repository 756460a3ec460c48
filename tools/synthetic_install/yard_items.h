// The things that stand in the yard's arrival scene besides the player
// character.
#pragma once

#include <cstdint>

// Object ids: location 6, scene 1.
inline constexpr std::int32_t kYardLamp = 0x60101;
inline constexpr std::int32_t kYardCrate = 0x60102;
inline constexpr std::int32_t kYardBird = 0x60103;
// Their numbers in the list of sprite names.
inline constexpr std::int16_t kLampSprite = 6;
inline constexpr std::int16_t kCrateSprite = 7;
inline constexpr std::int16_t kBirdSprite = 8;
