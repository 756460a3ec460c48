/*
 * Moves rows of 8-bit pixels between guest-memory bitmaps or buffers and the frame. Apart from
 * draw_bitmap_keyed, the copies cut their rectangle with clip_block and let for_each_visible_row
 * pair each frame row with its picture row. draw_picture and draw_picture_clipped pass their
 * arguments in registers to the inner routines. The clipped draw depends on order: clip_blit_rect
 * fills kBlitWork and the registers that blit_keyed_rows then needs.
 */
#include "game/screen/picture_blits.h"

#include "game/binding/game_function.h"
#include "game/binding/kept_registers.h"
#include "game/screen/bitmap.h"
#include "game/screen/blit_state.h"
#include "game/screen/frame_area.h"
#include "game/screen/guest_runs.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Where a picture of `size` pixels starts when its middle column (or row),
// size / 2 rounded down, is to lie at `centre`.
std::int32_t centred_start(std::int32_t centre, std::int32_t size) { return centre - (size >> 1); }

// Calls run(frame_address, picture_address, bytes) for each visible row of a
// picture placed as `block`, whose rows lie `stride` bytes apart from
// `pixels` (the picture's first pixel) on.
template <typename Run>
void for_each_visible_row(const VisibleBlock& block, std::uint32_t pixels, std::int64_t stride,
                          Run run) {
  // Skips the cut rows and columns at once: with a stride of 10, cut_top 2 and cut_left 3 the
  // first byte taken is at offset 23.
  std::uint32_t picture = pixels + register_of(block.cut_top * stride + block.cut_left);
  const auto bytes = static_cast<std::uint64_t>(block.width);
  // The picture advances by its full stride rather than by the visible width, which steps over the
  // columns cut on either side.
  for (std::int64_t row = 0; row < block.rows; ++row, picture += register_of(stride))
    run(frame_pixel_address(block.x, block.y + row), picture, bytes);
}

// The registers in which the stack routines hand a placed bitmap to their
// inner routines: ebx = x, edi = y (sign-extended), esi = bitmap.
void load_placed_bitmap(std::int16_t x, std::int16_t y, std::uint32_t bitmap) {
  g_cpu.ebx = register_of(x);
  g_cpu.edi = register_of(y);
  g_cpu.esi = bitmap;
}

}  // namespace

void draw_picture(std::int16_t x, std::int16_t y, std::uint32_t bitmap) {
  // Constructed before load_placed_bitmap overwrites ebx, edi and esi, so it still sees the
  // caller's values.
  const KeptRegisters kept;
  load_placed_bitmap(x, y, bitmap);
  game_call<GameFn::blit_rows>();
}

void blit_rows() {
  const Bitmap picture(g_cpu.esi);
  // Clips to the frame area, not to the blit clip. A 10-pixel-wide picture at x = -3 loses its
  // first 3 columns.
  const VisibleBlock block = clip_block(signed_of(g_cpu.ebx), signed_of(g_cpu.edi), picture.width(),
                                        picture.height(), FrameArea::current().box());
  if (block.empty()) return;
  for_each_visible_row(block, picture.pixels(), picture.width(),
                       [](std::uint32_t frame, std::uint32_t source, std::uint64_t bytes) {
                         copy_guest_run(frame, source, bytes);
                       });
}

void draw_picture_clipped(std::int16_t x, std::int16_t y, std::uint32_t bitmap) {
  const KeptRegisters kept;
  load_placed_bitmap(x, y, bitmap);
  game_call<GameFn::clip_blit_rect>();
  // With CF set the work area was not written and still holds an earlier call's values, so nothing
  // may be read from it.
  if (g_cpu.CF != 0) return;
  // The first visible pixel's offset, in 32 bits: the work area keeps only
  // its low 16.
  const Bitmap picture(bitmap);
  // ebx and edi now hold the first visible pixel's position, so subtracting the unclipped start
  // gives the cut. For x = 5 and width 20 the start is -5; if ebx came back as 0, 5 columns were
  // cut.
  const std::int64_t cut_left = signed_of(g_cpu.ebx) - centred_start(x, picture.width());
  const std::int64_t cut_top = signed_of(g_cpu.edi) - centred_start(y, picture.height());
  g_cpu.esi = picture.pixels() + register_of(cut_left + cut_top * picture.width());
  // ebx, edi and ecx go on to blit_keyed_rows exactly as clip_blit_rect answered them; changing
  // ecx here would change the row count.
  g_cpu.ebp = register_of(kBlitWork.clip_width().get());
  g_cpu.edx = register_of(kBlitWork.clip_skip().get());
  game_call<GameFn::blit_keyed_rows>();
}

