// The scenes of the yard (location 6) and the things that stand in them
// besides the player character.
#pragma once

#include <cstdint>

// The yard's arrival scene, and the shed, beyond the yard's gate.
inline constexpr std::int8_t kYardScene = 1;
inline constexpr std::int8_t kShedScene = 2;

// Object ids: location 6, the scene, a number.
inline constexpr std::int32_t kYardLamp = 0x60101;
inline constexpr std::int32_t kYardCrate = 0x60102;
inline constexpr std::int32_t kYardBird = 0x60103;
inline constexpr std::int32_t kYardGate = 0x60104;
inline constexpr std::int32_t kShedDoorId = 0x60205;
// The number of the sound that the crate's lid makes as it opens.
inline constexpr std::int16_t kCrateCreakSound = 7;

// Their numbers in the list of sprite names.
inline constexpr std::int16_t kLampSprite = 6;
inline constexpr std::int16_t kCrateSprite = 7;
inline constexpr std::int16_t kBirdSprite = 8;
inline constexpr std::int16_t kGateSprite = 9;
inline constexpr std::int16_t kDoorSprite = 10;
