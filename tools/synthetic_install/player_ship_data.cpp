// The template of the player's ship systems, which the game's start-up
// copies into the player's set: every system whole. The library and the
// movie replay screen ask how well its computer systems work.
#include <cstdint>

#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tools/synthetic_install/install_data.h"

namespace {

constexpr std::uint32_t kPlayerSystemsTemplate = 0x562A28;
constexpr std::int32_t kWholeSystem = 100;
// The double that scales a system's value over its maximum to a percentage.
constexpr std::uint32_t kSystemPctScale = 0x4F8163;

}  // namespace

void lay_out_player_ship_systems(InstallFiles&) {
  for (std::int32_t id = 0; id < ShipSystemSet::kPlayerSystems; ++id) {
    const ShipSystem system(kPlayerSystemsTemplate + ShipSystem::kBytes * static_cast<std::uint32_t>(id));
    system.value().set(kWholeSystem);
    system.value2().set(kWholeSystem);
    system.maximum().set(kWholeSystem);
  }
  wrf64(kSystemPctScale, 100.0);
}
