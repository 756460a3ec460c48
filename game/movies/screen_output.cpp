// The screen output trusts nothing it reads about the frame's place: a
// position past the screen, a pitch below the movie's row length or a
// movie larger than its planes may make the split table wrong, and then a
// block or a copy that would leave its target (the VGA window, or the
// doubled output's frame buffer when the bank routine moved the output
// there) or a block that would leave the staging buffer is not drawn. The
// split table keeps to its seven entries; rows beyond them are not drawn.
#include "game/movies/screen_output.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/binding/kept_registers.h"
#include "game/movies/doubled_output.h"
#include "game/movies/frame_decoder.h"
#include "game/movies/movie_output.h"
#include "game/movies/movie_records.h"
#include "game/movies/pixel_routines.h"
#include "game/movies/window_copy.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"

namespace {

namespace geometry = output_geometry;
namespace screen_globals = screen_output_globals;

constexpr std::uint32_t kKeyFramePasses = 16;
constexpr std::uint16_t kCopyValueNext = 2;
constexpr std::uint16_t kCopyValueNextWhenSkipping = 3;

// The base of the buffer that a decoder's `DescriptorEntry` names; 0 for no
// entry (the chroma of a grey movie).
std::uint32_t plane_base(std::uint32_t entry_pointer) {
  const std::uint32_t entry = rd32(entry_pointer);
  return entry == 0 ? 0 : DescriptorEntry(entry).base().get();
}

// Loads the new colours into the range to be loaded next and makes it the
// one in use; every block is drawn again at the next output.
void apply_movie_palette(const MovieOutput& output, std::uint32_t colours, std::uint32_t range_size) {
  const std::uint32_t next = output.next_range().get();
  game_call<GameFn::build_inverse_colour_map>(colours, next);
  game_call<GameFn::dac_upload>(colours, next, range_size);
  output.next_range().set(output.range_in_use().get());
  output.range_in_use().set(static_cast<std::uint16_t>(next));
  output.buffer_pair().set(output.buffer_pair().get() ^ MovieOutput::kSecondRange);
  game_call<GameFn::clear_block_state_map>();
  output.full_redraw().set(1);
  output.palette_pending().set(0);
}

// One frame's drawing: the geometry read once, the pixel routine resolved
// to its registry entry once, the positions in esi, ebp and edi.
class ScreenFrameDrawing {
 public:
  explicit ScreenFrameDrawing(GuestCpuState& cpu)
      : cpu_(cpu),
        pitch_(rd32(geometry::kPitch)),
        row_bytes_(rd16(geometry::kMovieRowBytes)),
        block_rows_(rd16(geometry::kRowsPerBlock)),
        across_(rd32(geometry::kBlockBytesAcross)),
        blocks_per_row_(rd8(geometry::kBlocksPerRow)),
        bank_routine_(rd32(geometry::kBankRoutine)),
        banked_(rd16(geometry::kBanked) != 0),
        pixel_routine_(resolve_pixel_routine()) {}

  void run() {
    if (banked_) {
      select_bank();
      if (!inside(kMovieWindowRange, cpu_.edi)) target_ = doubled_frame_buffer();
    }
    std::uint32_t block = 0;
    const std::uint32_t banks = std::min<std::uint32_t>(rd16(screen_globals::kBankCount), kBankSplitCapacity);
    for (std::uint32_t bank = 0; bank < banks; ++bank) {
      const BankSplitEntry entry = bank_split_entry(static_cast<std::int32_t>(bank));
      for (std::uint32_t row = entry.block_rows().get(); row > 0; --row) {
        draw_row(block, true, target_, pitch_);
        end_row(block, rd32(geometry::kScreenRowSkip));
      }
      if (entry.split_rows().get() != 0 || entry.head_bytes().get() != 0)
        stage_split_row(block, entry.split_rows().get(), entry.head_bytes().get());
      wr16(screen_globals::kBanksLeft, static_cast<std::uint16_t>(banks - bank - 1));
      if (bank + 1 == banks) break;
      wr8(screen_globals::kBankNumber, static_cast<std::uint8_t>(rd8(screen_globals::kBankNumber) + 1));
      if (banked_) select_bank();
      cpu_.edi -= kMovieWindowBytes;
      copy_tail(entry.tail_bytes().get(), entry.tail_rows().get());
    }
  }

