// The records that the movie player, the stream control, the movie output
// and the frame decoder hand to one another, and the picture terms they
// share.
//
// A decoded frame is 320 x 200 pixels in two planes. The luma plane holds one
// byte per pixel, 320 to a row. The chroma plane (colour movies only) holds
// 32000 bytes: seen 320 to a row, each row is 160 U bytes then 160 V bytes,
// one row for two pixel rows; each U or V byte covers 2 x 2 pixels. Both
// planes are drawn in 4 x 4 blocks: 80 x 50 luma blocks and 2 x (40 x 25)
// chroma blocks. The block state map holds one byte per block: the luma
// blocks row by row (80 to a row), then the chroma rows 50 to 74 with U in
// columns 0 to 39 and V in columns 40 to 79.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

namespace movie_picture {
inline constexpr std::uint32_t kWidth = 320;
inline constexpr std::uint32_t kHeight = 200;
inline constexpr std::uint32_t kPitch = 320;
inline constexpr std::uint32_t kLumaBytes = kPitch * kHeight;
inline constexpr std::uint32_t kChromaBytes = kPitch * kHeight / 2;
inline constexpr std::uint32_t kBlockSize = 4;
inline constexpr std::uint32_t kMapPitch = 80;
inline constexpr std::uint32_t kLumaBlocks = 4000;
inline constexpr std::uint32_t kChromaBlocks = 2000;
inline constexpr std::uint32_t kBlocks = kLumaBlocks + kChromaBlocks;
// A chroma picture (U or V) in blocks.
inline constexpr std::uint32_t kChromaBlockRows = 25;
inline constexpr std::uint32_t kChromaBlockColumns = 40;
}  // namespace movie_picture

// The block state map, one byte per block.
inline constexpr std::uint32_t kBlockStateMap = 0x585140;

// `MovieVideoMode` (44 bytes): the picture description that the movie player
// writes before every movie.
class MovieVideoMode : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 44;
  using GuestRecord::GuestRecord;

  // 2 = VGA mode 13h; 4, 10, 12, 16, 18 = the VESA rows of the player's table.
  constexpr GuestField<std::uint16_t> mode_kind() const { return field<std::uint16_t>(0); }
  constexpr GuestField<std::int16_t> x() const { return field<std::int16_t>(2); }
  constexpr GuestField<std::int16_t> y() const { return field<std::int16_t>(4); }
  constexpr GuestField<std::uint16_t> screen_width() const { return field<std::uint16_t>(6); }
  constexpr GuestField<std::uint16_t> screen_height() const { return field<std::uint16_t>(8); }
  // Bit 0: half size.
  constexpr GuestField<std::uint16_t> decoder_flags() const { return field<std::uint16_t>(10); }
  constexpr GuestField<std::uint16_t> cleared_word() const { return field<std::uint16_t>(12); }
  // Handed to the SVGA chipset table when no bank routine is given.
  constexpr GuestField<std::uint16_t> chipset_kind() const { return field<std::uint16_t>(14); }
  constexpr GuestField<std::uint16_t> line_bytes() const { return field<std::uint16_t>(16); }
  // 8, 15, 16 or 24.
  constexpr GuestField<std::uint16_t> bits_per_pixel() const { return field<std::uint16_t>(18); }
  // Guest code address of the window routine; 0 = looked up by chipset kind.
  constexpr GuestField<std::uint32_t> bank_routine() const { return field<std::uint32_t>(20); }
  constexpr GuestField<std::uint16_t> fixed_colours() const { return field<std::uint16_t>(24); }
  // Guest pointer to the palette; 0 selects the default palette.
  constexpr GuestField<std::uint32_t> palette() const { return field<std::uint32_t>(28); }
  constexpr GuestField<std::uint16_t> sound_word_a() const { return field<std::uint16_t>(32); }
  constexpr GuestField<std::uint16_t> sound_word_b() const { return field<std::uint16_t>(34); }
  constexpr GuestField<std::uint16_t> sound_word_c() const { return field<std::uint16_t>(36); }
  constexpr GuestField<std::uint16_t> constant_two() const { return field<std::uint16_t>(38); }
  // Nonzero: play the movie's sound.
  constexpr GuestField<std::int16_t> sound_wanted() const { return field<std::int16_t>(40); }
  // 2 to 20 chunk buffers, else 4.
  constexpr GuestField<std::uint16_t> chunk_buffers() const { return field<std::uint16_t>(42); }
};

