// The layout of a sprite file, a resource loaded whole (32-bit little-endian
// words): the tag "SPRT" (the value 0x53505254) at 0, two words not read, then
// either a "LIST" block (its tag 0x4C495354 at 12, a length not read, the
// sequence count n at 20 and n sequence offsets from 24; sequence k starts at
// file offset 12 + offset k, 0 marks an empty one) followed by the animation
// script, or the script itself at 12.
#pragma once

#include <cstdint>
#include <optional>

inline constexpr std::uint32_t kSpriteFileTag = 0x53505254;
inline constexpr std::uint32_t kSequenceListTag = 0x4C495354;
// Where the "LIST" block (or else the script) begins; the sequence offsets
// count from there.
inline constexpr std::uint32_t kSpriteFileBodyOffset = 12;

struct SpriteFileLayout {
  std::uint32_t sequence_table;  // guest address of the first offset, 0 without "LIST"
  std::int32_t sequence_count;
  std::uint32_t script_start;  // guest address of the script's first command
};

// The layout of the sprite file at guest address `file`; none when it is no
// sprite file: no file (0), a wrong tag, or, when its `size` is known, a tag,
// sequence table or script start that lies past its end.
std::optional<SpriteFileLayout> read_sprite_file_layout(std::uint32_t file,
                                                        std::optional<std::uint32_t> size);
