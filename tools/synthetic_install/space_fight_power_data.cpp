// The fight's player's ship starts crippled and recovers under its computer
// control before the opponents open fire (the generator's --space-fight):
// its shields are drained and a run of its systems is out of service, so
// that the damage check rates its power balance near 0; the outages are
// worked off a unit a second and the shields recharge from the store, so
// that the balance climbs by some 7 points a check (every 5 s) to full and
// the power manager takes each band's handler in turn.
//
// The ship's overall condition is an eighth of the balance, twice the
// shields' percentage, twice the power systems' (the store a tenth full,
// and less as it pays for the recovery; the generators whole), the
// percentage of systems 13 to 18 and twice that of systems 27 to 31. Those
// two groups hold a unit of a hundred, so that the condition starts near 3
// and climbs some 2 points a check to near 40: while it stays below a third
// of its target's, the flight step finds the ship outclassed within the
// flee distance and, once its target is the raider (the wreck, its first,
// is one it does not attack), warps it away, which its drive refuses. With
// the power systems below a tenth, each check sets their automatic targets
// from their values.
//
// The balance is 50 plus half the value percentage less half the outage
// percentage (and 35 more while the store and both generators hold more
// than 20, which the ship's generators, of 1 unit each, never do). The
// shields weigh most in the value sum: at the start it is 3 %, once they
// are full 100 %; the outages go from 100 % to 0 % in some 70 s, while the
// shields take as long to fill.
#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <vector>

#include "game/space/scene/space_scene_records.h"
#include "game/space/ships/automatic_targets.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/ship_creation_data.h"
#include "tools/synthetic_install/install_data.h"

