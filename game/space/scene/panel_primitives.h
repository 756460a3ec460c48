// The screen layer's drawing calls as the panel and gauge code makes them:
// through the function table, coordinates inclusive, colours palette
// indices. Only `mark_dirty` marks rows dirty.
#pragma once

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/space/scene/panel_records.h"
#include "runtime/machine/guest_memory.h"

// Columns x1 to x2 of rows y1 to y2.
inline void fill_rect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                      std::uint8_t colour) {
  game_call<GameFn::fill_screen_rect>(x1, y1, x2, y2, std::uint32_t{colour});
}

// Column x from row y1 to row y2.
inline void draw_column(std::int32_t x, std::int32_t y1, std::int32_t y2, std::uint8_t colour) {
  game_call<GameFn::draw_vline>(x, y1, y2, std::uint32_t{colour});
}

// Row y from column x1 to column x2.
inline void draw_row(std::int32_t y, std::int32_t x1, std::int32_t x2, std::uint8_t colour) {
  game_call<GameFn::fill_hspan>(y, x1, x2, std::uint32_t{colour});
}

// Columns x1 and x2 from row y1 to row y2, then rows y1 and `bottom_row`
// from column x1 to column x2.
inline void draw_frame_lines(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                             std::int32_t bottom_row, std::uint8_t colour) {
  draw_column(x1, y1, y2, colour);
  draw_column(x2, y1, y2, colour);
  draw_row(y1, x1, x2, colour);
  draw_row(bottom_row, x1, x2, colour);
}

// The bitmap with its top-left corner at (x, y), pixels of 0x0D transparent.
inline void draw_bitmap(std::int32_t x, std::int32_t y, std::uint32_t bitmap) {
  game_call<GameFn::draw_bitmap_keyed>(x, y, bitmap);
}

inline void mark_dirty(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  game_call<GameFn::mark_rect_dirty>(x1, y1, x2, y2);
}

inline void mark_dirty(const PanelItemRect& rect) {
  mark_dirty(rect.left().get(), rect.top().get(), rect.right().get(), rect.bottom().get());
}

// Item `item` of the table that a screen copied from its bitmap bundle; 0,
// which the panels draw as nothing, for an item the bundle does not hold.
inline std::uint32_t bundle_table_bitmap(std::uint32_t bundle, std::uint32_t table,
                                         std::uint32_t item) {
  if (bundle == 0 || table == 0) return 0;
  const auto count = static_cast<std::int16_t>(game_call<GameFn::indexed_resource_count>(bundle));
  if (static_cast<std::int64_t>(item) >= count) return 0;
  return rd32(table + 4 * item);
}
