#include "game/shell/small_routines.h"

#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kSpriteFlags = 56;
constexpr std::uint32_t kSpriteScriptPosition = 68;

}  // namespace

std::int32_t minus_one() { return -1; }

std::int32_t zero() { return 0; }

std::uint32_t sound_volume_setting() { return rd32(kSoundVolume); }

std::uint32_t sprite_get_script_pos(std::uint32_t sprite) {
  return rd32(sprite + kSpriteScriptPosition);
}

std::uint32_t sprite_get_flags(std::uint32_t sprite) { return rd32(sprite + kSpriteFlags); }
