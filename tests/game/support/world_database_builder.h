// The world database resource as tests build it: the fields of the image
// hold a pattern of their offsets (so that a copy that misses or moves a
// byte shows), then the first-place table of the 512 top entries and one
// flag word per place, 0 unless a test names it.
//
//   WorldDatabasePlan world;
//   world.places[292] = 3;   // top entry 292 owns three places
//   serve_resource("WORLD.DB", world.image());
#pragma once

#include <cstdint>
#include <map>

#include "tests/support/bytes.h"

struct WorldDatabasePlan {
  // The number of places of each top entry; the others have none.
  std::map<std::int32_t, std::int16_t> places;
  // Flag words by place number.
  std::map<std::int16_t, std::uint16_t> flags;

  std::int16_t place_count() const;
  // The first place of top entry `entry`.
  std::int16_t first_place(std::int32_t entry) const;
  Bytes image() const;
};
