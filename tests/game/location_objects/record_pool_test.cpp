/*
 * Prepares the record pool in guest memory for a test and reads it back for the checks. Set-up
 * runs the base fixture first, then pokes formats for the debug lines that print values and enters
 * location 3. Records are made through the game's own functions, while the readers follow the
 * lists from their heads, so a test compares what the game wrote with the links themselves.
 */
#include "tests/game/location_objects/record_pool_test.h"

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/records/location_record.h"
#include "game/location_objects/record_pool.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The pool's debug lines that print values, with as many conversions.
constexpr struct {
  std::uint32_t address;
  const char* format;
} kValueLines[] = {
    {0x500E14, "save triggers %d\n"}, {0x500E44, "trigger %d %d\n"},
    {0x500E7F, "restored %d %d\n"},   {0x5010A6, "next %d %d\n"},
    {0x5010CF, "dropped %d %d\n"},    {0x5010F3, "moved %d %d\n"},
};

}  // namespace

void PoolTest::SetUp() {
  ScriptTest::SetUp();
  for (const auto& line : kValueLines) poke_text(line.address, line.format);
  enter_location(3);
}

void PoolTest::enter_location(std::int32_t number) {
  wr32(kTestLocation + kLocationNumber, static_cast<std::uint32_t>(number));
}

void PoolTest::set_clock(std::uint32_t clock) { wr32(kGameClock, clock); }

std::vector<std::uint32_t> PoolTest::pool_records() {
  std::vector<std::uint32_t> records;
  for (std::uint32_t record = rd32(kPoolRecords); record != 0;
       record = rd32(record + kPoolRecordNext))
    records.push_back(record);
  return records;
}

std::vector<std::uint32_t> PoolTest::pool_blocks() { return list_data(rd32(kPoolBlocks)); }

std::vector<std::int32_t> PoolTest::kinds_of(std::int32_t owner) {
  std::vector<std::int32_t> kinds;
  for (const std::uint32_t record : pool_records())
    if (rds32(record + kPoolRecordOwner) == owner) kinds.push_back(rds32(record + kPoolRecordKind));
  return kinds;
}

std::uint32_t PoolTest::add_record(std::int32_t owner, PoolKind kind, std::int32_t location) {
  // Carving does not list the record. Owner, kind and location are filled in first, and the append
  // then makes it visible to pool_records and kinds_of.
  const std::uint32_t record =
      game_call<GameFn::record_pool_alloc>(pool_record_bytes(kind), 0u);
  wr32(record + kPoolRecordOwner, static_cast<std::uint32_t>(owner));
  wr32(record + kPoolRecordKind, static_cast<std::uint32_t>(kind));
  // The kind has to be in the pool's table, as its entry is read here. For a kind that is not
  // location-bound, `location` is ignored.
  if (pool_kind_info(static_cast<std::int32_t>(kind))->location_bound)
    wr32(record + kPoolRecordLocation, static_cast<std::uint32_t>(location));
  game_call<GameFn::record_pool_append>(record);
  return record;
}
