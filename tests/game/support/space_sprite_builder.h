// Files of the space sprites and pictures for the tests and the fuzz seeds:
// SPRT sprite files of frame ("PMOC") and list ("TSIL") chunks, the keyed
// raw compressed pictures their frames can hold, and ship part-picture
// files. Nothing is checked: damaged files are written with the same calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/pictures/sprite_file.h"
#include "game/space/sprites/space_sprite_files.h"
#include "tests/support/bytes.h"

// A chunk: the tag word, the length (by default 8 + the body's size) and
// the body.
Bytes sprite_chunk(std::uint32_t tag, const Bytes& body,
                   std::optional<std::uint32_t> length = std::nullopt);
// A frame chunk: width, height, then the compressed picture.
Bytes frame_chunk(std::uint32_t width, std::uint32_t height, const Bytes& picture);
// A list chunk holding `chunks`: its header, 8 bytes the walk steps over,
// then the chunks; its length covers them all.
Bytes list_chunk(const std::vector<Bytes>& chunks);
// The sprite file tag, two words and the chunks.
Bytes space_sprite_file(const std::vector<Bytes>& chunks);
// `count` frame chunks of `width` x `height` keyed raw pictures.
std::vector<Bytes> frame_chunks(std::uint32_t count, std::uint32_t width, std::uint32_t height);

// A compressed picture of the keyed raw kind: the key colour, a byte, the
// kind word 4, then the pixels.
Bytes keyed_raw_picture(const Bytes& pixels, std::uint8_t key);

// A ship part-picture file: the data size (by default 36 per name), the
// record count (by default one per name), a word, 20 bytes, then the data
// block of one 36-byte record per name (the name at +16, cut to 19
// letters) filled with zeros to the data size.
Bytes part_picture_file(const std::vector<std::string>& names,
                        std::optional<std::uint32_t> data_size = std::nullopt,
                        std::optional<std::uint32_t> count = std::nullopt);
