// A guest machine for journeys: a started world database, the ship at a
// position, a destination in the journey record, the game's constants poked
// as doubles, and the picture array and sound entries of the world screens.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "game/starmap/database/world_database.h"
#include "tests/game/starmap/database/world_database_test.h"

using Triple = std::array<std::int32_t, 3>;

inline constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

class JourneyTest : public WorldDatabaseTest {
 protected:
  void SetUp() override;

  // The sound entries and the names of the streamed sounds.
  static constexpr std::uint32_t kClick = 0x00310010;
  static constexpr std::uint32_t kConfirm = 0x00310020;
  static constexpr std::uint32_t kRefuse = 0x00310030;
  static constexpr std::uint32_t kDepartureName = 0x00311000;
  static constexpr std::uint32_t kLoweredName = 0x00311100;
  static constexpr std::uint32_t kNoDriveName = 0x00311200;
  static constexpr std::uint32_t kDrive1LimitName = 0x00311300;
  static constexpr std::uint32_t kDrive1NoDriveName = 0x00311400;
  // The picture array: item n is kPictureBase + n.
  static constexpr std::uint32_t kPictureArray = 0x00312000;
  static constexpr std::uint32_t kPictureBase = 0x00700000;
  static constexpr std::uint32_t kWorldVolume = 77;

  static WorldDatabase database() { return world_database(); }
  static void set_ship(const Triple& position);
  static void set_destination(const Triple& position);
  static Triple ship();
  static void poke_double(std::uint32_t address, double value);
  // The six calendar fields of the settings.
  static void set_travel_time(const std::vector<std::int32_t>& fields);
  // The sound entries played at the world's volume, oldest first.
  std::vector<std::uint32_t> played_entries() const;
  // The names of the streamed sounds played and waited for.
  std::vector<std::uint32_t> waited_sounds() const;
};
