// Sprite files and the sprite-name list as the game's resources hold them,
// built for the tests and the fuzz seeds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/bytes.h"

// A sprite file: the tag, two words, then with `sequence_offsets` a "LIST"
// block (its tag, a length, the count and the offsets), then the script.
Bytes sprite_file(const std::optional<std::vector<std::uint32_t>>& sequence_offsets,
                  const Bytes& script);

// A file without sequences whose script shows one frame and ends: `width` x
// `height` raw pixels of colour `pixel` (not 13, the key colour, which is
// left out), which the sprite drawing draws up to 0x10000 pixels.
Bytes one_frame_sprite_file(std::int32_t width, std::int32_t height, std::uint8_t pixel);

// The offsets of a file with a "LIST" block of `count` sequences whose
// scripts follow each other, `step` bytes apart, behind a first script of
// `step` bytes; sequence `empty` (if any) has offset 0.
std::vector<std::uint32_t> packed_sequence_offsets(std::uint32_t count, std::uint32_t step,
                                                   std::optional<std::uint32_t> empty = {});

// The name list: the count, then the names with their NULs.
Bytes sprite_name_list(const std::vector<std::string>& names);
