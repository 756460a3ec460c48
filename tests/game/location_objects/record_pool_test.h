// The record pool over the game's real lists and the shell heap fakes, with
// objects and script records made in guest memory, the location record of
// the object tests in a location of the test's choice, and the formats of
// the pool's debug lines poked so that the fake print records their values.
#pragma once

#include <cstdint>
#include <vector>

#include "game/location_objects/pool_records.h"
#include "tests/game/support/script_test.h"

class PoolTest : public ScriptTest {
 protected:
  void SetUp() override;

  // Makes `number` the current location.
  static void enter_location(std::int32_t number);
  static void set_clock(std::uint32_t clock);

  // The listed records, from the head on, and the pool's blocks, the newest
  // first.
  static std::vector<std::uint32_t> pool_records();
  static std::vector<std::uint32_t> pool_blocks();
  // The kinds of the listed records of `owner`, in list order.
  static std::vector<std::int32_t> kinds_of(std::int32_t owner);

  // A record of `kind` for `owner`, carved from the pool and listed; the
  // location-bound kinds belong to `location`.
  static std::uint32_t add_record(std::int32_t owner, PoolKind kind, std::int32_t location = 0);
};
