// The IFF ILBM decoder: a FORM with BMHD, CMAP and BODY chunks from the open
// picture stream into a DecodedImage. Planar rows of 1 to 8 bit planes (a
// mask plane skipped) and the chunky FORM type whose rows are pixel bytes,
// each raw or ByteRun1-packed. A file row of a plane is (width + 7) / 8
// bytes, without padding to a whole word. Pictures whose pixel values are no
// colour indices (hold-and-modify, extra half-brite) are refused.
#pragma once

#include <cstdint>

// Globals of the decoder: the BMHD copy while a picture is decoded (its
// width and height swapped to the machine's order), the pixels and the CMAP
// copy, and whether the FORM is of the chunky type (i16).
inline constexpr std::uint32_t kIlbmHeader = 0x56CBF8;
inline constexpr std::uint32_t kIlbmPixels = 0x56CBFC;
inline constexpr std::uint32_t kIlbmColourMap = 0x56CC00;
inline constexpr std::uint32_t kIlbmChunky = 0x638174;

// BMHD fields as the decoder reads them.
inline constexpr std::uint32_t kBmhdWidth = 0;
inline constexpr std::uint32_t kBmhdHeight = 2;
inline constexpr std::uint32_t kBmhdPlanes = 8;
inline constexpr std::uint32_t kBmhdMasking = 9;
inline constexpr std::uint32_t kBmhdCompression = 10;
inline constexpr std::uint32_t kBmhdTransparent = 12;
inline constexpr std::uint32_t kBmhdBytes = 20;

// Texts and tables of the game's data: the chunky FORM type and the three
// chunk identifiers (4 bytes each); by x & 7 the bit of pixel x in its plane
// byte, and by plane the bit that the plane sets in the pixel.
inline constexpr std::uint32_t kIlbmChunkyType = 0x5022A4;
inline constexpr std::uint32_t kIlbmHeaderId = 0x5022AC;
inline constexpr std::uint32_t kIlbmColourMapId = 0x5022B4;
inline constexpr std::uint32_t kIlbmBodyId = 0x5022BC;
inline constexpr std::uint32_t kIlbmPixelMasks = 0x56CBE8;
inline constexpr std::uint32_t kIlbmPlaneBits = 0x56CBF0;

inline constexpr std::uint32_t kIlbmDecoded = 0;
inline constexpr std::uint32_t kIlbmFailed = 2;

// Decodes the stream's picture into the record at `image`: kIlbmDecoded, or
// kIlbmFailed with nothing of the decode left allocated.
std::uint32_t picture_decode_ilbm(std::uint32_t image);
// The BMHD copy (the first chunk must be BMHD, of at least 20 bytes); 0 when
// there is none or it cannot be allocated. Notes whether the FORM is chunky.
std::uint32_t ilbm_read_bmhd();
// A copy of the CMAP chunk's data; 0 when the member has none or it cannot
// be allocated.
std::uint32_t ilbm_read_cmap();
// The pixels of the BODY chunk, rows `width` bytes apart for 1 to 4 planes
// and the width rounded up to a multiple of 8 for 5 to 8; 0 when there is no
// BODY, the plane count is outside 1..8, the display mode (CAMG chunk) is
// hold-and-modify or extra half-brite, whose pixel values are no colour
// indices, a row does not fit the line buffer, or the pixels cannot be
// allocated.
std::uint32_t ilbm_read_body();
// One file row of `count` bytes (the low 16 bits) to `destination`, raw or
// ByteRun1 as the BMHD says; a run that goes past the row is cut at its end,
// and the row ends early with the stream.
void ilbm_read_row(std::uint32_t destination, std::uint32_t count);
// One byte a pixel from a row of bit planes.
void ilbm_planar_to_chunky(std::uint32_t source, std::uint32_t destination);