inline constexpr MovieVideoMode kMovieVideoModeRecord{0x58A600};

// `MovieDecodeHeader` (28 bytes): what the stream control hands to the
// movie output once per movie.
class MovieDecodeHeader : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 28;
  static constexpr std::uint16_t kHalfSize = 1;
  static constexpr std::uint16_t kGreyMovie = 2;
  using GuestRecord::GuestRecord;

  // 0 = grey movie (no palette).
  constexpr GuestField<std::uint8_t> colour() const { return field<std::uint8_t>(0); }
  constexpr GuestField<std::uint16_t> width() const { return field<std::uint16_t>(2); }
  constexpr GuestField<std::uint16_t> height() const { return field<std::uint16_t>(4); }
  // kHalfSize, kGreyMovie.
  constexpr GuestField<std::uint16_t> flags() const { return field<std::uint16_t>(6); }
  constexpr GuestField<std::uint16_t> screen_width() const { return field<std::uint16_t>(8); }
  constexpr GuestField<std::uint16_t> screen_height() const { return field<std::uint16_t>(10); }
  // 0 = 8-bit palettised; 1 = 15-bit, 3 = 16-bit, 5 = 24-bit pixels.
  constexpr GuestField<std::uint16_t> pixel_format() const { return field<std::uint16_t>(12); }
  constexpr GuestField<std::uint8_t> first_colour() const { return field<std::uint8_t>(14); }
  // The size of each of the two alternating palette ranges.
  constexpr GuestField<std::uint8_t> range_size() const { return field<std::uint8_t>(15); }
  constexpr GuestField<std::uint8_t> fixed_count() const { return field<std::uint8_t>(16); }
  // Guest pointer to the fixed colours' 6-bit RGB triples; unaligned.
  constexpr GuestField<std::uint32_t> palette() const { return field<std::uint32_t>(17); }
  // Nonzero: the second alternating range is loaded first.
  constexpr GuestField<std::uint8_t> second_range_first() const { return field<std::uint8_t>(21); }
  // 0 = screen width x bytes per pixel.
  constexpr GuestField<std::uint16_t> pitch() const { return field<std::uint16_t>(22); }
  // Guest code address of the bank-switch routine (bank number in al).
  constexpr GuestField<std::uint32_t> bank_routine() const { return field<std::uint32_t>(24); }
};

// `DescriptorEntry` (12 bytes): a buffer and the selector made for it.
class DescriptorEntry : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 12;
  // The type word of every movie buffer.
  static constexpr std::uint16_t kMovieBufferType = 0x4002;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint32_t> base() const { return field<std::uint32_t>(0); }
  constexpr GuestField<std::uint32_t> size() const { return field<std::uint32_t>(4); }
  constexpr GuestField<std::uint16_t> type() const { return field<std::uint16_t>(8); }
  constexpr GuestField<std::uint16_t> selector() const { return field<std::uint16_t>(10); }
};

// The movie output's descriptor table: six entries, used in order from 0 and
// released together.
inline constexpr std::uint32_t kMovieDescriptorTable = 0x6117B0;
inline constexpr std::uint32_t kMovieDescriptorEntries = 6;
inline constexpr DescriptorEntry movie_descriptor(std::uint32_t index) {
  return DescriptorEntry(kMovieDescriptorTable + DescriptorEntry::kBytes * index);
}

