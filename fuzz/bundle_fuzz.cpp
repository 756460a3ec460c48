// A bundle, the outside input of the bundle reader: loaded into a record,
// counted, every item's address asked for (and one past the last, which ends
// the game by design), then released. The reader may read nothing behind the
// resource and write nothing but the record; a loaded bundle's index lies
// inside the resource and each item's address is the data's start plus its
// offset.
// Input: the resource.
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "fuzz/world_resources.h"
#include "game/binding/game_function.h"
#include "game/resources/resource_bundles.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/resource_blob_fakes.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

constexpr std::uint32_t kRecord = 0x00C00000;
constexpr std::uint32_t kRecordBytes = 16;
// Bytes behind the record that must keep their value.
constexpr std::uint32_t kGuardBytes = 64;
constexpr std::uint8_t kGuardByte = 0xCD;
// The items asked for: the reader's cost does not grow with them.
constexpr std::int32_t kMostItems = 300;

void check_record_guard() {
  for (std::uint32_t i = 0; i < kGuardBytes; ++i)
    if (rd8(kRecord + kRecordBytes + i) != kGuardByte) fail("a write behind the record", i);
}

void check_loaded(std::span<const std::uint8_t> resource) {
  const std::uint32_t table = rd32(kRecord + kBundleTable);
  const std::uint16_t count = rd16(kRecord + kBundleCount);
  if (table == 0) {
    if (count != 0) fail("an empty bundle with a count", count);
    return;
  }
  if (g_resource_blobs.loads.empty()) fail("a table without a load", table);
  const BlobLoad& load = g_resource_blobs.loads.back();
  if (table != load.block + 2) fail("a table that is not the loaded data's", table);
  if (2 + 4 * std::uint64_t{count} > resource.size()) fail("an index past the resource", count);
  const auto items = static_cast<std::int16_t>(count);
  for (std::int32_t item = 0; item < items && item < kMostItems; ++item) {
    const std::uint32_t address =
        game_call<GameFn::get_bundle_item>(kRecord, static_cast<std::uint32_t>(item));
    if (address != load.block + rd32(table + 4 * static_cast<std::uint32_t>(item)))
      fail("an item that is not at its offset", static_cast<std::uint32_t>(item));
  }
}

}  // namespace

FUZZ_TARGET(bundle_fuzz)(const std::uint8_t* data, std::size_t size) {
  reset_game_machine();
  reset_world_resources();
  use_guarded_heap();
  const std::span<const std::uint8_t> resource(data, size);
  serve_resource("FUZZ.BND", resource);
  guest_zero_range(kRecord, kRecordBytes);
  for (std::uint32_t i = 0; i < kGuardBytes; ++i) wr8(kRecord + kRecordBytes + i, kGuardByte);
  const std::uint32_t name = guest_text_copy("FUZZ.BND");

  game_call<GameFn::load_bundle>(kRecord, name);
  check_loaded(resource);
  const auto count = static_cast<std::int16_t>(game_call<GameFn::indexed_resource_count>(kRecord));
  if (count != static_cast<std::int16_t>(rd16(kRecord + kBundleCount)))
    fail("a count that is not the record's", static_cast<std::uint32_t>(count));
  ran_to_its_end([&] {
    game_call<GameFn::get_bundle_item>(kRecord, static_cast<std::uint32_t>(count));
    fail("an item past the count", static_cast<std::uint32_t>(count));
  });
  game_call<GameFn::free_bundle>(kRecord);
  check_nothing_read_behind_resources();
  check_record_guard();
  if (!overrun_heap_blocks().empty()) fail("a write outside a heap block");
  return 0;
}
