/*
 * Both marking calls go through one routine that clips the mark, rounds it outwards to multiples
 * of 4 and merges it into each row's low and end entries.
 */
#include "game/screen/dirty_rows.h"

#include <algorithm>

#include "game/screen/frame_globals.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::int64_t kSpanAlignment = 4;

void widen_spans(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
  const std::int64_t pitch = rds32(kScreenPitch);
  const std::int64_t left = std::max<std::int64_t>(x1, 0);
  const std::int64_t right = std::min(x2, pitch - 1);
  const std::int64_t top = std::max<std::int64_t>(y1, 0);
  const std::int64_t bottom = std::min<std::int64_t>(y2, std::int64_t{frame_table_rows()} - 1);
  // Past this test both rows are non-negative, so the unsigned loop below is bounded.
  if (left > right || top > bottom) return;

  // The end is exclusive: columns 5 to 10 become low 4 and end 12. It is held to the pitch, which
  // need not be a multiple of 4.
  const auto low = static_cast<std::int32_t>(left & ~(kSpanAlignment - 1));
  const auto high =
      static_cast<std::int32_t>(std::min((right + kSpanAlignment) & ~(kSpanAlignment - 1), pitch));
  for (auto y = static_cast<std::uint32_t>(top); y <= static_cast<std::uint32_t>(bottom); ++y) {
    const std::uint32_t low_entry = kDirtyLow + 4 * y;
    const std::uint32_t end_entry = kDirtyEnd + 4 * y;
    if (low < rds32(low_entry)) wr32(low_entry, static_cast<std::uint32_t>(low));
    if (high > rds32(end_entry)) wr32(end_entry, static_cast<std::uint32_t>(high));
  }
}

}  // namespace

void mark_rect_dirty(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  widen_spans(x1, y1, x2, y2);
}

void mark_row_dirty(std::int32_t y, std::int32_t x1, std::int32_t x2) { widen_spans(x1, y, x2, y); }
