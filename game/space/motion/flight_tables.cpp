/*
 * Looks up the flight model's tables in guest memory, with one shared clamp that keeps reads
 * inside each table.
 */
#include "game/space/motion/flight_tables.h"

#include <algorithm>

#include "runtime/machine/guest_memory.h"

namespace {

std::uint32_t flight_table_entry(std::uint32_t table, std::uint32_t entries,
                                 std::uint32_t magnitude) {
  // Entries are four bytes wide; with 84 entries, magnitude 90 reads entry 83 at offset 332.
  return table + 4 * std::min(magnitude, entries - 1);
}

}  // namespace

std::int32_t turn_response(std::uint32_t magnitude) {
  return static_cast<std::int32_t>(
      rd32(flight_table_entry(kTurnResponseTable, kTurnResponseEntries, magnitude)));
}

float throttle_speed(std::uint32_t magnitude) {
  return rdf32(flight_table_entry(kThrottleSpeedTable, kThrottleSpeedEntries, magnitude));
}

float manoeuvre_factor(std::uint32_t magnitude) {
  return rdf32(flight_table_entry(kManoeuvreFactorTable, kManoeuvreFactorEntries, magnitude));
}
