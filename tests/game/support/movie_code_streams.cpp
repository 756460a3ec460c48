/*
 * Builds what a movie decoder test feeds on: the lookup tables in guest memory, and frames made of
 * variable-length codes. The Z-order helpers serve both the sub-block tables and the block address
 * list, so the two agree on where a block lies. The stream methods pack their fields and append
 * them through one little-endian writer, without checking ranges. The random generator draws
 * vectors first, then fills each plane from its first block to its end, testing motion sources and
 * group positions before it writes a code. Its vector table outlives a frame, so frames must be
 * decoded in the order they were drawn.
 */
#include "tests/game/support/movie_code_streams.h"

#include <algorithm>

#include "game/registry/registry.h"
#include "game/movies/decoder_tables.h"
#include "game/movies/frame_decoder.h"
#include "game/movies/movie_output.h"
#include "game/movies/movie_records.h"
#include "game/movies/pixel_routines.h"
#include "runtime/machine/guest_memory.h"

namespace {

namespace handler = decoder_handler;
namespace picture = movie_picture;

constexpr std::uint32_t kRangeKind = 0;
constexpr std::uint32_t kSkipKind = 4;
constexpr std::uint32_t kMotionKind = 5;
constexpr std::uint32_t kRawKind = 6;
constexpr std::uint32_t kExtendedKind = 7;
// Override codes number their kinds apart from the main pass: 4 means a plain copy here but a skip
// there.
constexpr std::uint32_t kOverrideCopyKind = 4;
constexpr std::uint32_t kOverrideMotionKind = 5;
constexpr std::uint32_t kOverrideRawKind = 6;

// Each limit is the form's smallest count plus the largest value its count field holds: 1 + 31 =
// 32, 33 + 255 = 288, and for a motion run 2 + 255 = 257.
constexpr std::uint32_t kShortSkipMost = 32;
constexpr std::uint32_t kLongSkipShortMost = 288;
constexpr std::uint32_t kLongSkipMost = 289 + 0xFFFF;
constexpr std::uint32_t kMotionRunMost = 257;

// Bytes per output pixel by pixel format: palettised, then RGB and BGR of
// 15, 16 and 24 bits.
constexpr std::array<std::uint8_t, 7> kBytesPerPixel{1, 2, 2, 2, 2, 3, 3};

// The pixel routine of each pixel format, by the decoder flags: colour at
// full and half size, then grey at full and half size.
constexpr std::array<std::array<GameFn, 7>, 4> kPixelRoutines{{
    {GameFn::put_block_map8, GameFn::put_block_rgb15, GameFn::put_block_bgr15,
     GameFn::put_block_rgb16, GameFn::put_block_bgr16, GameFn::put_block_rgb24,
     GameFn::put_block_bgr24},
    {GameFn::put_block_map8_half, GameFn::put_block_rgb15_half, GameFn::put_block_bgr15_half,
     GameFn::put_block_rgb16_half, GameFn::put_block_bgr16_half, GameFn::put_block_rgb24_half,
     GameFn::put_block_bgr24_half},
    {GameFn::put_block_grey8, GameFn::put_block_grey15, GameFn::put_block_grey15,
     GameFn::put_block_grey16, GameFn::put_block_grey16, GameFn::put_block_grey24,
     GameFn::put_block_grey24},
    {GameFn::put_block_grey8_half, GameFn::put_block_grey15_half, GameFn::put_block_grey15_half,
     GameFn::put_block_grey16_half, GameFn::put_block_grey16_half, GameFn::put_block_grey24_half,
     GameFn::put_block_grey24_half},
}};

}  // namespace

namespace {

// Z order: blocks go by 2 x 2 squares, the squares by the same order.
std::uint32_t z_row(std::uint32_t i) { return ((i >> 1) & 1) | ((i >> 2) & 2); }
// The even bits of the index give the column and the odd bits the row. Block 6 (binary 0110) lies
// in row 1, column 2.
std::uint32_t z_column(std::uint32_t i) { return (i & 1) | ((i >> 1) & 2); }

}  // namespace

