/*
 * Writes the speed tables and scales into guest memory and runs the travel time conversion for the
 * tests derived from this fixture.
 */
#include "tests/game/starmap/texts/travel_test.h"

#include <ostream>

#include "runtime/machine/guest_memory.h"

void TravelTest::set_low_speed(std::int32_t code, std::uint32_t speed) {
  // Low codes count from 1, so code 1 is entry 0; high speeds take the entry index directly.
  wr32(kLowSpeeds + 4 * static_cast<std::uint32_t>(code - 1), speed);
}

void TravelTest::set_high_speed(std::int32_t index, std::uint32_t speed) {
  wr32(kHighSpeeds + 4 * static_cast<std::uint32_t>(index), speed);
}

void TravelTest::set_double(std::uint32_t address, double value) { guest_write(address, value); }

TravelTime TravelTest::time_for(std::int32_t code, double distance) {
  return call_travel_time(kTravelState, code, distance);
}

void PrintTo(const TravelTime& time, std::ostream* out) {
  *out << time.years << "y " << time.months << "mo " << time.days << "d " << time.hours << "h "
       << time.minutes << "m " << time.seconds << "s";
}
