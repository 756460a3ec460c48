/*
 * Moves pixel rows between guest memory and banked video memory. A row is first split by
 * locate_run into parts that each lie in one bank; each part is then reached by switching the bank
 * if needed and copying at its window address. A part's offset within the run indexes the guest
 * side, so the data stays continuous across a bank change. The cursor routines work as a pair, the
 * second writing back bytes that the first saved.
 */
#include "game/screen/vesa_output.h"

#include <cstring>

#include "game/binding/kept_registers.h"
#include "game/screen/bitmap.h"
#include "game/screen/vesa_window.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kWholeWords = ~3u;

// Copies `count` bytes from the guest address `source` into the run; answers
// the window address past the run.
std::uint32_t copy_to_video(RowTable table, std::uint32_t row, std::uint32_t x, std::uint32_t count,
                            std::uint32_t source) {
  const WindowRun run = locate_run(table, row, x, count);
  for (std::size_t i = 0; i < run.count; ++i) {
    const WindowPart& part = run.parts[i];
    // The switch must precede the copy, because the same window address shows different pixels in
    // different banks.
    switch_bank_if_changed(part.bank, Windows::write_only);
    const std::uint32_t from = source + part.offset;
    std::memmove(guest_ptr(part.address), guest_ptr(from), guest_length_within(from, part.length));
  }
  return run.end_address;
}

void copy_span_words(RowTable table, std::uint32_t row) {
  KeptRegisters kept;
  const RoutineRegisters& in = kept.entry();
  // Bytes past the last whole group of four are dropped: a count of 7 copies 4, and esi advances
  // by 4.
  const std::uint32_t bytes = in.ecx & kWholeWords;
  kept.answer(&RoutineRegisters::edi, copy_to_video(table, row, in.eax, bytes, in.esi));
  kept.answer(&RoutineRegisters::esi, in.esi + bytes);
}

}  // namespace

void vesa_copy_span() { copy_span_words(RowTable::single_pitch, g_cpu.ebx); }

// Here ebx holds the row times four, so 40 selects row 10.
void vesa_copy_span_wide() { copy_span_words(RowTable::double_pitch, g_cpu.ebx / 4); }

void vesa_draw_bitmap(std::int32_t x, std::int32_t y, std::uint32_t bitmap,
                      std::uint32_t bits_per_pixel) {
  const KeptRegisters kept;
  const Bitmap picture(bitmap);
  const std::int32_t width = picture.width();
  const std::int32_t height = picture.height();
  if (width <= 0 || height <= 0) return;
  const bool eight_bit = bits_per_pixel == 8;
  const RowTable table = eight_bit ? RowTable::single_pitch : RowTable::double_pitch;
  // Any depth other than 8 is taken as two bytes a pixel: a width of 100 then gives rows of 200
  // bytes, and x = 10 starts at byte 20. Source rows follow each other without padding.
  const std::uint32_t bytes_per_pixel = eight_bit ? 1 : 2;
  const std::uint32_t row_bytes = bytes_per_pixel * static_cast<std::uint32_t>(width);
  std::uint32_t source = picture.pixels();
  for (std::int32_t line = 0; line < height; ++line, source += row_bytes) {
    copy_to_video(table, static_cast<std::uint32_t>(y + line),
                  bytes_per_pixel * static_cast<std::uint32_t>(x), row_bytes, source);
  }
}

void vesa_draw_cursor_row() {
  KeptRegisters kept;
  const RoutineRegisters& in = kept.entry();
  const std::uint32_t count = in.ecx;
  const WindowRun run = locate_run(RowTable::single_pitch, in.ebx, in.eax, count);
  for (std::size_t i = 0; i < run.count; ++i) {
    const WindowPart& part = run.parts[i];
    // The old pixels are read back from video memory, so the read window has to show this bank as
    // well.
    switch_bank_if_changed(part.bank, Windows::write_and_read);
    for (std::uint32_t at = 0; at < part.length; ++at) {
      const std::uint32_t pixel = part.offset + at;
      const std::uint8_t old = rd8(part.address + at);
      const std::uint16_t cursor = rd16(in.esi + 2 * pixel);
      wr8(in.edi + pixel, old);
      // The low byte of the cursor word is an AND mask, the high byte an XOR value: 0x00FF leaves
      // the pixel, 0x0F00 sets it to 0x0F and 0xFFFF inverts it. The old byte has been saved
      // before this write.
      wr8(part.address + at, static_cast<std::uint8_t>((old & cursor) ^ (cursor >> 8)));
    }
  }
  // Both pointers end just past this row's data, ready for the next row; the shape takes two bytes
  // a pixel, the saved background one.
  kept.answer(&RoutineRegisters::esi, in.esi + 2 * count);
  kept.answer(&RoutineRegisters::edi, in.edi + count);
}

void vesa_restore_cursor_row() {
  KeptRegisters kept;
  const RoutineRegisters& in = kept.entry();
  const WindowRun run = locate_run(RowTable::single_pitch, in.ebx, in.eax, in.ecx);
  for (std::size_t i = 0; i < run.count; ++i) {
    const WindowPart& part = run.parts[i];
    switch_bank_if_changed(part.bank, Windows::write_only);
    for (std::uint32_t at = 0; at < part.length; ++at)
      wr8(part.address + at, rd8(in.esi + part.offset + at));
  }
  // Advancing by the pixel count matches the step of edi in vesa_draw_cursor_row, so rows can be
  // restored in the order they were saved.
  kept.answer(&RoutineRegisters::esi, in.esi + in.ecx);
}