// Luma gives 12 * 20 * 16 + 20 * 8 = 4000 blocks and each chroma picture 12 * 10 * 8 + 20 * 2 =
// 1000, so 6000 entries in all. The order of the pushes is the block numbering that the codes
// follow.
std::vector<std::uint32_t> movie_block_addresses() {
  std::vector<std::uint32_t> addresses;
  // Macro-blocks of `width` x `height` pixels with `count` blocks each.
  const auto add_row = [&](std::uint32_t y, std::uint32_t width, std::uint32_t count,
                           std::uint32_t across, std::uint32_t offset) {
    // A macro-block is finished before the next one to its right begins. With y = 16, width 16, j
    // = 1 and i = 3 the address is (16 + 4) * 320 + 4 + 16 = 6420.
    for (std::uint32_t j = 0; j < across; ++j)
      for (std::uint32_t i = 0; i < count; ++i)
        addresses.push_back((y + 4 * z_row(i)) * 320 + 4 * z_column(i) + j * width + offset);
  };
  for (std::uint32_t y = 0; y < 192; y += 16) add_row(y, 16, 16, 20, 0);
  add_row(192, 16, 8, 20, 0);
  // The two chroma pictures stand side by side in one 320-byte pitch, the second 160 bytes to the
  // right.
  for (const std::uint32_t offset : {0u, 160u}) {
    for (std::uint32_t y = 0; y < 96; y += 8) add_row(y, 16, 8, 10, offset);
    // The last 4 lines hold a single row of blocks, taken in pairs. Four blocks in succession form
    // a strip there and not a square, which is why `group_fits` refuses them.
    add_row(96, 8, 2, 20, offset);
  }
  return addresses;
}

void poke_movie_decoder_data() {
  for (std::uint32_t i = 0; i < 16; ++i) {
    const std::uint32_t row = z_row(i);
    const std::uint32_t column = z_column(i);
    // The pixel tables hold four times the map tables' values, as a block is 4 pixels wide and
    // high.
    wr8(kSubBlockPixelRows + i, static_cast<std::uint8_t>(4 * row));
    wr8(kSubBlockPixelColumns + i, static_cast<std::uint8_t>(4 * column));
    wr8(kSubBlockMapRows + i, static_cast<std::uint8_t>(row));
    wr8(kSubBlockMapColumns + i, static_cast<std::uint8_t>(column));
  }
  // The index is the low three bits of a code, so this order must agree with the kind constants
  // above, or the streams written here would reach other handlers.
  const std::array<std::uint32_t, 8> kinds{handler::kRange4MirrorX, handler::kRange4MirrorY,
                                           handler::kRange4Turn,    handler::kRange4Identity,
                                           handler::kSkip,          handler::kMotion,
                                           handler::kRaw,           handler::kExtended};
  for (std::uint32_t i = 0; i < kinds.size(); ++i) wr32(kDecoderKindTable + 4 * i, kinds[i]);
  for (std::uint32_t i = 0; i < kDecoderExtendedKinds; ++i) {
    // The default is set first and then replaced for the long skip, the patch and the entries
    // after it. Entry 10 gets isometry 10 - 9 - 1 = 0.
    std::uint32_t address = handler::kRange8[i % 8];
    if (i == kExtendedLongSkip) address = handler::kLongSkip;
    if (i == kExtendedPatch) address = handler::kPatch;
    if (i > kExtendedPatch) address = handler::kRange8[i - kExtendedPatch - 1];
    wr32(kDecoderExtendedKindTable + 4 * i, address);
  }
  // The raw handler stands twice so that a three-bit override kind of 7 also finds an entry.
  const std::array<std::uint32_t, 8> overrides{
      handler::kOverrideRange4[0], handler::kOverrideRange4[1], handler::kOverrideRange4[2],
      handler::kOverrideRange4[3], handler::kOverrideCopy,      handler::kOverrideMotion,
      handler::kOverrideRaw,       handler::kOverrideRaw};
  for (std::uint32_t i = 0; i < overrides.size(); ++i)
    wr32(kDecoderOverrideKindTable + 4 * i, overrides[i]);
  for (std::uint32_t i = 0; i < kBytesPerPixel.size(); ++i)
    wr8(kBytesPerPixelTable + i, kBytesPerPixel[i]);
  // Rows are 8 words apart though only 7 formats exist, so the eighth word of a row is not
  // written. Flags 2 with format 3 is word 19, byte offset 76.
  for (std::uint32_t flags = 0; flags < kPixelRoutines.size(); ++flags)
    for (std::uint32_t format = 0; format < kPixelRoutines[flags].size(); ++format)
      wr32(kPixelRoutineTable + 4 * (8 * flags + format),
           guest_address_of(kPixelRoutines[flags][format]));
}

