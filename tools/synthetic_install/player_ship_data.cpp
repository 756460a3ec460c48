// The player's ship between scenes: its set of systems, every one whole.
// The library and the movie replay screen ask how well its computer
// systems work.
#include <cstdint>

#include "game/records/space_screen_globals.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"

namespace {

constexpr std::int32_t kPlayersSetKind = 2;
constexpr std::int32_t kWholeSystem = 100;
// The double that scales a system's value over its maximum to a percentage.
constexpr std::uint32_t kSystemPctScale = 0x4F8163;

}  // namespace

void lay_out_player_ship_systems(InstallFiles&) {
  const ShipSystemSet set(reserve_made_up(ShipSystemSet::kBytes));
  put_text(set.name(), "Harbour skiff");
  const std::uint32_t systems =
      reserve_made_up(ShipSystem::kBytes * ShipSystemSet::kPlayerSystems);
  set.systems().set(systems);
  set.count().set(ShipSystemSet::kPlayerSystems);
  set.kind().set(kPlayersSetKind);
  for (std::int32_t id = 0; id < ShipSystemSet::kPlayerSystems; ++id) {
    const ShipSystem system = set.system(static_cast<std::uint32_t>(id));
    system.value().set(kWholeSystem);
    system.value2().set(kWholeSystem);
    system.maximum().set(kWholeSystem);
  }
  wrf64(kSystemPctScale, 100.0);
  kPlayerShipSystemsPointer.set(set.address());
}
