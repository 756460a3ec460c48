/*
 * Loads a resource made of an index and items, and turns item numbers into addresses inside the
 * loaded data. The caller's record keeps the offset table's address, 2 bytes past the block's
 * start, so both freeing and item lookup subtract 2 to get back to the block.
 */
#include "game/resources/resource_bundles.h"

#include "game/binding/game_function.h"
#include "game/shell/fatal_end.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kIndexStart = 2;  // the offset table follows the 16-bit count
constexpr std::uint32_t kOffsetBytes = 4;
constexpr std::uint32_t kNoSuchItemMessage = 0x4F171D;
constexpr std::uint32_t kNoSuchItemExitCode = 1;

void empty_bundle(std::uint32_t bundle) {
  wr16(bundle + kBundleCount, 0);
  wr32(bundle + kBundleClearedWord, 0);
  wr32(bundle + kBundleTable, 0);
}

}  // namespace

std::uint32_t load_bundle(std::uint32_t bundle, std::uint32_t name) {
  if (name == 0) {
    empty_bundle(bundle);
    return bundle;
  }
  GuestFrame size(4);
  const std::uint32_t data = game_call<GameFn::load_resource>(name, size.address());
  if (data == 0) {
    empty_bundle(bundle);
    return bundle;
  }
  // The index is the bundle's own data: data too short for its count, or for
  // the count itself, would hand out words read from beyond the block.
  const std::uint32_t bytes = rd32(size.address());
  const std::uint16_t count = bytes < kIndexStart ? 0 : rd16(data);
  // A count of 3 needs 2 + 4 * 3 = 14 bytes. Data too short for the count itself was given 0 items
  // and still fails here, as 2 bytes are the least.
  if (bytes < kIndexStart + std::uint64_t{kOffsetBytes} * count) {
    game_call<GameFn::release_resource>(data);
    empty_bundle(bundle);
    return bundle;
  }
  wr16(bundle + kBundleCount, count);
  wr32(bundle + kBundleTable, data + kIndexStart);
  return bundle;
}

std::uint32_t free_bundle(std::uint32_t bundle) {
  const std::uint32_t table = rd32(bundle + kBundleTable);
  // The record still points at the released block afterwards, so it must be loaded again before
  // another lookup or free.
  if (table != 0) game_call<GameFn::release_resource>(table - kIndexStart);
  return bundle;
}

std::uint32_t get_bundle_item(std::uint32_t bundle, std::uint32_t n) {
  const auto item = static_cast<std::int16_t>(n);
  const auto count = static_cast<std::int16_t>(rd16(bundle + kBundleCount));
  // Both numbers are signed 16-bit values: n = 0xFFFF becomes item -1 and is turned away.
  if (item < 0 || item >= count) {
    call_fatal_error(GameFn::get_bundle_item, kNoSuchItemExitCode, kNoSuchItemMessage);
  }
  const std::uint32_t table = rd32(bundle + kBundleTable);
  // Offsets count from the data's start, not the table's. With data at 0x1000 the table is at
  // 0x1002, and an offset of 14 gives 0x100E.
  return table + rd32(table + kOffsetBytes * static_cast<std::uint32_t>(item)) - kIndexStart;
}