// Appends the low `count` bytes, lowest first, and drops higher bits: 0x1234 in 2 bytes becomes 34
// 12. The count may be at most 4, since a shift by 32 is undefined.
void MovieCodeStream::put(std::uint32_t value, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i)
    bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

MovieCodeStream& MovieCodeStream::range4(std::uint32_t isometry, std::uint32_t table,
                                         std::uint32_t domain) {
  // The isometry must be 0-3, the table 0-127 and the domain below 16384. A larger value spills
  // into the next field or is cut off. Isometry 2, table 5, domain 3 gives 0x000C2A, stored as 2A
  // 0C 00.
  put((kRangeKind + isometry) | table << 3 | domain << 10, 3);
  return *this;
}

MovieCodeStream& MovieCodeStream::short_skip(std::uint32_t blocks) {
  // The five upper bits hold the count less one, so 32 blocks give FC. A count of 0 would wrap and
  // come out as 32 too.
  put(kSkipKind | (blocks - 1) << 3, 1);
  return *this;
}

MovieCodeStream& MovieCodeStream::long_skip(std::uint32_t blocks) {
  const std::uint32_t code = kExtendedKind | kExtendedLongSkip << 3;
  // The second byte counts from 33: 100 blocks give 47 43. Above 288, bit 7 announces a 16-bit
  // count from 289, so 300 blocks give C7 0B 00. Fewer than 33 would wrap in the subtraction.
  if (blocks <= kLongSkipShortMost)
    put(code | (blocks - 33) << 8, 2);
  else
    put(code | 0x80 | (blocks - 289) << 8, 3);
  return *this;
}

MovieCodeStream& MovieCodeStream::skip(std::uint32_t blocks) {
  while (blocks > 0) {
    if (blocks <= kShortSkipMost) return short_skip(blocks);
    // Takes the longest skip while more than 32 blocks remain: 65825 becomes a long skip of 65824
    // and a short one of 1. A count of 0 writes nothing.
    const std::uint32_t taken = std::min(blocks, kLongSkipMost);
    long_skip(taken);
    blocks -= taken;
  }
  return *this;
}

MovieCodeStream& MovieCodeStream::motion(std::uint32_t vector, std::uint32_t blocks) {
  // Bit 3 tells the two forms apart, and the second byte holds the count less two: vector 3 over
  // 10 blocks gives 3D 08. The vector index must be 0-15, as a higher one would run into the
  // count.
  if (blocks == 1)
    put(kMotionKind | vector << 4, 1);
  else
    put(kMotionKind | 8 | vector << 4 | (blocks - 2) << 8, 2);
  return *this;
}

MovieCodeStream& MovieCodeStream::raw(const RawBlock& pixels) {
  put(kRawKind, 1);
  bytes_.insert(bytes_.end(), pixels.begin(), pixels.end());
  return *this;
}

MovieCodeStream& MovieCodeStream::range8(std::uint32_t isometry, std::uint32_t table,
                                         std::uint32_t domain) {
  // The isometry must stay within 0-7, because 8 and 9 in the same four bits select the long skip
  // and the patch. Bit 15 stays clear, so no override code follows.
  put(kExtendedKind | isometry << 3 | table << 8 | domain << 16, 4);
  return *this;
}

MovieCodeStream& MovieCodeStream::range8(std::uint32_t isometry, std::uint32_t table,
                                         std::uint32_t domain, const MovieOverride& code) {
  // Bit 15 announces the override code, which must come straight after these 4 bytes. The domain
  // has 14 bits, leaving the top two for the block's place in the group.
  put(kExtendedKind | isometry << 3 | table << 8 | 0x8000 | domain << 16 | code.place << 30, 4);
  switch (code.kind) {
    case MovieOverride::Kind::range4:
      put(code.isometry | code.table << 3 | code.domain << 10, 3);
      break;
    case MovieOverride::Kind::copy: put(kOverrideCopyKind, 1); break;
    // Five bits hold a byte offset and not a vector index, so 6 means the fourth vector and gives
    // 35.
    case MovieOverride::Kind::motion: put(kOverrideMotionKind | code.vector_byte << 3, 1); break;
    case MovieOverride::Kind::raw:
      put(kOverrideRawKind, 1);
      bytes_.insert(bytes_.end(), code.pixels.begin(), code.pixels.end());
      break;
  }
  return *this;
}

