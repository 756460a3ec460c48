#include "game/screen/scaled_blit.h"

#include <optional>
#include <vector>

#include "game/binding/game_function.h"
#include "game/binding/kept_registers.h"
#include "game/screen/bitmap.h"
#include "game/screen/blit_state.h"
#include "game/screen/frame_area.h"
#include "game/screen/guest_runs.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr BlitClip kClip;
constexpr BlitWork kWork;
constexpr std::uint8_t kTransparent = 0x0D;
// The divisor that makes the 8.8 scale a factor.
constexpr std::uint32_t kScaleOne = 256;
// A scaled size that the draw refuses.
constexpr std::uint32_t kRefusedScaledSize = 0x7FFF;

std::int32_t signed_of(std::uint32_t value) { return static_cast<std::int32_t>(value); }
std::uint32_t register_of(std::int64_t value) { return static_cast<std::uint32_t>(value); }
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
    const std::int64_t moves = error_ == 0 ? 1 : (-error_ + scaled_ - 1) / scaled_;
    position_ = (position_ + static_cast<std::uint32_t>(moves) * step_) & 0xFFFF;
    error_ += moves * scaled_;
  }

 private:
  std::uint32_t position_;
  std::int64_t scaled_;
  std::int64_t source_;
  std::uint32_t step_;
  std::int64_t error_;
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
  kWork.first_column().set(x);
  kWork.first_row().set(y);
  kWork.anchor_x().set(anchor_x);
  kWork.anchor_y().set(anchor_y);

  const std::int32_t width = kWork.source_width().get();
  const std::int32_t height = kWork.source_height().get();
  const std::optional<std::int32_t> scaled_width = scaled_size(kWork.width_product().get(), in.ecx);
  const std::optional<std::int32_t> scaled_height =
      scaled_size(kWork.height_product().get(), in.ecx);
  if (!scaled_width || !scaled_height || width <= 0 || height <= 0) return false;
  kWork.scaled_width().set(static_cast<std::int16_t>(*scaled_width));
  kWork.scaled_height().set(static_cast<std::int16_t>(*scaled_height));

  const auto left = static_cast<std::int16_t>(x + anchor_x * *scaled_width / width);
  const auto top = static_cast<std::int16_t>(y + anchor_y * *scaled_height / height);
  ClipBox box = kClip.box();
  --box.bottom;  // the bottom edge is exclusive here
  box = intersect(box, FrameArea::current().box());
  box.right = std::min<std::int64_t>(box.right, box.left + BlitWork::kColumnSteps - 1);
  const VisibleBlock block = clip_block(left, top, *scaled_width, *scaled_height, box);
  if (block.empty()) return false;

  kWork.cut_columns().set(static_cast<std::int16_t>(block.cut_left));
  kWork.cut_rows().set(static_cast<std::int16_t>(block.cut_top));
  kWork.visible_width().set(static_cast<std::int16_t>(block.width));
  kWork.visible_height().set(static_cast<std::int16_t>(block.rows));
  kWork.first_column().set(static_cast<std::int16_t>(block.x));
  kWork.first_row().set(static_cast<std::int16_t>(block.y));
  fill_step_table(block.cut_left, *scaled_width, width, kWork.column_steps(), block.width);
  fill_step_table(block.cut_top, *scaled_height, height, kWork.row_steps(), block.rows);
  return true;
}

}  // namespace

void draw_picture_scaled(std::int16_t x, std::int16_t y, std::uint32_t bitmap, std::uint32_t,
                         std::int16_t scale, std::int16_t anchor_x, std::int16_t anchor_y) {
  const Bitmap picture(bitmap);
  kWork.scaled_pixels().set(picture.pixels());
  game_call<GameFn::blit_scaled_picture>(
      std::int32_t{x}, std::int32_t{y}, std::int32_t{scale}, std::int32_t{picture.width()},
      std::int32_t{picture.height()}, std::int32_t{anchor_x}, std::int32_t{anchor_y}, bitmap);
}

void blit_scaled_picture(std::int16_t x, std::int16_t y, std::int16_t scale, std::int16_t w,
                         std::int16_t h, std::int16_t anchor_x, std::int16_t anchor_y,
                         std::uint32_t) {
  const KeptRegisters kept;
  kWork.width_product().set(std::int32_t{w} * scale);
  kWork.height_product().set(std::int32_t{h} * scale);
  kWork.source_width().set(w);
  kWork.source_height().set(h);
  g_cpu.eax = register_of(x);
  g_cpu.ebx = register_of(y);
  g_cpu.edx = register_of(anchor_x);
  g_cpu.ebp = register_of(anchor_y);
  g_cpu.ecx = kScaleOne;
  game_call<GameFn::clip_scaled_rect>();
  if (g_cpu.CF != 0) return;
  g_cpu.esi = kWork.scaled_pixels().get();
  g_cpu.eax = kWork.column_steps();
  g_cpu.edx = kWork.row_steps();
  g_cpu.ebx = register_of(kWork.first_column().get());
  g_cpu.edi = register_of(kWork.first_row().get());
  g_cpu.ebp = register_of(kWork.visible_width().get());
  g_cpu.ecx = register_of(kWork.visible_height().get());
  game_call<GameFn::blit_scaled_columns>();
}

void clip_scaled_rect() {
  KeptRegisters kept;
  kept.answer(&RoutineRegisters::CF, place_scaled_rect(kept.entry()) ? 0 : 1);
}

void blit_scaled_columns() {
  const VisibleBlock block = clip_block(signed_of(g_cpu.ebx), signed_of(g_cpu.edi),
                                        signed_of(g_cpu.ebp), signed_of(g_cpu.ecx),
                                        FrameArea::current().box());
  if (block.empty()) return;
  const std::uint32_t pixels = g_cpu.esi;
  const std::uint32_t row_steps = g_cpu.edx + register_of(2 * block.cut_top);
  const auto source_width = static_cast<std::uint32_t>(kWork.source_width().get());
  const auto columns = static_cast<std::size_t>(block.width);
  std::vector<std::uint16_t> source_columns(columns);
  guest_copy_out(source_columns.data(), g_cpu.eax + register_of(2 * block.cut_left), 2 * columns);

  // Rows that repeat a source row repeat its pixels: each source row is
  // picked out once.
  std::vector<std::uint8_t> line(columns);
  std::uint32_t picked_row = 0;
  bool picked = false;
  for (std::int64_t row = 0; row < block.rows; ++row) {
    const std::uint32_t source_row = rd16(row_steps + register_of(2 * row));
    if (!picked || source_row != picked_row) {
      const std::uint8_t* source = guest_ptr(pixels + source_row * source_width);
      for (std::size_t column = 0; column < columns; ++column)
        line[column] = source[source_columns[column]];
      picked_row = source_row;
      picked = true;
    }
    const std::uint32_t frame = frame_pixel_address(block.x, block.y + row);
    copy_keyed(guest_ptr(frame), line.data(), guest_length_within(frame, columns), kTransparent);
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