 private:
  static GameFn resolve_pixel_routine() {
    const std::uint32_t routine = rd32(kPixelRoutineTable + (rd32(geometry::kPixelRoutine) & 0xFFFF));
    const GuestMapEntry* bound = rt_find_host_function(routine);
    if (bound == nullptr) rt_fatal("movie output: no pixel routine at %08x", routine);
    return bound->function;
  }

  static bool inside(MovieOutputRange range, std::uint32_t at) { return at - range.first < range.size; }

  // The frame buffer of the doubled output, up to its staging row.
  static MovieOutputRange doubled_frame_buffer() {
    const std::uint32_t first = rd32(doubled_output::kFrameBuffer);
    const std::uint32_t staging_row = rd32(doubled_output::kStagingRow);
    return {first, staging_row >= first ? staging_row - first : 0};
  }

  void select_bank() {
    set_low_byte(cpu_.eax, rd8(screen_globals::kBankNumber));
    game_call_address(bank_routine_);
  }

  // The bytes from a block's first output position to past its last pixel.
  std::uint32_t block_extent(std::uint32_t pitch) const {
    return (block_rows_ - 1) * pitch + across_;
  }

  // One row of blocks into `range` with rows `pitch` apart; with
  // `skip_unchanged`, blocks whose state says unchanged are passed by.
  void draw_row(std::uint32_t& block, bool skip_unchanged, MovieOutputRange range, std::uint32_t pitch) {
    const std::uint32_t extent = block_extent(pitch);
    const std::uint32_t last_start = range.size >= extent ? range.size - extent : 0;
    const bool any_fits = range.size >= extent;
    for (std::uint32_t n = blocks_per_row_; n > 0; --n) {
      const bool fits = any_fits && cpu_.edi - range.first <= last_start;
      if (fits && !(skip_unchanged && rd8(kBlockStateMap + block) == kBlockUnchanged))
        game_call_entry(pixel_routine_);
      cpu_.esi += 4;
      cpu_.edi += across_;
      cpu_.ebp += 2;
      ++block;
    }
  }

  void end_row(std::uint32_t& block, std::uint32_t output_skip) {
    cpu_.esi += rd32(geometry::kLumaRowAdvance);
    cpu_.ebp += rd32(geometry::kChromaRowAdvance);
    cpu_.edi += output_skip;
    block += rd16(geometry::kBlockRowSkip);
  }

  // Copies `bytes` from the staging read position to the output position
  // and advances both; the part outside the target is not written.
  void copy_out(std::uint32_t bytes) {
    const std::uint32_t source = rd32(screen_globals::kStagingRead);
    copy_into_range(target_, cpu_.edi, guest_ptr(source), bytes);
    wr32(screen_globals::kStagingRead, source + bytes);
    cpu_.edi += bytes;
  }

  void copy_rows(std::uint32_t rows) {
    for (; rows > 0; --rows) {
      copy_out(row_bytes_);
      cpu_.edi += pitch_ - row_bytes_;
    }
  }

  // The block row cut by the bank end: drawn whole into the staging buffer
  // at the movie's row length, its rows that fit and the head of the cut row
  // copied to the target.
  void stage_split_row(std::uint32_t& block, std::uint32_t whole_rows, std::uint32_t head_bytes) {
    const std::uint32_t target_output = cpu_.edi;
    const std::uint32_t block_row_bytes = rd32(geometry::kBlockRowBytes);
    wr32(geometry::kPitch, row_bytes_);
    wr32(geometry::kBlockRowBytes, rd32(geometry::kStagingBlockRowBytes));
    cpu_.edi = screen_globals::kStaging;
    draw_row(block, false, {screen_globals::kStaging, screen_globals::kStagingBytes}, row_bytes_);
    wr32(geometry::kPitch, pitch_);
    wr32(geometry::kBlockRowBytes, block_row_bytes);
    cpu_.edi = target_output;
    end_row(block, 0);
    wr32(screen_globals::kStagingRead, screen_globals::kStaging);
    copy_rows(whole_rows);
    copy_out(head_bytes);
  }

