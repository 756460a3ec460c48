#include "game/screen/line_drawing.h"

#include <algorithm>
#include <utility>

#include "game/binding/game_function.h"
#include "game/binding/kept_registers.h"
#include "game/screen/draw_state.h"
#include "game/screen/frame_area.h"
#include "game/screen/guest_runs.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kColourInEveryByte = 0x01010101;
// Runs up to this many pixels are filled byte by byte.
constexpr std::int64_t kBytewiseRun = 4;

// Products of two 32-bit distances.
__extension__ using WideInt = __int128;

struct LineEnds {
  std::int64_t x1, y1, x2, y2;
};

LineEnds read_line_ends(std::uint32_t record) {
  return {rds32(record), rds32(record + 4), rds32(record + 8), rds32(record + 12)};
}

// The ends in drawing order: the upper end first, the left end first on a
// horizontal line.
LineEnds in_drawing_order(LineEnds line) {
  if (line.y2 < line.y1 || (line.y2 == line.y1 && line.x2 < line.x1)) {
    std::swap(line.x1, line.x2);
    std::swap(line.y1, line.y2);
  }
  return line;
}

// Calls visit(i, x, y) for pixel i (counted from the first end) of a line in
// drawing order, for the pixels inside the frame. The error term of pixel i
// is known in closed form, so the walk starts where the line enters the
// frame's columns (or rows) however far outside its first end lies.
//
// Along x (|dx| >= dy, diagonals and horizontal lines included): |dx| + 1
// pixels, e = 2dy - |dx|; per pixel: draw; if e >= 0, y += 1 and e -= 2|dx|;
// x moves one step; e += 2dy. Pixel i has y = y1 + (2dy i + |dx|) / 2|dx|.
// Along y likewise with the roles of x and y exchanged.
template <typename Visit>
void walk_line(const LineEnds& line, const FrameArea& area, Visit visit) {
  const std::int64_t dx = line.x2 - line.x1;
  const std::int64_t dy = line.y2 - line.y1;
  const std::int64_t step_x = dx < 0 ? -1 : 1;
  const std::int64_t size_x = dx < 0 ? -dx : dx;
  if (size_x >= dy) {
    const std::int64_t first = step_x > 0 ? std::max<std::int64_t>(0, -line.x1)
                                          : std::max<std::int64_t>(0, line.x1 - (area.columns - 1));
    const std::int64_t last =
        step_x > 0 ? std::min(size_x, area.columns - 1 - line.x1) : std::min(size_x, line.x1);
    if (first > last) return;
    const std::int64_t rises =
        size_x == 0
            ? 0
            : static_cast<std::int64_t>((WideInt{2} * dy * first + size_x) / (WideInt{2} * size_x));
    std::int64_t error = static_cast<std::int64_t>(WideInt{2} * dy * (first + 1) - size_x -
                                                   WideInt{2} * size_x * rises);
    std::int64_t x = line.x1 + step_x * first;
    std::int64_t y = line.y1 + rises;
    for (std::int64_t i = first; i <= last && y < area.rows; ++i) {
      if (y >= 0) visit(i, x, y);
      if (error >= 0) {
        ++y;
        error -= 2 * size_x;
      }
      x += step_x;
      error += 2 * dy;
    }
  } else {
    const std::int64_t first = std::max<std::int64_t>(0, -line.y1);
    const std::int64_t last = std::min(dy, area.rows - 1 - line.y1);
    if (first > last) return;
    const auto sides =
        static_cast<std::int64_t>((WideInt{2} * size_x * first + dy) / (WideInt{2} * dy));
    std::int64_t error =
        static_cast<std::int64_t>(WideInt{2} * size_x * (first + 1) - dy - WideInt{2} * dy * sides);
    std::int64_t x = line.x1 + step_x * sides;
    std::int64_t y = line.y1 + first;
    for (std::int64_t i = first; i <= last; ++i) {
      if (x >= 0 && x < area.columns) visit(i, x, y);
      if (error >= 0) {
        x += step_x;
        error -= 2 * dy;
      }
      ++y;
      error += 2 * size_x;
    }
  }
}


}  // namespace

