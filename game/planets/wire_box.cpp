/*
 * Turns a corner, three cell counts and a step into six families of parallel lines, two for each
 * wall. The end points of all six are written to a WireGridBuffers, projected together, and only
 * then are the families of the requested walls drawn. The order write, project, draw, release must
 * hold, as each stage reads what the one before it left in the buffers.
 */
#include "game/planets/wire_box.h"

#include <cstdint>
#include <utility>

#include "game/planets/wire_grid.h"

namespace {

constexpr std::uint32_t kWireBoxColour = 134;
constexpr std::uint32_t kWallAtCornerX = 1;
constexpr std::uint32_t kWallAtFarZ = 2;
constexpr std::uint32_t kWallAtCornerY = 4;

// Keeps the low 16 bits as a signed number: 40000 becomes -25536.
std::int32_t box_coordinate(std::int32_t value) { return static_cast<std::int16_t>(value); }

}  // namespace

void map3d_draw_wire_box(std::uint32_t walls, std::uint32_t nx, std::uint32_t ny,
                         std::uint32_t nz, std::uint32_t step, GuestByValue<3> corner,
                         std::uint32_t clip) {
  const auto cells_x = static_cast<std::int16_t>(nx);
  const auto cells_y = static_cast<std::int16_t>(ny);
  const auto cells_z = static_cast<std::int16_t>(nz);
  const auto s = static_cast<std::int16_t>(step);
  const std::int32_t x0 = box_coordinate(static_cast<std::int32_t>(corner.words[0]));
  const std::int32_t y0 = box_coordinate(static_cast<std::int32_t>(corner.words[1]));
  const std::int32_t z0 = box_coordinate(static_cast<std::int32_t>(corner.words[2]));
  // The low 16 bits of a product depend only on the low 16 bits of its factors, so the uncut
  // arguments serve here. Step 300 with 200 cells gives 60000, kept as -5536.
  const std::int32_t span_x = box_coordinate(static_cast<std::int32_t>(step * nx));
  const std::int32_t span_y = box_coordinate(static_cast<std::int32_t>(step * ny));
  const std::int32_t span_z = box_coordinate(static_cast<std::int32_t>(step * nz));
  const std::int32_t far_x = box_coordinate(x0 + span_x);
  const std::int32_t far_y = box_coordinate(y0 + span_y);
  const std::int32_t far_z = box_coordinate(z0 + span_z);

  // With a minimum of 0 the capacity is just the entry count.
  const WireGridBuffers grid(GameFn::map3d_draw_wire_box,
                             grid_entry_count(cells_x, cells_y, cells_z), 0,
                             {88, kWireBoxPointsNoMemoryMessage},
                             {90, kWireBoxScreenNoMemoryMessage});
  const auto families = grid_families(cells_x, cells_y, cells_z);
  using Line = std::pair<MapCoordinates, MapCoordinates>;
  // The order of the six calls must match grid_families, whose line counts follow the axis each
  // family steps along: y, x, y, z, z, x.
  grid.write_family(families[0], static_cast<std::int16_t>(y0), s, [&](std::int32_t y) {
    return Line{{x0, y, far_z}, {far_x, y, far_z}};
  });
  grid.write_family(families[1], static_cast<std::int16_t>(x0), s, [&](std::int32_t x) {
    return Line{{x, y0, far_z}, {x, far_y, far_z}};
  });
  grid.write_family(families[2], static_cast<std::int16_t>(y0), s, [&](std::int32_t y) {
    return Line{{x0, y, z0}, {x0, y, far_z}};
  });
  grid.write_family(families[3], static_cast<std::int16_t>(z0), s, [&](std::int32_t z) {
    return Line{{x0, y0, z}, {x0, far_y, z}};
  });
  grid.write_family(families[4], static_cast<std::int16_t>(z0), s, [&](std::int32_t z) {
    return Line{{x0, y0, z}, {far_x, y0, z}};
  });
  grid.write_family(families[5], static_cast<std::int16_t>(x0), s, [&](std::int32_t x) {
    return Line{{x, y0, z0}, {x, y0, far_z}};
  });

  grid.project_and_clip(clip);
  // Pairs each wall bit with its two families; walls = 5 draws families 2, 3, 4 and 5.
  const struct {
    std::uint32_t bit;
    std::size_t first_family, second_family;
  } wall_families[] = {{kWallAtCornerX, 2, 3}, {kWallAtFarZ, 0, 1}, {kWallAtCornerY, 4, 5}};
  for (const auto& wall : wall_families) {
    if ((walls & wall.bit) == 0) continue;
    grid.draw_family(families[wall.first_family], kWireBoxColour);
    grid.draw_family(families[wall.second_family], kWireBoxColour);
  }
  grid.release();
}
