/*
 * Fills the lookup tables for block addresses, block map indexes, domain block offsets and
 * brightness. build_block_tables drives the first two: it keeps a row, an entry counter and a half
 * flag in guest memory, and the two builders it calls read that state and append their entries.
 * Both tables are walked in the same order, luma and then the two chroma planes, so that equal
 * entry numbers mean the same block. The displacement and brightness tables are built
 * independently of that state.
 */
#include "game/movies/decoder_tables.h"

#include "game/binding/game_function.h"
#include "game/movies/movie_records.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/log.h"

namespace {

constexpr GuestField<std::uint16_t> kBuildRow{kTableBuildRow};
constexpr GuestField<std::uint16_t> kBuildEntry{kTableBuildEntry};
constexpr GuestField<std::uint16_t> kBuildHalf{kTableBuildHalf};

constexpr std::int32_t kTablePitch = 320;
// Macro-block rows: luma 16 pixels high, the last one 8; chroma 8 high, the
// last one 4.
constexpr std::uint32_t kLumaRowStep = 16;
// Twelve rows of 16 pixels end at 192, which leaves 8 of the 200 rows for the last one.
constexpr std::uint32_t kLastLumaRow = 192;
constexpr std::uint32_t kChromaRowStep = 8;
constexpr std::uint32_t kLastChromaRow = 96;
// The chroma rows of the map follow the 50 luma rows, counted in pixels.
constexpr std::uint32_t kChromaMapRowStart = 200;
// The second chroma plane starts halfway along a row: 160 of 320 bytes here, 40 of 80 entries in
// the map.
constexpr std::uint32_t kVOffset = 160;
constexpr std::uint32_t kVMapOffset = 40;

// The half flag is for chroma, where a plane takes up half the pitch: 320 / 16 = 20 becomes 10. A
// zero width is caught first, as C++ leaves that division undefined.
std::int32_t macro_blocks_per_row(std::int32_t pitch, std::int32_t width) {
  if (width == 0) rt_fail_divide_error(current_caller_address());
  const std::int32_t count = pitch / width;
  return kBuildHalf.get() != 0 ? count / 2 : count;
}

// The counter outlives the call, so each call goes on where the previous one stopped.
void append_entry(std::uint32_t table, std::int32_t value) {
  const std::uint16_t entry = kBuildEntry.get();
  wr32(table + 4 * std::uint32_t{entry}, static_cast<std::uint32_t>(value));
  kBuildEntry.set(static_cast<std::uint16_t>(entry + 1));
}

// Leaves the entry counter alone, so chroma entries follow the luma ones. Starting another table
// needs its own reset to 0.
void start_building(std::uint32_t row, bool half) {
  kBuildRow.set(static_cast<std::uint16_t>(row));
  kBuildHalf.set(half ? 1 : 0);
}

// The rows of one picture: `step` apart from `first` up to `last`, where the
// narrower macro-blocks of the last row are made.
template <typename AddRow>
void for_each_row(std::uint32_t first, std::uint32_t step, std::uint32_t last, AddRow add_row) {
  for (std::uint32_t row = first; row < last; row += step) {
    kBuildRow.set(static_cast<std::uint16_t>(row));
    add_row(false);
  }
  kBuildRow.set(static_cast<std::uint16_t>(last));
  add_row(true);
}

}  // namespace

// The arguments count as signed 16-bit words. With pitch 320, width 16, build row 16 and offset 0,
// a sub-block at row 4, column 8 of the second macro-block gives (4 + 16) * 320 + 8 + 16 = 6424.
void add_block_addresses(std::uint32_t pitch_word, std::uint32_t width_word,
                         std::uint32_t count_word, std::uint32_t table, std::uint32_t offset_word) {
  const auto pitch = static_cast<std::int16_t>(pitch_word);
  const auto width = static_cast<std::int16_t>(width_word);
  const auto count = static_cast<std::int16_t>(count_word);
  const auto offset = static_cast<std::int16_t>(offset_word);
  const std::int32_t row = kBuildRow.get();
  const std::int32_t macro_blocks = macro_blocks_per_row(pitch, width);
  for (std::int32_t j = 0; j < macro_blocks; ++j)
    for (std::int32_t i = 0; i < count; ++i)
      append_entry(table, (rds8(kSubBlockPixelRows + i) + row) * pitch +
                              rds8(kSubBlockPixelColumns + i) + j * width + offset);
}