namespace {

// The damage check's scale of the sums' percentages, the divisor that makes
// a generator's percentage word a fraction, and the fractions of a weak
// generator's maximum that each is run at.
constexpr std::uint32_t kSumPctScale = 0x4F8E94;
constexpr std::uint32_t kGeneratorWordDivisor = 0x4F8E9C;
constexpr std::uint32_t kLowGeneratorFractions[] = {0x4F8EA4, 0x4F8EAC};
constexpr double kPercent = 100.0;
constexpr double kLowGeneratorFraction = 0.5;
// The restoration's units made up by lateness: one more a second late
// (f32), none besides (f64). Without them every late step made up an
// indefinite number of units.
constexpr std::uint32_t kLatenessPerUnit = 0x4F85F9;
constexpr std::uint32_t kLatenessOffset = 0x4F85FD;
constexpr float kSecondOfLateness = 291.0F;

// The lists of system ids that the power manager's handlers set or lower
// the automatic targets of, each ended by the id 35: the shields (set in
// full while they are down), the beam mounts, the launchers and the
// sensors (shed first when the balance is low), the drive, the hull and
// the power systems.
constexpr std::uint32_t kListEnd = ShipSystemSet::kPlayerSystems;
struct SystemList {
  std::uint32_t address;
  std::vector<std::uint32_t> ids;
};
const SystemList kAutoTargetLists[] = {
    {kAutoTargetListA, {13, 14, 15, 16, 17, 18, kListEnd}},
    {kAutoTargetListB, {19, 20, 21, 22, kListEnd}},
    {kAutoTargetListC, {8, 9, 10, 11, 12, kListEnd}},
    {kAutoTargetListD, {13, 14, 15, 16, kListEnd}},
    {kAutoTargetListE, {17, 18, 19, 20, kListEnd}},
    {kAutoTargetListF, {21, 22, kListEnd}},
    {kAutoTargetListG, {0, 1, 2, 3, 4, 5, 6, 7, kListEnd}},
    {kAutoTargetListH, {27, 28, 29, kListEnd}},
    {kAutoTargetListI, {30, 31, kListEnd}},
    {kAutoTargetListJ, {32, 33, 34, kListEnd}},
};

// The player's systems: the shields drained and out of service for 5 units
// (which the first restoration, late by the whole time since the scene's
// start, works off at once), of 100 units (the most that the system
// profiles let them reach) that come back at a unit every 150 clock units;
// systems 8 to 12 and 24 to 26 out of service for 75 units (none of the
// groups whose loss holds the ship's program back); the hull whole at 100 and
// the store system holding the store's 2400 units (enough for every unit of
// outage and charge) of 24000, both regulated, so that neither counts in
// the value sum; the others whole at 1.
constexpr std::uint32_t kCrippledPlayerTemplate = 0x562A28;
constexpr std::uint32_t kShields = 8;
constexpr std::int32_t kShieldOutage = 5;
constexpr std::int32_t kShieldMaximum = 100;
constexpr std::int32_t kShieldChangePeriod = 150;
constexpr std::array<std::uint32_t, 8> kOutOfService = {8, 9, 10, 11, 12, 24, 25, 26};
constexpr std::int32_t kOutage = 75;
constexpr std::uint32_t kHull = 23;
constexpr std::int32_t kHullMaximum = 100;
constexpr std::uint32_t kStore = 32;
constexpr std::int32_t kStoreUnits = 2400, kStoreCapacity = 24000;
constexpr std::int32_t kStoreCategory = 5, kHullCategory = 6;
constexpr std::int32_t kSmallSystem = 1;
// The rated groups held low: a unit of a hundred, of the hull's category,
// whose values the balance does not count, and which moves a unit every
// 20 s at most.
struct SystemRun {
  std::uint32_t first, last;
};
constexpr SystemRun kLowRatedGroups[] = {{13, 18}, {27, 31}};
constexpr std::int32_t kLowRatedMaximum = 100;
constexpr std::int32_t kLowRatedChangePeriod = 5820;
// Beyond the raider, 506 units off, and the wreck, 1265.
constexpr std::uint32_t kFleeDistance = 0x4F8F3D;
constexpr float kFightFleeDistance = 1500.0F;

bool low_rated(std::uint32_t id) {
  return std::any_of(std::begin(kLowRatedGroups), std::end(kLowRatedGroups),
                     [id](const SystemRun& run) { return id >= run.first && id <= run.last; });
}

void set_whole(const ShipSystem& system, std::int32_t maximum) {
  system.maximum().set(maximum);
  system.value().set(maximum);
  system.value2().set(maximum);
}

void set_out_of_service(const ShipSystem& system, std::int32_t outage) {
  system.level().set(outage);
  system.level_max().set(outage);
}

void lay_out_crippled_player() {
  for (std::uint32_t id = 0; id < static_cast<std::uint32_t>(ShipSystemSet::kPlayerSystems);
       ++id) {
    const ShipSystem system(kCrippledPlayerTemplate + ShipSystem::kBytes * id);
    if (id < kShields) {
      system.maximum().set(kShieldMaximum);
      system.value().set(0);
      system.value2().set(kShieldMaximum);
      system.change_period().set(kShieldChangePeriod);
      set_out_of_service(system, kShieldOutage);
      continue;
    }
    set_whole(system, id == kHull ? kHullMaximum : id == kStore ? kStoreUnits : kSmallSystem);
    if (low_rated(id)) {
      system.maximum().set(kLowRatedMaximum);
      system.category().set(kHullCategory);
      system.change_period().set(kLowRatedChangePeriod);
    }
    if (id == kStore) {
      system.category().set(kStoreCategory);
      system.maximum().set(kStoreCapacity);
    }
    if (id == kHull) system.category().set(kHullCategory);
    if (std::find(kOutOfService.begin(), kOutOfService.end(), id) != kOutOfService.end())
      set_out_of_service(system, kOutage);
  }
}

}  // namespace

void lay_out_fight_power() {
  wrf64(kSumPctScale, kPercent);
  wrf64(kGeneratorWordDivisor, kPercent);
  for (const std::uint32_t fraction : kLowGeneratorFractions)
    wrf64(fraction, kLowGeneratorFraction);
  wrf32(kLatenessPerUnit, kSecondOfLateness);
  wrf64(kLatenessOffset, 0.0);
  for (const auto& [list, ids] : kAutoTargetLists) {
    std::uint32_t entry = list;
    for (const std::uint32_t id : ids) {
      wr32(entry, id);
      entry += 4;
    }
  }
  lay_out_crippled_player();
  // Its drive gone, the crippled ship holds its place: its program flies it
  // no further from the opponents, which fire only while it is within reach.
  poke_ship_top_speed(kPlayerShipKind, 0);
  wrf32(kFleeDistance, kFightFleeDistance);
}
