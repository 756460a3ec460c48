/*
 * Sets up and tears down the current movie output record and the guest memory that hangs off it.
 * movie_output_open allocates the record and a header copy, adds planes, segments and a palette,
 * then derives the geometry and the lookup tables. The record counts its buffers and descriptors
 * as they are made, so movie_output_release can undo a set-up that stopped halfway as well as a
 * complete one. The steps find the record through kMovieOutputPointer, which therefore has to be
 * set first.
 */
#include "game/movies/movie_output.h"

#include "game/binding/game_function.h"
#include "game/movies/colour_map.h"
#include "game/movies/decoder_tables.h"
#include "game/movies/frame_decoder.h"
#include "game/movies/movie_records.h"
#include "game/shell/memory.h"

namespace {

constexpr std::uint32_t kGreyLevels = 64;
constexpr std::uint32_t kCopyValueAfterSetUp = 2;
// One plane's blocks across; the screen output skips the rest of a map row.
constexpr std::uint32_t kMapRowBlocks = 80;
// The decoder's view of the picture in luma rows: two block rows of the
// map, and the chroma rows, each 320 bytes apart from the next.
constexpr std::uint32_t kLumaRowAdvanceBase = 1280;
constexpr std::uint32_t kChromaRowAdvanceBase = 640;
constexpr std::uint32_t kBankBytes = 0x10000;

// Allocates a buffer and enters it in the record's list; 0 when memory is
// short.
std::uint32_t allocate_listed(const MovieOutput& output, std::uint32_t size) {
  // The list entry is what gets the buffer freed later, so a failure after this point needs no
  // clean-up of its own. An 8-bit colour movie lists seven buffers but only six descriptors, as
  // its pending palette has none.
  const std::uint32_t buffer = game_call<GameFn::movie_buffer_alloc>(size);
  if (buffer == 0) return 0;
  const std::uint16_t count = output.buffer_count().get();
  output.buffer(count).set(buffer);
  output.buffer_count().set(static_cast<std::uint16_t>(count + 1));
  return buffer;
}

// Makes descriptor table entry `index` for `buffer` and its descriptor, and
// points `slot` of the record at the entry; false when the descriptor cannot
// be had.
bool describe(const MovieOutput& output, std::uint32_t index, std::uint32_t buffer,
              std::uint32_t size, GuestField<std::uint32_t> slot) {
  const DescriptorEntry entry = movie_descriptor(index);
  entry.base().set(buffer);
  entry.size().set(size);
  entry.type().set(DescriptorEntry::kMovieBufferType);
  slot.set(entry.address());
  // The count goes up only once the selectors are there, so the release never passes a failed
  // entry to free_selectors. This relies on callers taking the indices in order from 0.
  if (game_call<GameFn::alloc_selectors>(1u, entry.address()) == 0) return false;
  output.descriptor_count().set(static_cast<std::uint16_t>(output.descriptor_count().get() + 1));
  return true;
}

// A plane buffer filled with kPlaneFill, with its descriptor.
bool add_plane(const MovieOutput& output, std::uint32_t index, std::uint32_t size,
               GuestField<std::uint32_t> slot) {
  const std::uint32_t plane = allocate_listed(output, size);
  if (plane == 0) return false;
  game_call<GameFn::memset>(plane, std::uint32_t{kPlaneFill}, size);
  return describe(output, index, plane, size, slot);
}

// A buffer left as allocated, with its descriptor.
bool add_segment(const MovieOutput& output, std::uint32_t index, std::uint32_t size,
                 GuestField<std::uint32_t> slot) {
  const std::uint32_t segment = allocate_listed(output, size);
  return segment != 0 && describe(output, index, segment, size, slot);
}

// The palette of an 8-bit colour movie: the fixed colours in the DAC and
// the two alternating ranges placed after them.
bool set_up_palette(const MovieOutput& output, const MovieDecodeHeader& header) {
  const std::uint32_t range_size = header.range_size().get();
  const std::uint32_t pending = allocate_listed(output, 3 * range_size);
  if (pending == 0) return false;
  output.pending_palette().set(pending);
  const std::uint32_t first = header.first_colour().get();
  const std::uint32_t fixed_count = header.fixed_count().get();
  game_call<GameFn::init_colour_words>(header.palette().get(), fixed_count, range_size, first);
  game_call<GameFn::dac_upload>(header.palette().get(), first, fixed_count);
  // With first 16, fixed_count 16 and range_size 100, after_fixed is 32 and after_range 132. A
  // non-zero second_range_first puts 32 in use and leaves 132 as the next range; zero swaps the
  // two.
  const auto after_fixed = static_cast<std::uint16_t>(first + fixed_count);
  const auto after_range = static_cast<std::uint16_t>(after_fixed + range_size);
  const bool second_first = header.second_range_first().get() != 0;
  output.range_in_use().set(second_first ? after_fixed : after_range);
  output.next_range().set(second_first ? after_range : after_fixed);
  output.buffer_pair().set(second_first ? MovieOutput::kSecondRange : 0);
  return true;
}

// Everything after the record and its header copy; false on a failed
// allocation or descriptor.
bool set_up_buffers(const MovieOutput& output, const MovieDecodeHeader& header) {
  using movie_picture::kChromaBytes;
  using movie_picture::kLumaBytes;
  if (!add_plane(output, 0, kLumaBytes, output.luma_output()) ||
      !add_plane(output, 1, kLumaBytes, output.luma_reference()))
    return false;
  output.palette_pending().set(0);
  output.colour_map().set(0);
  // The brightness segment takes the first index after the descriptors already made: 2 for a grey
  // movie, 4 for colour with a pixel format other than 0, and 5 when the colour map holds entry 4.
  std::uint32_t brightness_index = 2;
  if ((header.flags().get() & MovieDecodeHeader::kGreyMovie) != 0) {
    if (header.pixel_format().get() == 0)
      game_call<GameFn::load_grey_ramp>(std::uint32_t{header.first_colour().get()});
  } else {
    if (!add_plane(output, 2, kChromaBytes, output.chroma_output()) ||
        !add_plane(output, 3, kChromaBytes, output.chroma_reference()))
      return false;
    brightness_index = 4;
    if (header.pixel_format().get() == 0) {
      if (!add_segment(output, 4, kColourMapSegmentBytes, output.colour_map()) ||
          !set_up_palette(output, header))
        return false;
      brightness_index = 5;
    }
  }
  return add_segment(output, brightness_index, kBrightnessSegmentBytes, output.brightness());
}

// A 16-bit subtraction in the low half of a 32-bit value.
std::uint32_t low_half_minus(std::uint32_t value, std::uint32_t subtrahend) {
  // The borrow stops at bit 16: 0x00010000 less 1 gives 0x0001FFFF.
  return (value & 0xFFFF0000u) | ((value - subtrahend) & 0xFFFFu);
}

}  // namespace