  // The rest of the split block row at the start of the next bank.
  void copy_tail(std::uint32_t tail_bytes, std::uint32_t tail_rows) {
    copy_out(tail_bytes);
    if (tail_bytes != 0) cpu_.edi += pitch_ - row_bytes_;
    copy_rows(tail_rows);
  }

  GuestCpuState& cpu_;
  const std::uint32_t pitch_;
  const std::uint32_t row_bytes_;
  const std::uint32_t block_rows_;
  const std::uint32_t across_;
  const std::uint32_t blocks_per_row_;
  const std::uint32_t bank_routine_;
  const bool banked_;
  const GameFn pixel_routine_;
  MovieOutputRange target_ = kMovieWindowRange;
};

}  // namespace

std::uint32_t movie_output_frame(std::uint32_t record_address, std::uint32_t range_out) {
  const KeptRegisters kept;
  const MovieOutput output = current_movie_output();
  const MovieFrameRecord record(record_address);
  output.frame().set(record_address);
  const std::uint8_t flags = rd8(record.data().get() + movie_frame_flags::kOffset);
  if ((flags & movie_frame_flags::kEmpty) != 0) {
    output.copy_value().set(kCopyValueNext);
    record.skip_request().set(0);
    return 0;
  }
  const MovieDecodeHeader header(output.header().get());
  const std::uint32_t range_size = header.range_size().get();
  const std::uint32_t colours = record.new_colours().get();
  if (colours != 0 && header.pixel_format().get() == 0) {
    if (record.decode_only().get() != 0) {
      game_call<GameFn::memcpy>(output.pending_palette().get(), colours, 3 * range_size);
      output.palette_pending().set(1);
    } else {
      apply_movie_palette(output, colours, range_size);
    }
  } else if ((flags & movie_frame_flags::kDecodeWhenSkipping) == 0 &&
             record.skip_request().get() != 0) {
    record.skip_request().set(0);
    output.copy_value().set(kCopyValueNext);
    return 0;
  }
  if (output.palette_pending().get() != 0 && record.decode_only().get() == 0)
    apply_movie_palette(output, output.pending_palette().get(), range_size);

  const std::uint32_t passes = (flags & movie_frame_flags::kKeyFrame) != 0 ? kKeyFramePasses : 1;
  for (std::uint32_t pass = 0; pass < passes; ++pass) {
    g_cpu.eax = output.address();
    g_cpu.ebx = pass;
    game_call<GameFn::movie_decode_frame>();
  }
  wr32(range_out, output.buffer_pair().get());
  if (record.decode_only().get() != 0)
    output.full_redraw().set(1);
  else
    game_call<GameFn::output_frame_to_screen>();
  output.copy_value().set((flags & movie_frame_flags::kDecodeWhenSkipping) != 0
                              ? kCopyValueNextWhenSkipping
                              : kCopyValueNext);
  return 0;
}

std::uint32_t output_frame_to_screen() {
  const KeptRegisters kept;
  const std::uint16_t fs = g_cpu.fs;
  rt_load_segment(SegmentRegister::es, g_cpu.ds);
  const MovieOutput output = current_movie_output();
  if (output.colour_map().get() != 0)
    rt_load_segment(SegmentRegister::fs, DescriptorEntry(output.colour_map().get()).selector().get());

  const MovieFrameRecord record(output.frame().get());
  const std::uint16_t x = record.x().get();
  const std::uint16_t y = record.y().get();
  const bool moved = x != output.last_x().get() || y != output.last_y().get();
  if (moved || output.full_redraw().get() != 0) {
    if (moved) {
      output.last_y().set(y);
      output.last_x().set(x);
      wr32(screen_output_globals::kScreenOffset,
           y * rd32(output_geometry::kPitch) + x * rd32(output_geometry::kBytesPerPixel));
      g_cpu.edi = output.address();
      game_call<GameFn::compute_bank_splits>();
    }
    game_call<GameFn::clear_block_state_map>();
    output.full_redraw().set(0);
  }
  const std::uint32_t offset = rd32(screen_output_globals::kScreenOffset);
  wr8(screen_output_globals::kBankNumber, static_cast<std::uint8_t>(offset / kMovieWindowBytes));
  g_cpu.esi = plane_base(frame_decoder_globals::kLumaOutputEntry);
  g_cpu.ebp = plane_base(frame_decoder_globals::kChromaOutputEntry);
  g_cpu.edi = kMovieWindow + (offset & 0xFFFF);
  game_call<GameFn::draw_frame_blocks>();
  rt_load_segment(SegmentRegister::fs, fs);
  return 0;
}