void clip_blit_rect() {
  KeptRegisters kept;
  const RoutineRegisters& in = kept.entry();
  const Bitmap picture(in.esi);
  const std::int32_t width = picture.width();
  const std::int32_t height = picture.height();
  // Only the low 16 bits of ebx and edi count, sign-extended. A width of 5 centred on 10 starts at
  // 8.
  const VisibleBlock block = clip_block(centred_start(static_cast<std::int16_t>(in.ebx), width),
                                        centred_start(static_cast<std::int16_t>(in.edi), height),
                                        width, height, kBlitClip.box());
  if (block.empty()) {
    kept.answer(&RoutineRegisters::CF, 1);
    return;
  }
  // Keeps the low 16 bits only: 250 cut rows of a 300-wide picture make 75000, stored as 9464.
  kBlitWork.clip_offset().set(static_cast<std::int16_t>(block.cut_left + block.cut_top * width));
  kBlitWork.clip_width().set(static_cast<std::int16_t>(block.width));
  kBlitWork.clip_rows().set(static_cast<std::int16_t>(block.rows));
  // Visible width plus skip must equal the picture's width, since blit_keyed_rows adds them to get
  // its stride: 15 + 5 for a 20-wide picture.
  kBlitWork.clip_skip().set(static_cast<std::int16_t>(width - block.width));
  kept.answer(&RoutineRegisters::ebx, register_of(block.x));
  kept.answer(&RoutineRegisters::edi, register_of(block.y));
  kept.answer(&RoutineRegisters::ecx, register_of(block.rows));
  kept.answer(&RoutineRegisters::CF, 0);
}

void blit_keyed_rows() {
  const std::int64_t width = signed_of(g_cpu.ebp);
  // Clips a second time, now to the frame, because set_blit_clip accepts bounds that may reach
  // beyond it.
  const VisibleBlock block =
      clip_block(signed_of(g_cpu.ebx), signed_of(g_cpu.edi), width,
                 static_cast<std::int16_t>(g_cpu.ecx), FrameArea::current().box());
  if (block.empty()) return;
  const std::uint8_t key = kBlitClip.key_colour().get();
  for_each_visible_row(block, g_cpu.esi, width + signed_of(g_cpu.edx),
                       [key](std::uint32_t frame, std::uint32_t source, std::uint64_t bytes) {
                         copy_guest_run_keyed(frame, source, bytes, key);
                       });
}

// Uses the fixed kBitmapTransparent, so set_blit_key_colour has no effect here.
void draw_bitmap_keyed(std::int32_t x, std::int32_t y, std::uint32_t bitmap) {
  const Bitmap picture(bitmap);
  const std::int32_t width = picture.width();
  const std::int32_t height = picture.height();
  if (width <= 0 || height <= 0) return;
  const std::uint32_t pitch = rd32(kScreenPitch);
  std::uint32_t frame =
      rd32(kScreenFrame) + static_cast<std::uint32_t>(y) * pitch + static_cast<std::uint32_t>(x);
  std::uint32_t source = picture.pixels();
  for (std::int32_t row = 0; row < height; ++row, frame += pitch, source += register_of(width))
    copy_guest_run_keyed(frame, source, static_cast<std::uint64_t>(width), kBitmapTransparent);
}

void grab_screen_rect(std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h,
                      std::uint32_t destination, std::uint32_t page) {
  const VisibleBlock block = clip_block(x, y, w, h, FrameArea::current().box());
  if (block.empty()) return;
  // Clipping is done in first-page coordinates; this offset then moves each row's address to the
  // requested page.
  const std::uint32_t page_offset = page * rd32(kScreenSize);
  // Here the picture side is the destination. With x = -3 and w = 10, the first byte stored in a
  // row is at offset 3, and rows stay 10 apart.
  for_each_visible_row(
      block, destination, w,
      [page_offset](std::uint32_t frame, std::uint32_t packed, std::uint64_t bytes) {
        copy_guest_run(packed, frame + page_offset, bytes);
      });
}

std::uint8_t set_blit_key_colour(std::uint32_t colour) {
  // Only the low byte counts: 0x10D sets key 0x0D.
  const auto key = static_cast<std::uint8_t>(colour);
  kBlitClip.key_colour().set(key);
  return key;
}

void set_blit_clip(std::uint32_t values) {
  kBlitClip.x_min().set(rds16(values));
  kBlitClip.y_min().set(rds16(values + 2));
  kBlitClip.x_max().set(rds16(values + 4));
  kBlitClip.y_max().set(rds16(values + 6));
}

// Uses the same layout as set_blit_clip, so a clip stored here can be restored by passing the same
// address there.
void get_blit_clip(std::uint32_t values) {
  wr16(values, static_cast<std::uint16_t>(kBlitClip.x_min().get()));
  wr16(values + 2, static_cast<std::uint16_t>(kBlitClip.y_min().get()));
  wr16(values + 4, static_cast<std::uint16_t>(kBlitClip.x_max().get()));
  wr16(values + 6, static_cast<std::uint16_t>(kBlitClip.y_max().get()));
}
