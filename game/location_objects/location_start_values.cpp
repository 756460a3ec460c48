#include "game/location_objects/location_start_values.h"

#include "game/records/location_record.h"
#include "game/location_objects/location_scene.h"

namespace {

struct StartValue {
  std::uint32_t offset;
  std::uint32_t bytes;
};

// The fields that start as -1 (none): ids, scene and location numbers,
// destinations, the scene attributes and the values the scene-state chunk
// keeps.
constexpr StartValue kStartValues[] = {
    {kLocationSecondActor, 4},
    {kLocationActor, 4},
    {kLocationValue28, 4},
    {kLocationScene, 4},
    {kLocationNumber, 4},
    {kLocationArrivalVariant, 4},
    {kLocationValue44, 4},
    {kLocationDestinationScene, 4},
    {kLocationDestination, 4},
    {kLocationDestinationVariant, 4},
    // The scene attributes, in the placement's layout.
    {kLocationPlacement + kPlacementId, 2},
    {kLocationPlacement + kPlacementActionObject, 4},
    {kLocationPlacement + kPlacementActionKind, 1},
    {kLocationPlacement + kPlacementActor, 16},  // actor, tool, x and y
    {kLocationPlacement + kPlacementFirstText, 4},
    {kLocationPlacement + kPlacementObjectsHidden, 3},
    {kLocationByte96, 1},
    {kLocationValue100, 4},
    {kLocationValues104, 12},
    {kLocationValue192, 4},
    {kLocationValue196, 4},
    {kLocationValues200, 8},
};

}  // namespace

void write_location_start_values(std::uint32_t record) {
  for (const StartValue& value : kStartValues)
    for (std::uint32_t i = 0; i < value.bytes; ++i) wr8(record + value.offset + i, 0xFF);
}