void compute_bank_splits(GuestCpuState& cpu) {
  const KeptRegisters kept;
  const MovieOutput output(cpu.edi);
  const MovieDecodeHeader header(output.header().get());
  const std::uint32_t pitch = rd32(output_geometry::kPitch);
  const std::uint32_t row_bytes = rd16(output_geometry::kMovieRowBytes);
  const std::uint32_t block_rows = rd16(output_geometry::kRowsPerBlock);
  const bool half = (header.flags().get() & MovieDecodeHeader::kHalfSize) != 0;
  // A screen without rows or a movie without block rows has nothing to place.
  if (pitch == 0 || block_rows == 0) {
    wr16(screen_output_globals::kBankCount, 0);
    return;
  }
  const BankSplitEntry before = bank_split_entry(-1);
  before.next_row_start().set(static_cast<std::uint16_t>(rd32(screen_output_globals::kScreenOffset)));
  before.tail_bytes().set(0);
  before.tail_rows().set(0);
  std::uint32_t start = before.next_row_start().get();
  std::uint32_t rows_left = (header.height().get() >> (half ? 1 : 0)) / block_rows;
  std::uint32_t banks = 1;
  for (;; ++banks) {
    const BankSplitEntry entry = bank_split_entry(static_cast<std::int32_t>(banks - 1));
    const std::uint32_t room = kMovieWindowBytes - start;
    const std::uint32_t left_over = room % pitch;
    const bool last_row_fits =
        static_cast<std::int16_t>(left_over) >= static_cast<std::int16_t>(row_bytes);
    const std::uint32_t rows = room / pitch + (last_row_fits ? 1 : 0);
    const std::uint32_t whole = rows / block_rows;
    const std::uint32_t split = rows % block_rows;
    if (whole >= rows_left) {
      entry.block_rows().set(static_cast<std::uint16_t>(rows_left));
      entry.split_rows().set(0);
      entry.head_bytes().set(0);
      break;
    }
    rows_left -= whole;
    entry.block_rows().set(static_cast<std::uint16_t>(whole));
    entry.split_rows().set(static_cast<std::uint16_t>(split));
    const std::uint32_t head = last_row_fits ? 0 : left_over;
    const std::uint32_t next_row = last_row_fits ? pitch - left_over : 0;
    std::uint32_t tail = 0;
    std::uint32_t tail_rows = 0;
    if (head != 0) {
      tail = row_bytes - head;
      tail_rows = block_rows - (split + 1);
    } else if (split != 0) {
      tail_rows = block_rows - split;
    }
    entry.head_bytes().set(static_cast<std::uint16_t>(head));
    entry.next_row_start().set(static_cast<std::uint16_t>(next_row));
    entry.tail_bytes().set(static_cast<std::uint16_t>(tail));
    entry.tail_rows().set(static_cast<std::uint16_t>(tail_rows));
    wr16(screen_output_globals::kWindowLeft, static_cast<std::uint16_t>(left_over));
    const std::uint32_t placed = (tail_rows * pitch + tail) & 0xFFFF;
    start = (tail_rows * pitch + tail + next_row + (tail != 0 ? pitch - row_bytes : 0)) & 0xFFFF;
    if (placed != 0) --rows_left;
    if (banks == kBankSplitCapacity) break;
  }
  wr16(screen_output_globals::kBankCount, static_cast<std::uint16_t>(banks));
  wr16(screen_output_globals::kBlockRowsLeft, static_cast<std::uint16_t>(rows_left));
}

void draw_frame_blocks(GuestCpuState& cpu) {
  const KeptRegisters kept;
  ScreenFrameDrawing(cpu).run();
}
