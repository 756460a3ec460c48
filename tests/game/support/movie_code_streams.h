// Frames of movie code streams, written code by code or drawn at random
// within the decoder's limits, and the game data the decoder and the screen
// output read them with: the Z-order sub-block tables, the three kind
// tables, the bytes-per-pixel table and the pixel routine table.
//
// The kind tables of these tests put the handlers at these code values:
// bits 0-2 of a main-pass code select 0-3 the 4 x 4 range isometries (in the
// order mirror x, mirror y, turn, identity), 4 skip, 5 motion, 6 raw, 7 the
// extended kinds; bits 3-6 of an extended code select 0-7 the 8 x 8 range
// isometries, 8 the long skip, 9 the patch, 10-15 the 8 x 8 isometries 0-5
// again; bits 0-2 of an override code select 0-3 the 4 x 4 range
// isometries, 4 the plain copy, 5 the motion copy, 6 and 7 the raw block.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

using MovieBytes = std::vector<std::uint8_t>;

// Writes the sub-block tables, kind tables, the bytes-per-pixel table and
// the pixel routine table (each format's routine; grey BGR as RGB).
void poke_movie_decoder_data();

// The block address table that set-up builds from these sub-block tables.
std::vector<std::uint32_t> movie_block_addresses();

inline constexpr std::uint32_t kExtendedLongSkip = 8;
inline constexpr std::uint32_t kExtendedPatch = 9;

// The raw pixels of a 4 x 4 block, row by row.
using RawBlock = std::array<std::uint8_t, 16>;

// What follows an 8 x 8 range code with its override bit set.
struct MovieOverride {
  enum class Kind { range4, copy, motion, raw } kind = Kind::copy;
  std::uint32_t place = 0;                            // 0-3: which block of the group
  std::uint32_t isometry = 0, table = 0, domain = 0;  // range4
  std::uint32_t vector_byte = 0;                      // motion: byte offset in the table
  RawBlock pixels{};                                  // raw
};

// A code stream, code by code.
class MovieCodeStream {
 public:
  MovieCodeStream& range4(std::uint32_t isometry, std::uint32_t table, std::uint32_t domain);
  // 1 to 65824 blocks in the fewest codes (skip, short and long long skips).
  MovieCodeStream& skip(std::uint32_t blocks);
  MovieCodeStream& short_skip(std::uint32_t blocks);  // 1-32
  MovieCodeStream& long_skip(std::uint32_t blocks);   // 33-65824
  // One block (the one-byte form) or 2-257 blocks.
  MovieCodeStream& motion(std::uint32_t vector, std::uint32_t blocks);
  MovieCodeStream& raw(const RawBlock& pixels);
  MovieCodeStream& range8(std::uint32_t isometry, std::uint32_t table, std::uint32_t domain);
  MovieCodeStream& range8(std::uint32_t isometry, std::uint32_t table, std::uint32_t domain,
                          const MovieOverride& override_code);
  MovieCodeStream& patch(std::uint32_t offset, std::array<std::uint8_t, 4> pixels);
  MovieCodeStream& bytes(std::span<const std::uint8_t> more);

  const MovieBytes& bytes() const { return bytes_; }

 private:
  void put(std::uint32_t value, std::uint32_t count);
  MovieBytes bytes_;
};

// A frame's data as the movie file stores it: 4 bytes the decoder does not
// read, the flags, a byte, the vector count, the vectors and the codes.
MovieBytes movie_frame(std::uint8_t flags, std::span<const std::int16_t> vectors,
                       const MovieBytes& codes);

// Draws frames whose codes keep every limit of the decoder: each plane's
// blocks covered exactly, 8 x 8 codes at group starts outside the last
// chroma row, domains, motion sources and patches inside their planes.
class RandomMovieFrames {
 public:
  // `addresses`: the 6000 entries of the block address table.
  RandomMovieFrames(std::vector<std::uint32_t> addresses, bool colour, std::uint32_t seed);

  // The next frame; `key` sets the key-frame flag (the buffers exchange).
  MovieBytes next(bool key);

 private:
  void draw_plane(MovieCodeStream& codes, std::uint32_t first, std::uint32_t end);
  std::uint32_t domain(std::uint32_t size, bool chroma);
  bool motion_fits(std::uint32_t block, std::int32_t vector, bool chroma) const;
  bool group_fits(std::uint32_t block, std::uint32_t end) const;
  std::int16_t vector_at_byte(std::uint32_t offset) const;

  std::vector<std::uint32_t> addresses_;
  bool colour_;
  std::mt19937 random_;
  std::array<std::int16_t, 256> vectors_{};
};