MovieCodeStream& MovieCodeStream::patch(std::uint32_t offset, std::array<std::uint8_t, 4> pixels) {
  // The offset has 16 bits, and the four pixels follow the 3 bytes of code. A patch covers no
  // block, so the stream's block position stays where it was.
  put(kExtendedKind | kExtendedPatch << 3 | offset << 8, 3);
  bytes_.insert(bytes_.end(), pixels.begin(), pixels.end());
  return *this;
}

MovieCodeStream& MovieCodeStream::bytes(std::span<const std::uint8_t> more) {
  bytes_.insert(bytes_.end(), more.begin(), more.end());
  return *this;
}

MovieBytes movie_frame(std::uint8_t flags, std::span<const std::int16_t> vectors,
                       const MovieBytes& codes) {
  MovieBytes frame{0,
                   0,
                   0,
                   0,
                   flags,
                   0,
                   static_cast<std::uint8_t>(vectors.size()),
                   static_cast<std::uint8_t>(vectors.size() >> 8)};
  // Vectors begin at byte 8, low byte first: -2 is stored as FE FF. The codes follow directly, at
  // byte 14 when there are 3 vectors.
  for (const std::int16_t vector : vectors) {
    frame.push_back(static_cast<std::uint8_t>(vector));
    frame.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(vector) >> 8));
  }
  frame.insert(frame.end(), codes.begin(), codes.end());
  return frame;
}

RandomMovieFrames::RandomMovieFrames(std::vector<std::uint32_t> addresses, bool colour,
                                     std::uint32_t seed)
    : addresses_(std::move(addresses)), colour_(colour), random_(seed) {}

// One generator feeds each draw, so adding or moving a draw changes the frames that come after it
// for the same seed.
MovieBytes RandomMovieFrames::next(bool key) {
  std::vector<std::int16_t> vectors;
  // Some frames keep the vectors of the frame before.
  if (std::uniform_int_distribution<int>(0, 3)(random_) != 0) {
    const std::size_t count = std::uniform_int_distribution<std::size_t>(1, 24)(random_);
    std::uniform_int_distribution<int> offset(-8 * 320 - 8, 8 * 320 + 8);
    for (std::size_t i = 0; i < count; ++i)
      vectors.push_back(static_cast<std::int16_t>(offset(random_)));
    // Only the first `count` entries are replaced; the rest keep older vectors, or zero at the
    // start. This must come before the planes are drawn, as `motion_fits` tests against this
    // table.
    std::copy(vectors.begin(), vectors.end(), vectors_.begin());
  }
  MovieCodeStream codes;
  draw_plane(codes, 0, picture::kLumaBlocks);
  if (colour_) draw_plane(codes, picture::kLumaBlocks, picture::kBlocks);
  std::uint8_t flags = key ? movie_frame_flags::kKeyFrame : 0;
  if (!key && std::uniform_int_distribution<int>(0, 2)(random_) == 0)
    flags |= movie_frame_flags::kDecodeWhenSkipping;
  return movie_frame(flags, vectors, codes.bytes());
}

std::uint32_t RandomMovieFrames::domain(std::uint32_t size, bool chroma) {
  // The last row and column leave room for the whole square: size 8 in luma gives rows 0-92 and
  // columns 0-152. The largest result, 14872, fits the 14-bit field.
  const std::uint32_t rows = (chroma ? 50 : 100) - size;
  const std::uint32_t row = std::uniform_int_distribution<std::uint32_t>(0, rows)(random_);
  const std::uint32_t column = std::uniform_int_distribution<std::uint32_t>(0, 160 - size)(random_);
  return 160 * row + column;
}

bool RandomMovieFrames::motion_fits(std::uint32_t block, std::int32_t vector, bool chroma) const {
  // The sum is taken in 64 bits so that a source before the plane shows as negative. Only the
  // plane's two ends are tested; a source may cross the edge of a row.
  const std::int64_t source = std::int64_t{addresses_[block]} + vector;
  const std::int64_t bytes = chroma ? picture::kChromaBytes : picture::kLumaBytes;
  return source >= 0 && source + 3 * picture::kPitch + 4 <= bytes;
}

// An aligned group outside the last block row of a chroma picture.
bool RandomMovieFrames::group_fits(std::uint32_t block, std::uint32_t end) const {
  if (block % 4 != 0 || block + 4 > end) return false;
  if (block < picture::kLumaBlocks) return true;
  const std::uint32_t in_picture = (block - picture::kLumaBlocks) % (picture::kChromaBlocks / 2);
  return in_picture < picture::kChromaBlocks / 2 - picture::kChromaBlockColumns;
}

