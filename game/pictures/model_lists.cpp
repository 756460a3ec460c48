/*
 * Loads a list file and then the models and texture tables that it names. The file gives a count
 * and then one entry more than that; the extra last entry is read but not loaded. The block joins
 * the cache's block list before its entries are walked, and the model pointers are written back
 * into it.
 */
#include "game/pictures/model_lists.h"

#include <cstdint>
#include <string>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/pictures/cache_records.h"
#include "game/pictures/load_report.h"
#include "game/pictures/model_library_file.h"

namespace {

// Texts of the game's data: the load report's lines.
constexpr std::uint32_t kListNotFoundLine = 0x501D64;
constexpr NoBlockReport kNoBlock{0x501DA0, 0x501DC0};
constexpr std::uint32_t kNoBlockEntryLines[] = {0x501DE0, 0x501E14};

constexpr std::uint32_t kCountBytes = 4;

// Reads the list's file into a new block: the block and the count of
// entries before the last.
std::pair<std::uint32_t, std::uint32_t> read_model_list(std::uint32_t name) {
  ModelLibraryFile file(GameFn::model_list_load, name, kListNotFoundLine);
  const std::uint32_t count = file.read_header_value(kCountBytes);
  // Widened before the addition: a count of 4294967295 would wrap to 0 entries in 32 bits, and the
  // block would be far too small for the loop over the entries.
  const std::uint64_t bytes = (std::uint64_t{count} + 1) * ModelListEntry::kBytes;
  if (bytes > UINT32_MAX) {
    file.fail_because("counts " + std::to_string(count) + " entries, more than a file holds");
  }
  const std::uint32_t block = file.allocate(static_cast<std::uint32_t>(bytes), kNoBlock);
  file.read_block(block, static_cast<std::uint32_t>(bytes));
  return {block, count};
}

}  // namespace

void model_list_load(std::uint32_t name) {
  const auto [block, count] = read_model_list(name);
  game_call<GameFn::cache_add_block>(block);
  GuestFrame names(2 * kRecordNameBytes);
  const std::uint32_t model_name = names.address();
  const std::uint32_t table_name = model_name + kRecordNameBytes;
  for (std::uint32_t i = 0; i < count; ++i) {
    const ModelListEntry entry(block + i * ModelListEntry::kBytes);
    copy_guest_text_bounded(model_name, entry.model_name(), kRecordNameBytes);
    copy_guest_text_bounded(table_name, entry.texture_table_name(), kRecordNameBytes);
    // model_load does not return 0, so the pointer is stored without a test and used at once for
    // the texture table.
    entry.model().set(game_call<GameFn::model_load>(model_name));
    game_call<GameFn::model_load_textured>(entry.model().get(), table_name);
  }
}

std::uint32_t cache_add_block(std::uint32_t block) {
  const BlockEntry entry(game_call<GameFn::picture_alloc>(BlockEntry::kBytes));
  if (entry.address() == 0) {
    fail_picture_load(GameFn::cache_add_block, {LoadReportLine::text(kNoBlockEntryLines[0]),
                                                LoadReportLine::text(kNoBlockEntryLines[1])});
  }
  entry.block().set(block);
  // Puts the entry at the head: it takes over the old head as its next before the head is
  // replaced, or the rest of the list would be lost.
  entry.next().set(CacheLists::blocks.get());
  CacheLists::blocks.set(entry.address());
  return entry.address();
}
