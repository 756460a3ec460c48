// Builders of picture files for the tests, the fuzz seeds and the
// benchmarks: a GIF encoder (LZW codes of the width the decoder reads them
// with, clear codes, sub-blocks, interlaced rows), IFF chunks with ILBM rows
// (bit planes or pixel bytes, raw or ByteRun1) and PCX files (run-length
// rows, the palette at the end).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/bytes.h"

// --- GIF ---

struct LzwOptions {
  bool clear_first = true;      // a clear code before the first code
  bool clear_when_full = true;  // else the full dictionary is kept until the end
};

// The LZW code stream of the colour indices (each below 1 << code_size),
// ended by the end code, packed from the least significant bit.
Bytes lzw_encode(const Bytes& indices, int code_size, const LzwOptions& options = {});

// The data in sub-blocks of at most `block` bytes and the terminating empty
// sub-block.
Bytes gif_sub_blocks(const Bytes& data, std::size_t block = 255);

struct GifImage {
  std::uint16_t left = 0, top = 0, width = 0, height = 0;
  Bytes pixels;       // the indices in row order, rows top down
  Bytes local_table;  // RGB triples, 2 to 256 entries (a power of two); empty: none
  bool interlaced = false;
  int code_size = 8;
  LzwOptions lzw;
  std::size_t sub_block = 255;
};

struct GifFile {
  std::string version = "89a";
  std::uint16_t screen_width = 0, screen_height = 0;
  Bytes global_table;  // as the local one
  std::uint8_t background = 0;
  // Blocks written before the first image (extensions with their '!').
  std::vector<Bytes> extensions;
  std::vector<GifImage> images;
};

// Header, screen descriptor, tables, extensions, images and the trailer.
Bytes build_gif(const GifFile& file);

// A file of one image that fills its screen, with a global table of
// 1 << code_size colours.
GifFile single_image_gif(std::uint16_t width, std::uint16_t height, int code_size,
                         const Bytes& pixels);

// An extension block: '!', the label, then the data in sub-blocks of at
// most `block` bytes.
Bytes gif_extension(std::uint8_t label, const Bytes& data, std::size_t block = 255);

// The rows of a picture in the order of the four interlace passes; bytes
// past width * height follow unchanged.
Bytes interlaced_rows(const Bytes& pixels, std::size_t width, std::size_t height);

// --- IFF ILBM ---

// A chunk: its identifier, big-endian size, data and the pad byte of an odd size.
Bytes iff_chunk(std::string_view id, const Bytes& data);
// A FORM of `type` holding the chunks.
Bytes iff_form(std::string_view type, const std::vector<Bytes>& chunks);

struct IlbmPicture {
  std::uint16_t width = 0, height = 0;
  std::uint8_t planes = 8;
  std::uint8_t masking = 0;      // 1: a mask plane follows the picture planes of each row
  std::uint8_t compression = 0;  // 1: ByteRun1 rows
  std::uint16_t transparent = 0;
  bool chunky = false;  // rows of pixel bytes, the width rounded up to 8
  Bytes pixels;         // width * height indices
  Bytes colour_map;
  // The CAMG chunk's display mode, after the CMAP; none when not set.
  std::optional<std::uint32_t> display_mode;
};

// The 20 bytes of a BMHD chunk's data.
Bytes bmhd_data(const IlbmPicture& picture);
// The BODY chunk's data: each row as bit planes (or pixel bytes), packed
// when the picture says so.
Bytes ilbm_body(const IlbmPicture& picture);
// ByteRun1 of one row.
Bytes byte_run1(const Bytes& row);
// A FORM of BMHD, CMAP, CAMG when the picture has a display mode, and BODY;
// the chunky one has the type "PBM ".
Bytes build_ilbm(const IlbmPicture& picture);

// --- PCX ---

struct PcxPicture {
  std::uint8_t version = 5;
  std::int16_t xmin = 0, ymin = 0;
  std::uint16_t width = 0, height = 0;
  std::uint16_t bytes_per_line = 0;  // 0: the width; more pads each row
  std::uint8_t pad = 0;              // the bytes that pad a row
  Bytes pixels;
  Bytes palette;  // 768 bytes
  bool palette_marker = true;
};

// The run-length bytes of one row.
Bytes pcx_row(const Bytes& row);
// The 128-byte header, the rows, the marker and the palette.
Bytes build_pcx(const PcxPicture& picture);

// --- data ---

// A palette of `entries` RGB triples, all different.
Bytes test_palette(std::size_t entries);
// Pseudo-random indices below `colours`.
Bytes noisy_pixels(std::size_t count, unsigned colours, std::uint32_t seed);
