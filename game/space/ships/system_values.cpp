/*
 * Rewrites the fields of a set's systems in place, one category or all of them at a time. Scaling
 * and the two setters change what they are told to, while `ship_apply_regulators` derives
 * conditions from the maximum, the share and the set's regulator percentages. A later change to
 * any of those three therefore reaches the derived condition only when the regulators are applied
 * again.
 */
#include "game/space/ships/system_values.h"

#include "game/space/scene/space_scene_records.h"
#include "game/space/ships/system_arithmetic.h"
#include "game/space/ships/system_set_walk.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The double of the game's data that stands for the full amount.
constexpr std::uint32_t kFullScaleAmount = 0x4F848C;

// A regulated category: the generator regulator that scales it and the
// doubles of the game's data over which its percentage and the system's
// share count.
struct RegulatedCategory {
  std::int32_t category;
  // Counted from 0, as `regulator_percentage` takes it.
  std::uint32_t regulator;
  std::uint32_t percentage_scale, share_scale;
};

// A category appears in one row at most, so a system is regulated once.
constexpr RegulatedCategory kRegulatedCategories[] = {
    {5, 0, 0x4F81D3, 0x4F81DB},
    {6, 1, 0x4F81E3, 0x4F81EB},
};

// Categories whose condition is simply their maximum.
bool is_unregulated_power_category(std::int32_t category) { return category == 3 || category == 4; }

void regulate(const ShipSystem& system, const RegulatedCategory& regulated,
              std::int32_t percentage) {
  // Kept as a long double so that the regulator's part is not cut to an integer before the share
  // is applied.
  const long double by_regulator =
      system.maximum().get() *
      (percentage / static_cast<long double>(rdf64(regulated.percentage_scale)));
  const std::int32_t condition = scaled_value(
      by_regulator, system.share().get() / static_cast<long double>(rdf64(regulated.share_scale)));
  system.condition().set(condition);
  system.effective().set(condition);
}

}  // namespace

void ship_scale_systems(std::uint32_t set_address, std::int32_t category, std::int32_t amount) {
  if (set_address == 0) return;
  // Rounded to a float once, before the walk, so all the systems are scaled by the same
  // single-precision factor.
  const float factor =
      static_cast<float>(amount / static_cast<long double>(rdf64(kFullScaleAmount)));
  for_each_system_in(ShipSystemSet(set_address), category, [factor](const ShipSystem& system) {
    system.value().set(scaled_value(system.value().get(), factor));
    const std::int32_t maximum = scaled_value(system.maximum().get(), factor);
    system.maximum().set(maximum);
    // The condition follows the new maximum, not the scaled value: a system that was worn before
    // comes out with full condition.
    system.condition().set(maximum);
    system.level().set(0);
  });
}

// Condition and level keep what they had, even where the new maximum is below the old condition.
void ship_set_system_values(std::uint32_t set_address, std::int32_t category, std::int32_t third,
                            std::int32_t maximum, std::int32_t value) {
  if (set_address == 0) return;
  for_each_system_in(ShipSystemSet(set_address), category, [&](const ShipSystem& system) {
    system.value3().set(third);
    system.maximum().set(maximum);
    system.value().set(value);
  });
}

// The counterpart for the level fields; value, maximum and condition stay untouched.
void ship_set_system_level_values(std::uint32_t set_address, std::int32_t category,
                                  std::int32_t third, std::int32_t maximum, std::int32_t level) {
  if (set_address == 0) return;
  for_each_system_in(ShipSystemSet(set_address), category, [&](const ShipSystem& system) {
    system.level3().set(third);
    system.level_max().set(maximum);
    system.level().set(level);
  });
}

void ship_apply_regulators(std::uint32_t set_address) {
  const ShipSystemSet set = set_or_players(set_address);
  if (set.address() == 0) return;
  for_each_system_signed(set, [&set](const ShipSystem& system) {
    const std::int32_t category = system.category().get();
    // Systems outside categories 3 to 6 pass through this walk unchanged and keep their condition.
    if (is_unregulated_power_category(category)) system.condition().set(system.maximum().get());
    for (const RegulatedCategory& regulated : kRegulatedCategories)
      if (category == regulated.category)
        regulate(system, regulated, set.regulator_percentage(regulated.regulator).get());
  });
}