// An odd offset joins the high byte of one vector to the low byte of the next: with 0x1234 and
// 0x5678, offset 1 gives 0x7812.
std::int16_t RandomMovieFrames::vector_at_byte(std::uint32_t offset) const {
  const auto byte = [this](std::uint32_t at) {
    const auto word = static_cast<std::uint16_t>(vectors_[at / 2]);
    return static_cast<std::uint8_t>(at % 2 == 0 ? word : word >> 8);
  };
  return static_cast<std::int16_t>(byte(offset) | byte(offset + 1) << 8);
}

void RandomMovieFrames::draw_plane(MovieCodeStream& codes, std::uint32_t first, std::uint32_t end) {
  const bool chroma = first >= picture::kLumaBlocks;
  const std::uint32_t plane_bytes = chroma ? picture::kChromaBytes : picture::kLumaBytes;
  std::uniform_int_distribution<std::uint32_t> byte(0, 255);
  std::uniform_int_distribution<std::uint32_t> table(0, 127);
  const auto raw_pixels = [&] {
    RawBlock pixels;
    for (auto& pixel : pixels) pixel = static_cast<std::uint8_t>(byte(random_));
    return pixels;
  };
  std::uint32_t block = first;
  while (block < end) {
    const std::uint32_t left = end - block;
    // Kinds 4-6 ask for a group and fall through to the 4 x 4 range of kinds 7-9 where none fits.
    const int kind = std::uniform_int_distribution<int>(0, 9)(random_);
    if (kind == 0) {
      const std::uint32_t blocks =
          std::min(left, std::uniform_int_distribution<std::uint32_t>(1, 300)(random_));
      codes.skip(blocks);
      block += blocks;
    } else if (kind == 1) {
      const std::uint32_t vector = std::uniform_int_distribution<std::uint32_t>(0, 15)(random_);
      std::uint32_t blocks = 0;
      const std::uint32_t wanted = std::min(
          {left, kMotionRunMost, std::uniform_int_distribution<std::uint32_t>(1, 20)(random_)});
      while (blocks < wanted && motion_fits(block + blocks, vectors_[vector], chroma)) ++blocks;
      // If even the first source leaves the plane, nothing is written and another kind is drawn
      // for the same block.
      if (blocks == 0) continue;
      codes.motion(vector, blocks);
      block += blocks;
    } else if (kind == 2) {
      codes.raw(raw_pixels());
      ++block;
    } else if (kind == 3) {
      // The largest offset puts the byte one pitch and one column further on at the plane's last
      // byte. The block does not advance.
      const std::uint32_t offset = std::uniform_int_distribution<std::uint32_t>(
          0, plane_bytes - picture::kPitch - 2)(random_);
      codes.patch(
          offset,
          {static_cast<std::uint8_t>(byte(random_)), static_cast<std::uint8_t>(byte(random_)),
           static_cast<std::uint8_t>(byte(random_)), static_cast<std::uint8_t>(byte(random_))});
    } else if (kind <= 6 && group_fits(block, end)) {
      const std::uint32_t isometry = std::uniform_int_distribution<std::uint32_t>(0, 7)(random_);
      const std::uint32_t t = table(random_);
      const std::uint32_t d = domain(8, chroma);
      if (kind != 6) {
        codes.range8(isometry, t, d);
      } else {
        MovieOverride code;
        code.place = std::uniform_int_distribution<std::uint32_t>(0, 3)(random_);
        code.kind =
            static_cast<MovieOverride::Kind>(std::uniform_int_distribution<int>(0, 3)(random_));
        code.isometry = std::uniform_int_distribution<std::uint32_t>(0, 3)(random_);
        code.table = table(random_);
        code.domain = domain(4, chroma);
        code.vector_byte = std::uniform_int_distribution<std::uint32_t>(0, 31)(random_);
        code.pixels = raw_pixels();
        // A motion source outside the plane turns the override into a plain copy, which needs no
        // operand. The other fields drawn are then ignored.
        if (code.kind == MovieOverride::Kind::motion &&
            !motion_fits(block + code.place, vector_at_byte(code.vector_byte), chroma))
          code.kind = MovieOverride::Kind::copy;
        codes.range8(isometry, t, d, code);
      }
      // The override acts within the group, so the step is 4 blocks with or without it.
      block += 4;
    } else {
      codes.range4(std::uniform_int_distribution<std::uint32_t>(0, 3)(random_), table(random_),
                   domain(4, chroma));
      ++block;
    }
  }
}