void draw_line_in_clip(std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2,
                       std::uint32_t colour) {
  const ClipBox clip = kDrawState.clip();
  const auto inside = [&clip](std::uint32_t x, std::uint32_t y) {
    const std::int16_t column = static_cast<std::int16_t>(x);
    const std::int16_t row = static_cast<std::int16_t>(y);
    return column >= clip.left && column <= clip.right && row >= clip.top && row <= clip.bottom;
  };
  if (!inside(x1, y1) || !inside(x2, y2)) return;
  const KeptRegisters kept;
  set_low_byte(g_cpu.eax, static_cast<std::uint8_t>(colour));
  // The record: this routine's own arguments, right above its return address.
  g_cpu.esi = g_cpu.esp + 4;
  game_call<GameFn::draw_line_with_colour>();
}

void draw_dashed_line(std::uint32_t line) {
  const KeptRegisters kept;
  g_cpu.esi = line;
  game_call<GameFn::draw_dashed_line_record>();
}

void draw_line_with_colour() {
  kDrawState.colour().set((g_cpu.eax & 0xFF) * kColourInEveryByte);
  game_call<GameFn::draw_line_record>();
}

void draw_line_record() {
  const LineEnds line = in_drawing_order(read_line_ends(g_cpu.esi));
  const FrameArea area = FrameArea::current();
  if (line.y1 == line.y2) {
    if (line.y1 < 0 || line.y1 >= area.rows) return;
    const KeptRegisters kept;
    g_cpu.ebx = register_of(line.x1);
    g_cpu.ecx = register_of(line.x2);
    g_cpu.edi = frame_pixel_address(0, line.y1);
    game_call<GameFn::fill_line_span>();
    return;
  }
  const std::uint8_t colour = kDrawState.colour_byte().get();
  walk_line(line, area, [colour](std::int64_t, std::int64_t x, std::int64_t y) {
    wr8(frame_pixel_address(x, y), colour);
  });
}

void fill_line_span() {
  const FrameArea area = FrameArea::current();
  const std::int64_t first = std::max<std::int64_t>(static_cast<std::int32_t>(g_cpu.ebx), 0);
  const std::int64_t last =
      std::min<std::int64_t>(static_cast<std::int32_t>(g_cpu.ecx), area.columns - 1);
  if (first > last) return;
  const std::uint32_t colour = kDrawState.colour().get();
  const auto colour_byte = static_cast<std::uint8_t>(colour);
  std::uint32_t to = g_cpu.edi + register_of(first);
  std::int64_t pixels = last - first + 1;
  if (pixels > kBytewiseRun) {
    const std::uint32_t head = bytes_to_alignment(to);
    fill_guest_run(to, colour_byte, head);
    to += head;
    pixels -= head;
    store_pattern_words(to, colour, static_cast<std::uint64_t>(pixels / 4));
    to += register_of(pixels & ~std::int64_t{3});
    pixels &= 3;
  }
  fill_guest_run(to, colour_byte, static_cast<std::uint64_t>(pixels));
}

void draw_dashed_line_record() {
  const LineEnds line = in_drawing_order(read_line_ends(g_cpu.esi));
  const std::int64_t on = std::max<std::int64_t>(kDrawState.dash_on().get(), 1);
  const std::int64_t period = on + std::max<std::int64_t>(kDrawState.dash_off().get(), 1);
  const std::uint8_t colour = kDrawState.colour_byte().get();
  walk_line(line, FrameArea::current(), [=](std::int64_t i, std::int64_t x, std::int64_t y) {
    if (i % period < on) wr8(frame_pixel_address(x, y), colour);
  });
}
