#include "game/screen/scaled_blit.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "game/binding/game_function.h"
#include "game/binding/kept_registers.h"
#include "game/screen/bitmap.h"
#include "game/screen/blit_state.h"
#include "game/screen/frame_area.h"
#include "game/screen/guest_runs.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The divisor that makes the 8.8 scale a factor.
constexpr std::uint32_t kScaleOne = 256;
// A scaled size that the draw refuses.
constexpr std::uint32_t kRefusedScaledSize = 0x7FFF;

std::uint32_t keep_high_word(std::uint32_t value, std::uint32_t low) {
  return (value & 0xFFFF0000u) | (low & 0xFFFFu);
}

// The error-term walk from destination positions to source positions: per
// position the error drops by the source size S; when it is no longer above
// 0, the position moves on by `step` and the error rises by the scaled size D
// as often as it takes to be 0 or more again. Sizes are 16-bit values; the
// position is 16 bits wide.
class StepWalk {
 public:
  StepWalk(std::uint32_t start, std::uint32_t scaled, std::uint32_t source, std::uint32_t step)
      : position_(start & 0xFFFF),
        scaled_(static_cast<std::int16_t>(scaled)),
        source_(static_cast<std::int16_t>(source)),
        step_(step & 0xFFFF),
        error_(scaled_) {}

  std::uint32_t position() const { return position_; }
  std::int64_t error() const { return error_; }

  void advance() {
    error_ -= source_;
    // A walk whose scaled size is not positive never moves on.
    if (error_ > 0 || scaled_ <= 0) return;
    do {
      position_ = (position_ + step_) & 0xFFFF;
      error_ += scaled_;
    } while (error_ < 0);
  }

 private:
  std::uint32_t position_;
  std::int64_t scaled_;
  std::int64_t source_;
  std::uint32_t step_;
  std::int64_t error_;
};

// The visible columns of a source row, picked through the column step table
// into a line that serves every row that repeats the source row. Where each
// visible column takes the source column of the one before or the next (a
// widening draw), a source pixel is stored once for its whole run of columns.
class ScaledColumns {
 public:
  // A line, with room for the last run's word store.
  static constexpr std::size_t kLineBytes = BlitWork::kColumnSteps + sizeof(std::uint64_t);

  ScaledColumns(std::uint32_t entries, std::size_t columns) : columns_(columns) {
    guest_copy_out(sources_.data(), entries, 2 * columns);
    widening_ = find_runs();
  }

  bool widening() const { return widening_; }

  void widen(const std::uint8_t* source, std::uint8_t* line) const {
    const std::uint8_t* from = source + sources_[0];
    std::size_t run = 0;
    for (; run + 4 <= runs_; run += 4) {
      repeat(line + run_starts_[run], from[run]);
      repeat(line + run_starts_[run + 1], from[run + 1]);
      repeat(line + run_starts_[run + 2], from[run + 2]);
      repeat(line + run_starts_[run + 3], from[run + 3]);
    }
    for (; run < runs_; ++run) repeat(line + run_starts_[run], from[run]);
  }

  // Picks each visible column's source pixel into the line, sixteen at a
  // time in one store, as the copy to the frame reads them back.
  void pick(const std::uint8_t* source, std::uint8_t* line) const {
    std::size_t column = 0;
    for (; column + sizeof(WordPair) <= columns_; column += sizeof(WordPair)) {
      const WordPair chunk = {eight_pixels(source, column), eight_pixels(source, column + 8)};
      std::memcpy(line + column, &chunk, sizeof chunk);
    }
    for (; column < columns_; ++column) line[column] = source[sources_[column]];
  }

 private:
  using WordPair = std::uint64_t __attribute__((vector_size(16)));

  // The source pixels of eight visible columns from `column` on, the first
  // in the low byte.
  std::uint64_t eight_pixels(const std::uint8_t* source, std::size_t column) const {
    const std::uint16_t* from = sources_.data() + column;
    const auto pixel = [source, from](std::size_t k) -> std::uint64_t {
      return std::uint64_t{source[from[k]]} << (8 * k);
    };
    return (pixel(0) | pixel(1)) | (pixel(2) | pixel(3)) |
           ((pixel(4) | pixel(5)) | (pixel(6) | pixel(7)));
  }

  // Stores the pixel over a run of up to eight columns (and whatever follows
  // it, which the next run overwrites).
  static void repeat(std::uint8_t* run, std::uint8_t pixel) {
    const std::uint64_t repeated = 0x0101010101010101u * pixel;
    std::memcpy(run, &repeated, sizeof repeated);
  }

