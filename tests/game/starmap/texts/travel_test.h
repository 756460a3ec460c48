// A guest machine for the world's travel arithmetic: the travel state, the
// speed and rate tables and the scales of the game's data image in place.
#pragma once

#include <cstdint>

#include "game/records/travel_state.h"
#include "game/starmap/texts/travel_time.h"
#include "tests/game/starmap/texts/worldtext_test.h"

class TravelTest : public WorldTextTest {
 protected:
  static constexpr std::uint32_t kLowSpeeds = 0x560EA4;
  static constexpr std::uint32_t kHighSpeeds = 0x560D3C;

  static TravelState travel() { return TravelState(kTravelState); }
  static void set_low_speed(std::int32_t code, std::uint32_t speed);
  static void set_high_speed(std::int32_t index, std::uint32_t speed);
  static void set_double(std::uint32_t address, double value);

  // The six fields through `travel_time_from_speed_code`.
  static TravelTime time_for(std::int32_t code, double distance);
};

// The fields of the travel time in failure messages.
void PrintTo(const TravelTime& time, std::ostream* out);