std::int32_t movie_output_open(std::uint32_t header_address) {
  const MovieDecodeHeader given(header_address);
  if (given.colour().get() == 0 && (given.flags().get() & MovieDecodeHeader::kGreyMovie) == 0)
    return kMovieOutputNoColours;
  const std::uint32_t record = game_call<GameFn::movie_buffer_alloc>(MovieOutput::kBytes);
  if (record == 0) return kMovieOutputNoMemory;
  // Published this early because movie_output_release and set_output_geometry reach the record
  // through current_movie_output, not through an argument.
  kMovieOutputPointer.set(record);
  const MovieOutput output(record);
  const std::uint32_t copy = game_call<GameFn::movie_buffer_alloc>(MovieDecodeHeader::kBytes);
  if (copy == 0) {
    // The counts are still unset here, so movie_output_release cannot do this; the record is the
    // only thing to give back.
    game_call<GameFn::movie_buffer_free>(record);
    return kMovieOutputNoMemory;
  }
  output.header().set(copy);
  game_call<GameFn::memcpy>(copy, header_address, MovieDecodeHeader::kBytes);
  // Both counts must be zero before set_up_buffers, which appends at them, and before a release
  // after a partial set-up.
  output.buffer_count().set(0);
  output.descriptor_count().set(0);
  if (!set_up_buffers(output, MovieDecodeHeader(copy))) {
    game_call<GameFn::movie_output_release>();
    return kMovieOutputNoMemory;
  }
  output.full_redraw().set(0);
  output.last_x().set(0xFFFF);
  output.last_y().set(0xFFFF);
  // Must run before build_block_tables, whose two table addresses it stores in the record.
  game_call<GameFn::set_output_geometry>();
  game_call<GameFn::clear_block_state_map>();
  game_call<GameFn::build_block_tables>(output.address_table().get(),
                                        output.map_index_table().get());
  game_call<GameFn::build_displacement_table>();
  game_call<GameFn::build_brightness_tables>();
  return 0;
}

