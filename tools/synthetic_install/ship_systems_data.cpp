// The templates of the ships' system sets, which the game copies into the
// player's set at its start and into a ship's set as it is made: every
// system whole (100 of 100) and of the category that takes no value step,
// but the shields. The library and the movie replay screen ask how well the
// player's computer systems work; a space visit's ships fly and fight with
// them, the damage check rates each ship by them, a hit on the player's ship
// breaks the shield of its side and knocks out systems behind it, and the
// player's shots wear an opponent's shields down. The game's tables of the
// level changes let a script put the levels of the player's systems back.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "game/space/hits/hit_steps.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tools/synthetic_install/image_tables.h"
#include "tools/synthetic_install/install_data.h"

namespace {

constexpr std::uint32_t kPlayerSystemsTemplate = 0x562A28;
constexpr std::uint32_t kOtherSystemsTemplate = 0x563F7C;
constexpr std::int32_t kSteadyCategory = 13;
constexpr std::int32_t kWholeSystem = 100;
// The clock units (291 a second) a system takes to gain or give back one
// unit of its value: a drained shield recharges from the ship's store at
// ten units a second. A system without a period would make up an endless
// number of units at its first step.
constexpr std::int32_t kUnitPeriod = 29;
// The doubles that scale a system's value over its maximum and a ship's
// values over its maxima to percentages; the second sets the strength of
// the blast a destroyed ship throws at its target.
constexpr std::uint32_t kSystemPctScale = 0x4F8163;
constexpr std::uint32_t kAllSystemsPctScale = 0x4F81CB;
// The doubles that scale the value sums of the fixed groups of systems over
// their maximum sums to percentages (systems 0-5, 17-19, 8-11, 15-16, 0-7,
// 32-34, 13-18, 27-31 and 8-12, in this order): the damage check rates a
// ship by them, and a warp needs its groups' shares.
constexpr std::uint32_t kGroupPctScales[] = {0x4F8183, 0x4F818B, 0x4F8193, 0x4F819B, 0x4F81A3,
                                             0x4F81AB, 0x4F81B3, 0x4F81BB, 0x4F81C3};
// The share of a system's level maximum by which a script's change raises
// or lowers its level, for a change by category and for one of a single
// system.
constexpr std::uint32_t kLevelStepFractions[] = {0x4F8046, 0x4F804A, 0x4F8102, 0x4F8106};
constexpr float kLevelStepFraction = 0.25F;
// The two regulated power categories' condition: the regulator's
// percentage and the system's share, each out of a hundred.
constexpr std::uint32_t kRegulatedConditionScales[] = {0x4F81D3, 0x4F81DB, 0x4F81E3, 0x4F81EB};
// The strength in percent that stands for a whole ship: a ship of the scene
// whose object gives another strength has its values and maxima scaled by
// the ratio.
constexpr std::uint32_t kFullStrengthAmount = 0x4F848C;

// The player's first eight systems are the shields of the eight sides;
// another ship's shields are its first ten systems but the two launchers
// its projectiles need, which no hit knocks out. The launchers are empty:
// the opponents fire their beams only, whose hits a shield holds (a
// projectile drains a shield until it lets the hits through to the random
// damage behind it, which may end the ship).
constexpr std::int32_t kPlayerShields = 8;
constexpr std::int32_t kOtherShields[] = {0, 1, 2, 3, 6, 7, 8, 9};
constexpr std::int32_t kLaunchers[] = {4, 5};
constexpr std::int32_t kUnhitDamageClass = 4;
// A hit that breaks a shield goes through the four damage classes of the
// systems behind it, in each knocking out one system (a draw that misses
// one time in three) and losing that system's weight. A system outweighs
// any hit, so the first one knocked out uses the hit up; only a hit whose
// four draws all miss goes on to the critical damage that can end the
// ship. Runs of nine systems make the classes, so that every shield has
// systems of all four behind it.
constexpr std::int32_t kSystemsPerDamageClass = 9;
constexpr std::int32_t kSystemWeight = 10000;
// A hit that a shield holds may knock out a system of the first class
// behind it: the player's first class is four systems that no rating of
// the ship counts, one of them behind every shield, so that such a hit
// takes out neither a shield (through which the next hit would break) nor
// the hull or the power. The shields and the rest of the first run of nine
// are of the second class.
constexpr std::int32_t kHeldHitSystems[] = {20, 24, 25, 26};
constexpr std::int32_t kHeldHitClass = 0, kSecondClass = 1;
// The other ships' beam mounts draw on their systems 8 and 9 (two of their
// shields) at a rate that the beams' time factor makes larger than any
// shield, so that a beam's step deals what the shield holds.
constexpr std::int32_t kBeamMountSystems[] = {8, 9};
constexpr std::int32_t kBeamMountRate = 1;

std::int32_t player_damage_class(std::int32_t id) {
  for (const std::int32_t held : kHeldHitSystems)
    if (id == held) return kHeldHitClass;
  return std::max(id / kSystemsPerDamageClass, kSecondClass);
}

ShipSystem template_system(std::uint32_t address, std::int32_t id) {
  return ShipSystem(address + ShipSystem::kBytes * static_cast<std::uint32_t>(id));
}

void lay_out_player_shields_and_damage() {
  for (std::int32_t id = 0; id < ShipSystemSet::kPlayerSystems; ++id) {
    const ShipSystem system = template_system(kPlayerSystemsTemplate, id);
    if (id < kPlayerShields) system.category().set(kShieldCategory);
    system.hit_code().set(player_damage_class(id));
    system.weight().set(kSystemWeight);
  }
}

// The other ships' shields, which the player's shots wear down, their
// launchers and their beam mounts' draw.
void lay_out_other_shields() {
  for (const std::int32_t id : kOtherShields)
    template_system(kOtherSystemsTemplate, id).category().set(kShieldCategory);
  for (const std::int32_t id : kLaunchers) {
    const ShipSystem launcher = template_system(kOtherSystemsTemplate, id);
    launcher.hit_code().set(kUnhitDamageClass);
    launcher.value().set(0);
    launcher.value2().set(0);
  }
  for (const std::int32_t id : kBeamMountSystems)
    template_system(kOtherSystemsTemplate, id).rate().set(kBeamMountRate);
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
      system.change_period().set(kUnitPeriod);
    }
  lay_out_player_shields_and_damage();
  lay_out_other_shields();
  wrf64(kSystemPctScale, 100.0);
  wrf64(kAllSystemsPctScale, 100.0);
  for (const std::uint32_t scale : kGroupPctScales) wrf64(scale, 100.0);
  wrf64(kFullStrengthAmount, 100.0);
  for (const std::uint32_t fraction : kLevelStepFractions) wrf32(fraction, kLevelStepFraction);
  for (const std::uint32_t scale : kRegulatedConditionScales) wrf64(scale, 100.0);
  poke_system_level_case_tables();
}
