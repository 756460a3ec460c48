/*
 * Loads model files into one guest block each and shares them by name through the models list. On
 * a miss, read_model_file reads and checks the image while it still holds offsets; the block is
 * then entered into the cache, and relocation turns the offsets into pointers. The part flags are
 * reached through those pointers, so the functions that hide and show parts need a model that
 * model_load has returned.
 */
#include "game/pictures/model_cache.h"

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/pictures/cache_records.h"
#include "game/pictures/draw_script_part_limit.h"
#include "game/pictures/load_report.h"
#include "game/pictures/model_image.h"
#include "game/pictures/model_library_file.h"
#include "game/pictures/picture_cache.h"
#include "game/records/render_object_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Texts of the game's data: the load report's lines.
constexpr std::uint32_t kNotFoundLine = 0x501E34;
constexpr NoBlockReport kNoImage{0x501E54, 0x501E74};
constexpr VersionReport kVersionReport{0x501E94, 0x501FD7, 0x501EBC, 0x501EE0};
constexpr std::uint32_t kModelNoEntryLines[] = {0x501FE0, 0x502010};

// The two element counts of the header, which must not exceed the 3D
// engine's room for one part: the lines that report a count, the room and
// the end of each report.
struct CountReport {
  std::uint32_t count_format, room_format, line;
};
constexpr CountReport kCountReports[] = {{0x501F00, 0x501F24, 0x501F4C},
                                         {0x501F6C, 0x501F90, 0x501FB8}};

// A model file: its header, then the image.
constexpr std::uint32_t kImageSizeBytes = 4;
constexpr std::uint32_t kHeaderFieldBytes = 2;  // the version and the two counts
constexpr std::uint32_t kImageOffset = 30;

// Reads the file into a new block, checked: the block.
std::uint32_t read_model_file(std::uint32_t name) {
  ModelLibraryFile file(GameFn::model_load, name, kNotFoundLine);
  const std::uint32_t size = file.read_header_value(kImageSizeBytes);
  // The block exists before the version and the counts are checked, so the failures below hand it
  // over to be freed.
  const std::uint32_t block = file.allocate(size, kNoImage);
  file.check_version(file.read_header_value(kHeaderFieldBytes, block), kVersionReport, block);
  for (const CountReport& report : kCountReports) {
    const std::uint32_t count = file.read_header_value(kHeaderFieldBytes, block);
    // A count equal to the capacity passes. The value is not kept; model_image_fault holds the
    // counts of the parts themselves to the same limit.
    if (count > ObjectWorkArea::kPartCapacity) {
      file.fail({LoadReportLine::with_int(report.count_format, count),
                 LoadReportLine::with_int(report.room_format, ObjectWorkArea::kPartCapacity),
                 LoadReportLine::text(report.line)},
                block);
    }
  }
  // The fields read so far take 4 + 2 + 2 + 2 = 10 bytes, so this skips the 20 bytes before the
  // image.
  file.seek(kImageOffset);
  file.read_block(block, size);
  file.close();
  // The stream is closed by now, but the file object still holds the path for the report.
  if (const auto fault = model_image_fault(block, size)) file.fail_because(*fault, block);
  return block;
}

void set_part_flag(std::uint32_t model_address, std::int32_t part, std::uint8_t value) {
  const Model model(model_address);
  // The total ignores the sign of the part count: a count of -5 admits parts 0 to 4.
  if (part < 0 || static_cast<std::uint32_t>(part) >= model_part_total(model)) return;
  wr8(model_part_flags(model) + static_cast<std::uint32_t>(part), value);
}

}  // namespace

std::uint32_t model_load(std::uint32_t name) {
  const CacheEntry cached(find_named_entry<CacheEntry>(CacheLists::models, name));
  if (cached.address() != 0) {
    cached.extra_users().set(cached.extra_users().get() + 1);
    return cached.item().get();
  }
  const Model model(read_model_file(name));
  game_call<GameFn::model_cache_add>(model.address(), name);
  // Must follow the image check and run once per block; a model found in the cache has returned
  // above, already relocated.
  relocate_model_image(model.address());
  if (model.part_count().get() < 0) {
    const std::uint32_t flags = model_part_flags(model);
    // Cleared before the script runs, so that a flag set by its load code is kept.
    for (std::uint32_t i = 0; i < model_part_total(model); ++i) wr8(flags + i, 0);
    const DrawScriptPartLimit parts(static_cast<std::int32_t>(model_part_total(model)));
    game_call<GameFn::run_draw_script>(model.part_flags_or_script().get(), 0u);
  }
  return model.address();
}

void model_cache_add(std::uint32_t model, std::uint32_t name) {
  if (link_cache_entry(CacheLists::models, model, name) == 0) {
    fail_picture_load(GameFn::model_cache_add, {LoadReportLine::text(kModelNoEntryLines[0]),
                                                LoadReportLine::text(kModelNoEntryLines[1])});
  }
}

void model_release(std::uint32_t model) {
  release_list_entry<CacheEntry>(CacheLists::models, model, &CacheEntry::item, &free_cached_model);
}

void model_mark_part_hidden(std::uint32_t model, std::int32_t part) {
  set_part_flag(model, part, 1);
}

void model_clear_part_hidden(std::uint32_t model, std::int32_t part) {
  set_part_flag(model, part, 0);
}
