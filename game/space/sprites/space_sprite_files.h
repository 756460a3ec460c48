// The sprite files of the space screens (`SpaceSpriteFile`): a SPRT resource
// whose chunks hold compressed frames, loaded, walked into the record's frame
// slots and released.
//
// The file (32-bit little-endian words): the sprite file tag, two words not
// read, then chunks from offset 12. A chunk is a tag, a length counted from
// its first byte (header included) and its body: a "COMP" chunk is one frame
// (width, height, then the compressed picture), a "LIST" chunk is entered
// (the walk goes on 16 bytes after its first byte), any other is skipped.
// The walk ends at the end of the data or after a chunk of length 0.
#pragma once

#include <cstdint>

#include "game/space/scene/space_scene_records.h"

// The tag word of a frame chunk ("PMOC" in the file).
inline constexpr std::uint32_t kSpaceSpriteFrameTag = 0x434F4D50;

// The pixels of one frame, width x height, without wrapping.
inline std::uint64_t space_sprite_frame_pixels(const SpaceSpriteFile& file) {
  return std::uint64_t{static_cast<std::uint32_t>(file.width().get())} *
         static_cast<std::uint32_t>(file.height().get());
}
// What one frame asks of the decoded block, and of a sprite instance's decode
// buffer: its pixels and 20 bytes. A loaded file's frames together fit 32
// bits.
inline std::uint64_t space_sprite_frame_bytes(const SpaceSpriteFile& file) {
  return space_sprite_frame_pixels(file) + 20;
}

// Loads the resource and walks it into a new record; frame period 30. Ends
// the game when the record or the resource cannot be had, the resource is
// no sprite file, it holds more than 23 frames, or its chunks break their
// format.
std::uint32_t space_load_sprite_file(std::uint32_t name);
// The walk of the loaded data into the frame slots: 1, or 0 when the data
// does not start with a whole header of a sprite file.
std::uint8_t space_parse_sprite_file(std::uint32_t file);
// Releases the data and the record; ends the game for a record that is no
// loaded sprite file.
std::uint32_t space_free_sprite_file(std::uint32_t file);

// `load_resource` of the name, its size to `size_out`.
std::uint32_t space_load_sprite_resource(std::uint32_t name, std::uint32_t size_out);
