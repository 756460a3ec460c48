// The game's sprite record: `sprite_create` makes one in a block of this size
// that its caller allocates.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kSpriteRecordBytes = 184;
