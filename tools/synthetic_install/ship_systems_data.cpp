// The templates of the ships' system sets, which the game copies into the
// player's set at its start and into a ship's set as it is made: every
// system whole (100 of 100) and of the category that takes no value step.
// The library and the movie replay screen ask how well the player's computer
// systems work; a space visit's ships fly and fight with them.
#include <cstdint>
#include <utility>

#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tools/synthetic_install/install_data.h"

namespace {

constexpr std::uint32_t kPlayerSystemsTemplate = 0x562A28;
constexpr std::uint32_t kOtherSystemsTemplate = 0x563F7C;
constexpr std::int32_t kSteadyCategory = 13;
constexpr std::int32_t kWholeSystem = 100;
// The double that scales a system's value over its maximum to a percentage.
constexpr std::uint32_t kSystemPctScale = 0x4F8163;

}  // namespace

void lay_out_ship_system_templates(InstallFiles&) {
  for (const auto& [address, count] :
       {std::pair{kPlayerSystemsTemplate, ShipSystemSet::kPlayerSystems},
        std::pair{kOtherSystemsTemplate, ShipSystemSet::kOtherSystems}})
    for (std::int32_t id = 0; id < count; ++id) {
      const ShipSystem system(address + ShipSystem::kBytes * static_cast<std::uint32_t>(id));
      system.category().set(kSteadyCategory);
      system.value().set(kWholeSystem);
      system.value2().set(kWholeSystem);
      system.maximum().set(kWholeSystem);
    }
  wrf64(kSystemPctScale, 100.0);
}
