#include "game/screen/software_cursor.h"

#include "game/binding/game_function.h"
#include "game/binding/kept_registers.h"
#include "game/screen/driver_bank.h"
#include "game/screen/frame_globals.h"
#include "game/screen/mouse_state.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The part of the cursor shape that lies on the screen.
struct VisibleCursor {
  std::int64_t left;
  std::int64_t top;
  std::int64_t width;
  std::int64_t height;
  std::int64_t shape_width;
  std::int64_t clipped_columns;  // shape width - visible width
  std::uint32_t first_pixel;     // shape pixel at the visible top-left corner

  bool empty() const { return width <= 0 || height <= 0; }
  // Rows of the saved background lie a shape width apart.
  bool fits_saved_background() const {
    return (height - 1) * shape_width + width <= kCursorSavedBackgroundBytes;
  }
};

// The shape at the cursor position, its hot spot there, cut at the screen's
// edges. All of it signed: the hot spot may lie anywhere and the position
// anywhere the driver's ranges allow.
VisibleCursor clip_cursor() {
  const std::int64_t shape_width = rds32(kCursorShapeWidth);
  const std::int64_t shape_height = rds32(kCursorShapeHeight);
  const std::int64_t screen_width = rds32(kScreenPitch);
  const std::int64_t screen_height = rds32(kScreenHeight);
  VisibleCursor cursor{};
  cursor.shape_width = shape_width;
  cursor.first_pixel = rd32(kCursorShapePixels);

  cursor.left = std::int64_t{rds32(kCursorX)} - rds32(kCursorHotSpotX);
  const std::int64_t right = cursor.left + shape_width;
  cursor.width = shape_width;
  if (cursor.left < 0) {
    cursor.width = right;
    cursor.clipped_columns = -cursor.left;
    cursor.first_pixel += 2 * static_cast<std::uint32_t>(-cursor.left);
    cursor.left = 0;
  }
  if (right > screen_width) {
    cursor.width = screen_width - cursor.left;
    cursor.clipped_columns += right - screen_width;
  }

  cursor.top = std::int64_t{rds32(kCursorY)} - rds32(kCursorHotSpotY);
  const std::int64_t bottom = cursor.top + shape_height;
  cursor.height = shape_height;
  if (cursor.top < 0) {
    cursor.first_pixel +=
        2 * static_cast<std::uint32_t>(shape_width) * static_cast<std::uint32_t>(-cursor.top);
    cursor.height = bottom;
    cursor.top = 0;
  }
  if (bottom > screen_height) cursor.height = screen_height - cursor.top;
  return cursor;
}

void store_visible_cursor(const VisibleCursor& cursor) {
  wr32(kCursorLeft, static_cast<std::uint32_t>(cursor.left));
  wr32(kCursorTop, static_cast<std::uint32_t>(cursor.top));
  wr32(kCursorVisibleWidth, static_cast<std::uint32_t>(cursor.width));
  wr32(kCursorVisibleHeight, static_cast<std::uint32_t>(cursor.height));
  wr32(kCursorFirstPixel, cursor.first_pixel);
  wr32(kCursorClippedColumns, static_cast<std::uint32_t>(cursor.clipped_columns));
  wr32(kCursorClippedBytes, static_cast<std::uint32_t>(2 * cursor.clipped_columns));
}

// Runs the driver's cursor-row slot on every visible row: eax = left, ebx =
// the screen row, ecx = visible width, esi = the row's first shape pixel, edi
// = where the row's video bytes are saved.
void draw_rows(const VisibleCursor& cursor) {
  const auto shape_width = static_cast<std::uint32_t>(cursor.shape_width);
  for (std::uint32_t line = 0; line < cursor.height; ++line) {
    g_cpu.eax = static_cast<std::uint32_t>(cursor.left);
    g_cpu.ebx = static_cast<std::uint32_t>(cursor.top) + line;
    g_cpu.ecx = static_cast<std::uint32_t>(cursor.width);
    g_cpu.esi = cursor.first_pixel + 2 * line * shape_width;
    g_cpu.edi = kCursorSavedBackground + line * shape_width;
    game_call_address(rd32(kDriverDrawCursorRow));
  }
}

// Runs the restore slot on every row of the drawn cursor: eax = left, ebx =
// the screen row, ecx = visible width, esi = the row's saved bytes.
void restore_rows() {
  const std::uint32_t left = rd32(kCursorLeft);
  const std::uint32_t top = rd32(kCursorTop);
  const std::uint32_t width = rd32(kCursorVisibleWidth);
  const std::uint32_t height = rd32(kCursorVisibleHeight);
  const std::uint32_t row_bytes = width + rd32(kCursorClippedColumns);
  for (std::uint32_t line = 0; line < height; ++line) {
    g_cpu.eax = left;
    g_cpu.ebx = top + line;
    g_cpu.ecx = width;
    g_cpu.esi = kCursorSavedBackground + line * row_bytes;
    game_call_address(rd32(kDriverRestoreCursorRow));
  }
}

// Runs `routine` with the video-busy flag held, so that the mouse handler
// does not draw meanwhile.
template <GameFn Routine>
void call_holding_video() {
  wr32(kVideoBusy, 1);
  game_call<Routine>();
  wr32(kVideoBusy, 0);
}

}  // namespace

void draw_software_cursor() {
  const KeptRegisters kept;
  if (rd32(kCursorDrawn) != 0) return;
  // A shape whose picture was taken from it has no pixels to draw.
  if (rd32(kCursorShapePixels) == 0) return;
  const VisibleCursor cursor = clip_cursor();
  if (cursor.empty() || !cursor.fits_saved_background()) return;
  store_visible_cursor(cursor);
  const std::uint32_t saved_bank = forget_current_bank();
  draw_rows(cursor);
  select_bank_through_slot(saved_bank);
  wr32(kCursorDrawn, 1);
}

void remove_software_cursor() {
  const KeptRegisters kept;
  if (rd32(kCursorDrawn) == 0) return;
  wr32(kCursorDrawn, 0);
  const std::uint32_t saved_bank = forget_current_bank();
  restore_rows();
  select_bank_through_slot(saved_bank);
}

void hide_mouse_cursor() {
  const KeptRegisters kept;
  const std::uint32_t hide_count = rd32(kCursorHideCount);
  if (hide_count == 0) call_holding_video<GameFn::remove_software_cursor>();
  wr32(kCursorHideCount, hide_count + 1);
}

void show_mouse_cursor() {
  const KeptRegisters kept;
  if (rd32(kCursorHideCount) == 0) return;
  call_holding_video<GameFn::draw_software_cursor>();
  wr32(kCursorHideCount, 0);
}

std::uint32_t mouse_cursor_visible() {
  KeptRegisters kept;
  const std::uint32_t hide_count = rd32(kCursorHideCount);
  kept.answer(&RoutineRegisters::ecx, hide_count);
  return hide_count == 0 ? 1 : 0;
}
