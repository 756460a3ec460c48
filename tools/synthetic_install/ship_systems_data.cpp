// The templates of the ships' system sets, which the game copies into the
// player's set at its start and into a ship's set as it is made: every
// system whole (100 of 100) and of the category that takes no value step,
// but the player's shields. The library and the movie replay screen ask how
// well the player's computer systems work; a space visit's ships fly and
// fight with them, and a hit on the player's ship breaks the shield of its
// side and knocks out systems behind it.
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
// The doubles that scale a system's value over its maximum and a ship's
// values over its maxima to percentages; the second sets the strength of
// the blast a destroyed ship throws at its target.
constexpr std::uint32_t kSystemPctScale = 0x4F8163;
constexpr std::uint32_t kAllSystemsPctScale = 0x4F81CB;
// The strength in percent that stands for a whole ship: a ship of the scene
// whose object gives another strength has its values and maxima scaled by
// the ratio.
constexpr std::uint32_t kFullStrengthAmount = 0x4F848C;

// The player's first eight systems are the shields of the eight sides.
constexpr std::int32_t kPlayerShields = 8;
constexpr std::int32_t kShieldCategory = 7;
// A hit that breaks a shield goes through the four damage classes of the
// systems behind it, in each knocking out one system (a draw that misses
// one time in three) and losing that system's weight. A system outweighs
// any hit, so the first one knocked out uses the hit up; only a hit whose
// four draws all miss goes on to the critical damage that can end the
// ship. Runs of nine systems make the classes, so that every shield has
// systems of all four behind it.
constexpr std::int32_t kSystemsPerDamageClass = 9;
constexpr std::int32_t kSystemWeight = 10000;

ShipSystem template_system(std::uint32_t address, std::int32_t id) {
  return ShipSystem(address + ShipSystem::kBytes * static_cast<std::uint32_t>(id));
}

void lay_out_player_shields_and_damage() {
  for (std::int32_t id = 0; id < ShipSystemSet::kPlayerSystems; ++id) {
    const ShipSystem system = template_system(kPlayerSystemsTemplate, id);
    if (id < kPlayerShields) system.category().set(kShieldCategory);
    system.hit_code().set(id / kSystemsPerDamageClass);
    system.weight().set(kSystemWeight);
  }
}

}  // namespace

void lay_out_ship_system_templates(InstallFiles&) {
  for (const auto& [address, count] :
       {std::pair{kPlayerSystemsTemplate, ShipSystemSet::kPlayerSystems},
        std::pair{kOtherSystemsTemplate, ShipSystemSet::kOtherSystems}})
    for (std::int32_t id = 0; id < count; ++id) {
      const ShipSystem system = template_system(address, id);
      system.category().set(kSteadyCategory);
      system.value().set(kWholeSystem);
      system.value2().set(kWholeSystem);
      system.maximum().set(kWholeSystem);
    }
  lay_out_player_shields_and_damage();
  wrf64(kSystemPctScale, 100.0);
  wrf64(kAllSystemsPctScale, 100.0);
  wrf64(kFullStrengthAmount, 100.0);
}