std::uint32_t movie_output_close() {
  game_call<GameFn::movie_output_release>();
  return 0;
}

void movie_output_release() {
  const MovieOutput output = current_movie_output();
  // Frees from the last buffer to the first; an empty list makes no pass. The record itself goes
  // last, since the list, the counts and the header's address are all read out of it.
  for (std::uint32_t i = output.buffer_count().get(); i-- > 0;)
    game_call<GameFn::movie_buffer_free>(output.buffer(i).get());
  const std::uint32_t descriptors = output.descriptor_count().get();
  if (descriptors > 0) game_call<GameFn::free_selectors>(descriptors, kMovieDescriptorTable);
  game_call<GameFn::movie_buffer_free>(output.header().get());
  game_call<GameFn::movie_buffer_free>(output.address());
}

std::int32_t load_movie_grey_ramp(std::uint32_t first) {
  const std::uint32_t ramp = game_call<GameFn::movie_buffer_alloc>(3 * kGreyLevels);
  if (ramp == 0) return kMovieOutputNoMemory;
  // Three equal components make a grey: level 10 becomes the bytes 10, 10, 10 at offset 30. Level
  // 63 is the top of the VGA DAC's six-bit range.
  for (std::uint32_t level = 0; level < kGreyLevels; ++level)
    for (std::uint32_t component = 0; component < 3; ++component)
      wr8(ramp + 3 * level + component, static_cast<std::uint8_t>(level));
  game_call<GameFn::dac_upload>(ramp, first & 0xFF, kGreyLevels);
  game_call<GameFn::movie_buffer_free>(ramp);
  return 0;
}

