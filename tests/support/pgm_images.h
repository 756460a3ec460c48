// Binary grey maps (PGM, "P5", 255 levels) for golden frames: the palette
// indexes of a drawn picture, one byte each, row by row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using GreyImage = std::vector<std::uint8_t>;

void write_pgm(const std::string& path, const GreyImage& image, std::int32_t width,
               std::int32_t height);
// The pixels of the file; empty when it cannot be read whole.
GreyImage read_pgm(const std::string& path);