// `MovieOutput` (136 bytes): the state of the movie output for the open
// movie.
class MovieOutput : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 136;
  static constexpr std::uint32_t kBufferSlots = 16;
  // Bits of buffer_pair(): which luma/chroma pair is current, which
  // alternating palette range is in use.
  static constexpr std::uint8_t kSecondBufferPair = 1;
  static constexpr std::uint8_t kSecondRange = 2;
  using GuestRecord::GuestRecord;

  // The `MovieDecodeHeader` copy.
  constexpr GuestField<std::uint32_t> header() const { return field<std::uint32_t>(0); }
  // The current `MovieFrameRecord`.
  constexpr GuestField<std::uint32_t> frame() const { return field<std::uint32_t>(4); }
  // `DescriptorEntry`s of the planes; the decoder exchanges the output with
  // the reference.
  constexpr GuestField<std::uint32_t> luma_output() const { return field<std::uint32_t>(8); }
  constexpr GuestField<std::uint32_t> luma_reference() const { return field<std::uint32_t>(12); }
  constexpr GuestField<std::uint32_t> chroma_output() const { return field<std::uint32_t>(16); }
  constexpr GuestField<std::uint32_t> chroma_reference() const { return field<std::uint32_t>(20); }
  // `DescriptorEntry` of the 32768-byte brightness segment.
  constexpr GuestField<std::uint32_t> brightness() const { return field<std::uint32_t>(24); }
  // `DescriptorEntry` of the inverse colour map segment; 0 = none.
  constexpr GuestField<std::uint32_t> colour_map() const { return field<std::uint32_t>(28); }
  constexpr GuestField<std::uint32_t> address_table() const { return field<std::uint32_t>(32); }
  constexpr GuestField<std::uint32_t> map_index_table() const { return field<std::uint32_t>(36); }
  // Nonzero: the next screen output clears the block state map.
  constexpr GuestField<std::uint16_t> full_redraw() const { return field<std::uint16_t>(40); }
  constexpr GuestField<std::uint16_t> last_x() const { return field<std::uint16_t>(42); }
  constexpr GuestField<std::uint16_t> last_y() const { return field<std::uint16_t>(44); }
  // The decoder's copy value, 2 or 3.
  constexpr GuestField<std::uint8_t> copy_value() const { return field<std::uint8_t>(46); }
  // kSecondBufferPair, kSecondRange.
  constexpr GuestField<std::uint8_t> buffer_pair() const { return field<std::uint8_t>(47); }
  // Guest pointers of the allocated buffers, in allocation order.
  constexpr GuestField<std::uint32_t> buffer(std::uint32_t index) const {
    return field<std::uint32_t>(58 + 4 * index);
  }
  constexpr GuestField<std::uint16_t> buffer_count() const { return field<std::uint16_t>(122); }
  // Entries 0 .. n-1 of the descriptor table hold descriptors.
  constexpr GuestField<std::uint16_t> descriptor_count() const { return field<std::uint16_t>(124); }
  // First palette index of the alternating range to be loaded next, and of
  // the one in use.
  constexpr GuestField<std::uint16_t> next_range() const { return field<std::uint16_t>(126); }
  constexpr GuestField<std::uint16_t> range_in_use() const { return field<std::uint16_t>(128); }
  // Nonzero: a new palette waits in the pending-palette buffer.
  constexpr GuestField<std::uint16_t> palette_pending() const { return field<std::uint16_t>(130); }
  constexpr GuestField<std::uint32_t> pending_palette() const { return field<std::uint32_t>(132); }
};

// The guest pointer to the open movie's `MovieOutput`.
inline constexpr GuestField<std::uint32_t> kMovieOutputPointer{0x6117F8};

inline MovieOutput current_movie_output() { return MovieOutput(kMovieOutputPointer.get()); }

// `MovieFrameRecord` (16 bytes): what the stream control fills for every
// frame.
class MovieFrameRecord : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 16;
  using GuestRecord::GuestRecord;

  // Guest pointer to the frame's data.
  constexpr GuestField<std::uint32_t> data() const { return field<std::uint32_t>(0); }
  constexpr GuestField<std::uint16_t> skip_request() const { return field<std::uint16_t>(4); }
  // Nonzero: decode the frame but do not put it on the screen.
  constexpr GuestField<std::uint16_t> decode_only() const { return field<std::uint16_t>(6); }
  constexpr GuestField<std::uint16_t> x() const { return field<std::uint16_t>(8); }
  constexpr GuestField<std::uint16_t> y() const { return field<std::uint16_t>(10); }
  // Guest pointer to new colours for the alternating range, or 0.
  constexpr GuestField<std::uint32_t> new_colours() const { return field<std::uint32_t>(12); }
};

inline constexpr MovieFrameRecord kMovieFrameRecord{0x589758};

// The flags byte of a frame's data (at data + 4).
namespace movie_frame_flags {
inline constexpr std::uint32_t kOffset = 4;
inline constexpr std::uint8_t kKeyFrame = 1;
inline constexpr std::uint8_t kDecodeWhenSkipping = 4;
inline constexpr std::uint8_t kEmpty = 8;
}  // namespace movie_frame_flags

// The end of the chunk data that holds the current frame (the guest address
// one past its last byte), kept by the stream control beside the frame
// record: the decoder reads nothing of a frame at or beyond it.
extern std::uint32_t g_movie_frame_chunk_end;
