// Polygon corners for the scan set-up, poked into consecutive `ScreenVertex`
// records.
#pragma once

#include <cstdint>
#include <vector>

#include "game/records/render_object_records.h"

struct ScreenCorner {
  std::int32_t x, y;
  std::int32_t depth = 0, fog = 0, light = 0, u = 0, v = 0;
};

// Writes the corners from `address` on and returns it.
inline std::uint32_t poke_screen_corners(std::uint32_t address,
                                         const std::vector<ScreenCorner>& corners) {
  for (std::size_t k = 0; k < corners.size(); ++k) {
    const ScreenVertex v{address + ScreenVertex::kBytes * static_cast<std::uint32_t>(k)};
    const ScreenCorner& c = corners[k];
    v.sx().set(c.x);
    v.sy().set(c.y);
    v.depth().set(c.depth);
    v.fog_level().set(c.fog);
    v.light_level().set(c.light);
    v.u().set(c.u);
    v.v().set(c.v);
  }
  return address;
}