// Here `width` counts map entries, 4 pixels each, hence the factor 4 in the macro-block count. A
// block row has 320 / 4 = 80 entries, so build row 16 is block row 4 and starts at entry 320.
void add_block_map_indexes(std::uint32_t pitch_word, std::uint32_t width_word,
                           std::uint32_t count_word, std::uint32_t table,
                           std::uint32_t offset_word) {
  const auto pitch = static_cast<std::int16_t>(pitch_word);
  const auto width = static_cast<std::int16_t>(width_word);
  const auto count = static_cast<std::int16_t>(count_word);
  const auto offset = static_cast<std::int16_t>(offset_word);
  const std::int32_t block_row = kBuildRow.get() / 4;
  const std::int32_t macro_blocks = macro_blocks_per_row(pitch, width * 4);
  for (std::int32_t j = 0; j < macro_blocks; ++j)
    for (std::int32_t i = 0; i < count; ++i)
      append_entry(table, offset + rds8(kSubBlockMapColumns + i) +
                              ((block_row + rds8(kSubBlockMapRows + i)) * pitch) / 4 + j * width);
}

void build_block_tables(std::uint32_t addresses, std::uint32_t indexes) {
  const auto add_addresses = [addresses](std::uint32_t width, std::uint32_t count,
                                         std::uint32_t offset) {
    game_call<GameFn::add_block_addresses>(kTablePitch, width, count, addresses, offset);
  };
  const auto add_indexes = [indexes](std::uint32_t width, std::uint32_t count,
                                     std::uint32_t offset) {
    game_call<GameFn::add_block_map_indexes>(kTablePitch, width, count, indexes, offset);
  };

  start_building(0, false);
  kBuildEntry.set(0);
  // Twelve rows of 20 macro-blocks with 16 blocks, and a last row of 20 with 8, make 3840 + 160 =
  // 4000 entries.
  for_each_row(0, kLumaRowStep, kLastLumaRow,
               [&](bool last) { add_addresses(16, last ? 8 : 16, 0); });
  // Each plane adds 12 * 10 * 8 = 960 entries and a last row of 40: width 8 gives 40 macro-blocks,
  // halved to 20, with 2 blocks each. Both planes bring the table to 6000.
  for (const std::uint32_t offset : {0u, kVOffset}) {
    start_building(0, true);
    for_each_row(0, kChromaRowStep, kLastChromaRow, [&](bool last) {
      if (last)
        add_addresses(8, 2, offset);
      else
        add_addresses(16, 8, offset);
    });
  }

  start_building(0, false);
  kBuildEntry.set(0);
  for_each_row(0, kLumaRowStep, kLastLumaRow, [&](bool last) { add_indexes(4, last ? 8 : 16, 0); });
  for (const std::uint32_t offset : {0u, kVMapOffset}) {
    // Row 200 is block row 50, so the chroma part of the map starts at 50 * 80 = 4000, just after
    // luma.
    start_building(kChromaMapRowStart, true);
    for_each_row(kChromaMapRowStart, kChromaRowStep, kChromaMapRowStart + kLastChromaRow,
                 [&](bool last) {
                   if (last)
                     add_indexes(2, 2, offset);
                   else
                     add_indexes(4, 8, offset);
                 });
  }
}

// Row and column move by 2 and entries are 2 bytes wide, so no further scaling is needed: row 2,
// column 4 writes 644 at byte 324, which is word 162.
void build_displacement_table() {
  for (std::uint32_t column = 0; column < movie_picture::kWidth; column += 2)
    for (std::uint32_t row = 0; row < movie_picture::kHeight; row += 2)
      wr16(kDisplacementTable + row * (movie_picture::kWidth / 2) + column,
           static_cast<std::uint16_t>(row * movie_picture::kPitch + column));
}

// Table 64 adds nothing and maps pixel 100 to 302 / 4 = 75; table 65 gives 79. Table 0 subtracts
// 256 and is all zero. ES is borrowed to find the segment's base and then restored.
void build_brightness_tables() {
  const std::uint16_t saved_es = g_cpu.es;
  const DescriptorEntry segment(current_movie_output().brightness().get());
  rt_load_segment(SegmentRegister::es, segment.selector().get());
  const std::uint32_t base = g_cpu.es_base;
  for (std::uint32_t table = 0; table < kBrightnessTables; ++table)
    for (std::uint32_t pixel = 0; pixel < kBrightnessTableBytes; ++pixel)
      wr8(base + table * kBrightnessTableBytes + pixel, brightness_of(table, pixel));
  rt_load_segment(SegmentRegister::es, saved_es);
}