void set_output_geometry() {
  namespace geometry = output_geometry;
  namespace decoder = frame_decoder_globals;
  const MovieOutput output = current_movie_output();
  const MovieDecodeHeader header(output.header().get());
  const std::uint32_t flags = header.flags().get();
  const std::uint32_t format = header.pixel_format().get();
  const bool half = (flags & MovieDecodeHeader::kHalfSize) != 0;
  const std::uint32_t rows_per_block = half ? 2 : 4;

  std::uint32_t pitch = header.pitch().get();
  const std::uint32_t bytes_per_pixel = rd8(kBytesPerPixelTable + format);
  // A pitch of 0 stands for rows without a gap: 640 pixels at 2 bytes give 1280. The result is
  // kept in the header copy, not in the caller's header.
  if (pitch == 0) {
    pitch = header.screen_width().get() * bytes_per_pixel;
    header.pitch().set(static_cast<std::uint16_t>(pitch));
  }
  wr32(geometry::kPitch, pitch);
  wr32(geometry::kBytesPerPixel, bytes_per_pixel);
  // The flags sit above a three-bit format and the whole is scaled by 4: flags 1 and format 2 give
  // (8 + 2) * 4 = 40.
  wr32(geometry::kPixelRoutine, (((flags << 3) | format) << 2) & 0xFFFF);
  wr32(geometry::kFirstColourBytes, header.first_colour().get() * 0x01010101u);
  wr32(geometry::kBankRoutine, header.bank_routine().get());
  wr32(geometry::kBlockBytesAcross, rows_per_block * bytes_per_pixel);
  // Widened first so that the product cannot wrap at 32 bits. 320 by 200 at one byte is 64000,
  // below 65536 and not banked; 640 by 480 is 307200 and banked.
  const std::uint64_t screen_bytes =
      std::uint64_t{header.screen_width().get()} * header.screen_height().get() * bytes_per_pixel;
  wr16(geometry::kBanked, screen_bytes >= kBankBytes ? 1 : 0);
  const std::uint32_t width = header.width().get();
  const auto blocks_per_row = static_cast<std::uint8_t>(width / 4);
  wr8(geometry::kBlocksPerRow, blocks_per_row);
  // A movie 160 pixels wide has 40 blocks across and skips the other 40 of a map row.
  wr16(geometry::kBlockRowSkip,
       static_cast<std::uint16_t>((kMapRowBlocks - blocks_per_row) & 0xFF));
  wr16(geometry::kRowsPerBlock, static_cast<std::uint16_t>(rows_per_block));
  // For 320 pixels at 2 bytes and a pitch of 1280, full size gives 640 bytes a row, 5120 a block
  // row, a line skip of 640 and a block row skip of 4480. Half size gives 320 and 2560, as width
  // and rows are both halved.
  const std::uint32_t row_bytes = (width * bytes_per_pixel) >> (half ? 1 : 0);
  wr16(geometry::kMovieRowBytes, static_cast<std::uint16_t>(row_bytes));
  const std::uint32_t block_row_bytes = rows_per_block * pitch;
  wr32(geometry::kBlockRowBytes, block_row_bytes);
  wr32(geometry::kLineSkip, low_half_minus(pitch, row_bytes));
  wr32(geometry::kScreenRowSkip, low_half_minus(block_row_bytes, row_bytes));
  wr32(geometry::kStagingBlockRowBytes, (row_bytes * rows_per_block) & 0xFFFF);
  wr32(geometry::kLumaRowAdvance, (kLumaRowAdvanceBase - width) & 0xFFFF);
  wr32(geometry::kChromaRowAdvance, (kChromaRowAdvanceBase - width / 2) & 0xFFFF);

  wr8(decoder::kLumaMapPitch, movie_picture::kMapPitch);
  wr8(decoder::kChromaBlockColumns, movie_picture::kChromaBlockColumns);
  wr16(decoder::kFirstChromaBlock, movie_picture::kLumaBlocks);
  if ((flags & MovieDecodeHeader::kGreyMovie) != 0) {
    wr16(decoder::kPlaneCount, 1);
  } else {
    wr16(decoder::kPlaneCount, 2);
    wr8(decoder::kChromaBlockRows, movie_picture::kChromaBlockRows);
  }
  output.address_table().set(kBlockAddressTable);
  output.map_index_table().set(kBlockMapIndexTable);
  output.copy_value().set(kCopyValueAfterSetUp);
  // Clears this one bit only; kSecondRange, which set_up_palette may have stored in the same
  // field, has to survive.
  output.buffer_pair().set(output.buffer_pair().get() & ~MovieOutput::kSecondBufferPair);
}

std::uint32_t movie_buffer_alloc(std::uint32_t size) {
  // Four extra bytes in front hold the size, because movie_buffer_free gets only the address and
  // needs the size to unlock the region. The caller's address starts after them, and only that
  // part is locked.
  const std::uint32_t block =
      game_call<GameFn::mem_alloc>(size + 4, kNoAllocationKind, kNoSourceFile, kNoSourceLine);
  if (block == 0) return 0;
  wr32(block, size);
  game_call<GameFn::lock_data_region>(block + 4, size);
  return block + 4;
}

void movie_buffer_free(std::uint32_t block) {
  // Takes only addresses from movie_buffer_alloc, as the size and the true start of the allocation
  // lie 4 bytes lower. The size must be read before mem_free.
  game_call<GameFn::unlock_data_region>(block, rd32(block - 4));
  game_call<GameFn::mem_free>(block - 4, kNoSourceFile, kNoSourceLine);
}

void clear_block_state_map() {
  // Works down from the end and steps before each write, so the last write lands on kBlockStateMap
  // itself. kBlocks has to be a multiple of 4, or that write would begin below the map.
  for (std::uint32_t word = kBlockStateMap + movie_picture::kBlocks; word > kBlockStateMap;)
    wr32(word -= 4, 0);
}