  // The first column of each run of columns that take one source column,
  // when every run takes the next source column and none is longer than a
  // word store.
  bool find_runs() {
    runs_ = 1;
    run_starts_[0] = 0;
    for (std::size_t column = 1; column < columns_; ++column) {
      const int step = sources_[column] - sources_[column - 1];
      if (step == 1) {
        run_starts_[runs_++] = static_cast<std::uint16_t>(column);
      } else if (step != 0 || column - run_starts_[runs_ - 1] >= sizeof(std::uint64_t)) {
        return false;
      }
    }
    return true;
  }

  std::size_t columns_;
  // Filled for the columns and the runs only.
  std::array<std::uint16_t, BlitWork::kColumnSteps> sources_;
  std::array<std::uint16_t, BlitWork::kColumnSteps> run_starts_;
  std::size_t runs_ = 0;
  bool widening_ = false;
};

// W or H: the product divided by the divisor without sign, when the draw
// takes it.
std::optional<std::int32_t> scaled_size(std::int32_t product, std::uint32_t divisor) {
  if (product < 0 || divisor == 0) return std::nullopt;
  const std::uint32_t size = static_cast<std::uint32_t>(product) / divisor;
  if (size == 0 || size >= kRefusedScaledSize) return std::nullopt;
  return static_cast<std::int32_t>(size);
}

// Fills a step table for the `entries` visible positions after `cut` cut
// ones, through the two walks: the skip over the cut positions, then the fill
// from the position it reached with the error started afresh.
void fill_step_table(std::int64_t cut, std::int32_t scaled, std::int32_t source,
                     std::uint32_t table, std::int64_t entries) {
  g_cpu.ecx = register_of(cut);
  g_cpu.edx = register_of(scaled);
  g_cpu.ebx = register_of(source);
  g_cpu.esi = 1;
  game_call<GameFn::step_walk_skip>();
  g_cpu.ecx = register_of(entries);
  g_cpu.edx = register_of(scaled);
  g_cpu.ebx = register_of(source);
  g_cpu.esi = 1;
  g_cpu.edi = table;
  game_call<GameFn::step_walk_fill>();
}

// Places and clips the scaled rectangle; false when nothing is visible.
bool place_scaled_rect(const RoutineRegisters& in) {
  const auto x = static_cast<std::int16_t>(in.eax);
  const auto y = static_cast<std::int16_t>(in.ebx);
  const auto anchor_x = static_cast<std::int16_t>(in.edx);
  const auto anchor_y = static_cast<std::int16_t>(in.ebp);
  kBlitWork.first_column().set(x);
  kBlitWork.first_row().set(y);
  kBlitWork.anchor_x().set(anchor_x);
  kBlitWork.anchor_y().set(anchor_y);

  const std::int32_t width = kBlitWork.source_width().get();
  const std::int32_t height = kBlitWork.source_height().get();
  const std::optional<std::int32_t> scaled_width =
      scaled_size(kBlitWork.width_product().get(), in.ecx);
  const std::optional<std::int32_t> scaled_height =
      scaled_size(kBlitWork.height_product().get(), in.ecx);
  if (!scaled_width || !scaled_height || width <= 0 || height <= 0) return false;
  kBlitWork.scaled_width().set(static_cast<std::int16_t>(*scaled_width));
  kBlitWork.scaled_height().set(static_cast<std::int16_t>(*scaled_height));

  const auto left = static_cast<std::int16_t>(x + anchor_x * *scaled_width / width);
  const auto top = static_cast<std::int16_t>(y + anchor_y * *scaled_height / height);
  ClipBox box = kBlitClip.box();
  --box.bottom;  // the bottom edge is exclusive here
  box = intersect(box, FrameArea::current().box());
  box.right = std::min<std::int64_t>(box.right, box.left + BlitWork::kColumnSteps - 1);
  const VisibleBlock block = clip_block(left, top, *scaled_width, *scaled_height, box);
  if (block.empty()) return false;

  kBlitWork.cut_columns().set(static_cast<std::int16_t>(block.cut_left));
  kBlitWork.cut_rows().set(static_cast<std::int16_t>(block.cut_top));
  kBlitWork.visible_width().set(static_cast<std::int16_t>(block.width));
  kBlitWork.visible_height().set(static_cast<std::int16_t>(block.rows));
  kBlitWork.first_column().set(static_cast<std::int16_t>(block.x));
  kBlitWork.first_row().set(static_cast<std::int16_t>(block.y));
  fill_step_table(block.cut_left, *scaled_width, width, kBlitWork.column_steps(), block.width);
  fill_step_table(block.cut_top, *scaled_height, height, kBlitWork.row_steps(), block.rows);
  return true;
}

}  // namespace

