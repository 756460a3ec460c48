/*
 * Checks the header of a sprite file in guest memory and answers guest addresses into it, copying
 * nothing, so the result is valid only as long as the file stays loaded.
 */
#include "game/pictures/sprite_file.h"

#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kSequenceCountOffset = 20;
constexpr std::uint32_t kSequenceTableOffset = 24;
constexpr std::uint32_t kTagBytes = 4;

}  // namespace

std::optional<SpriteFileLayout> read_sprite_file_layout(std::uint32_t file,
                                                        std::optional<std::uint32_t> size) {
  // With no size given, each bounds check passes and the tags alone steer the parse.
  const auto holds = [size](std::uint64_t end) { return !size || end <= *size; };
  if (file == 0 || !holds(kTagBytes) || rd32(file) != kSpriteFileTag) return std::nullopt;

  const bool has_list = holds(kSpriteFileBodyOffset + kTagBytes) &&
                        rd32(file + kSpriteFileBodyOffset) == kSequenceListTag;
  if (!has_list) {
    if (!holds(kSpriteFileBodyOffset)) return std::nullopt;
    return SpriteFileLayout{0, 0, file + kSpriteFileBodyOffset};
  }
  if (!holds(kSequenceTableOffset)) return std::nullopt;
  const std::uint32_t count = rd32(file + kSequenceCountOffset);
  // Three sequences put the script at 24 + 3 * 4 = 36. The 64-bit sum keeps a huge count from
  // wrapping to a small offset that would pass the check.
  const std::uint64_t script_offset = kSequenceTableOffset + std::uint64_t{count} * 4;
  if (!holds(script_offset)) return std::nullopt;
  return SpriteFileLayout{file + kSequenceTableOffset, static_cast<std::int32_t>(count),
                          file + static_cast<std::uint32_t>(script_offset)};
}