void draw_picture_scaled(std::int16_t x, std::int16_t y, std::uint32_t bitmap, std::uint32_t,
                         std::int16_t scale, std::int16_t anchor_x, std::int16_t anchor_y) {
  const Bitmap picture(bitmap);
  kBlitWork.scaled_pixels().set(picture.pixels());
  game_call<GameFn::blit_scaled_picture>(
      std::int32_t{x}, std::int32_t{y}, std::int32_t{scale}, std::int32_t{picture.width()},
      std::int32_t{picture.height()}, std::int32_t{anchor_x}, std::int32_t{anchor_y}, bitmap);
}

void blit_scaled_picture(std::int16_t x, std::int16_t y, std::int16_t scale, std::int16_t w,
                         std::int16_t h, std::int16_t anchor_x, std::int16_t anchor_y,
                         std::uint32_t) {
  const KeptRegisters kept;
  kBlitWork.width_product().set(std::int32_t{w} * scale);
  kBlitWork.height_product().set(std::int32_t{h} * scale);
  kBlitWork.source_width().set(w);
  kBlitWork.source_height().set(h);
  g_cpu.eax = register_of(x);
  g_cpu.ebx = register_of(y);
  g_cpu.edx = register_of(anchor_x);
  g_cpu.ebp = register_of(anchor_y);
  g_cpu.ecx = kScaleOne;
  game_call<GameFn::clip_scaled_rect>();
  if (g_cpu.CF != 0) return;
  g_cpu.esi = kBlitWork.scaled_pixels().get();
  g_cpu.eax = kBlitWork.column_steps();
  g_cpu.edx = kBlitWork.row_steps();
  g_cpu.ebx = register_of(kBlitWork.first_column().get());
  g_cpu.edi = register_of(kBlitWork.first_row().get());
  g_cpu.ebp = register_of(kBlitWork.visible_width().get());
  g_cpu.ecx = register_of(kBlitWork.visible_height().get());
  game_call<GameFn::blit_scaled_columns>();
}

void clip_scaled_rect() {
  KeptRegisters kept;
  kept.answer(&RoutineRegisters::CF, place_scaled_rect(kept.entry()) ? 0 : 1);
}

void blit_scaled_columns() {
  const auto columns = std::min<std::int64_t>(signed_of(g_cpu.ebp), BlitWork::kColumnSteps);
  const VisibleBlock block = clip_block(signed_of(g_cpu.ebx), signed_of(g_cpu.edi), columns,
                                        signed_of(g_cpu.ecx), FrameArea::current().box());
  if (block.empty()) return;
  const auto width = static_cast<std::size_t>(block.width);
  const ScaledColumns scaled(g_cpu.eax + register_of(2 * block.cut_left), width);
  const std::uint32_t pixels = g_cpu.esi;
  const std::uint32_t row_steps = g_cpu.edx + register_of(2 * block.cut_top);
  const auto source_width = static_cast<std::uint32_t>(kBlitWork.source_width().get());
  // Rows that repeat a source row repeat its line.
  std::array<std::uint8_t, ScaledColumns::kLineBytes> line;
  std::uint32_t picked_row = 0;
  for (std::int64_t row = 0; row < block.rows; ++row) {
    const std::uint32_t source_row = rd16(row_steps + register_of(2 * row));
    if (row == 0 || source_row != picked_row) {
      const std::uint8_t* source = guest_ptr(pixels + source_row * source_width);
      if (scaled.widening())
        scaled.widen(source, line.data());
      else
        scaled.pick(source, line.data());
      picked_row = source_row;
    }
    const std::uint32_t frame = frame_pixel_address(block.x, block.y + row);
    copy_keyed(guest_ptr(frame), line.data(), guest_length_within(frame, width),
               kBitmapTransparent);
  }
}

void step_walk_skip() {
  KeptRegisters kept;
  const RoutineRegisters& in = kept.entry();
  StepWalk walk(0, in.edx, in.ebx, in.esi);
  for (std::uint32_t steps = in.ecx & 0xFFFF; steps > 0; --steps) walk.advance();
  kept.answer(&RoutineRegisters::eax, keep_high_word(in.eax, walk.position()));
  kept.answer(&RoutineRegisters::edx, keep_high_word(in.edx, register_of(walk.error())));
}

void step_walk_fill() {
  StepWalk walk(g_cpu.eax, g_cpu.edx, g_cpu.ebx, g_cpu.esi);
  const std::uint32_t table = g_cpu.edi;
  const std::uint32_t entries = g_cpu.ecx & 0xFFFF;
  for (std::uint32_t entry = 0; entry < entries; ++entry) {
    wr16(table + 2 * entry, static_cast<std::uint16_t>(walk.position()));
    walk.advance();
  }
}
