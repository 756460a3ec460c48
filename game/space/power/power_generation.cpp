/*
 * Runs one power step of a ship's system set: each generator turns the time since its last
 * interval into an output, then the store takes in half of their sum. The outputs pass through the
 * set's regulator block, so both generators must run before the store is filled. A generator's
 * level may change after its output is computed, and a drop in the player's set can raise a
 * warning. The clock times that pace intervals, level changes and outage repair also live in that
 * block.
 */
#include "game/space/power/power_generation.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/space/power/power_records.h"
#include "game/space/ships/system_arithmetic.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"

namespace {

// The game's data constants of one generator (f64 unless said).
struct GeneratorConstants {
  std::uint32_t shortest_interval;  // f32, clock units
  std::uint32_t full_interval;      // the interval that gives a full output
  std::uint32_t level_divisor;
  // Below this the condition is used as it is; from here on it is replaced by (condition + offset)
  // x factor + 1, which is exactly 1 where the condition equals minus the offset.
  std::uint32_t condition_threshold;
  std::uint32_t curve_offset;
  std::uint32_t curve_factor;
  std::uint32_t output_factor;
  std::uint32_t rise_factor;  // f32
  std::uint32_t warning_factor;
};
// Indexed like the outputs and times of the regulator block: A is 0, B is 1.
constexpr GeneratorConstants kGeneratorConstants[SystemRegulatorBlock::kGenerators] = {
    {0x4F8559, 0x4F855D, 0x4F8565, 0x4F856D, 0x4F8575, 0x4F857D, 0x4F8585, 0x4F858D, 0x4F8591},
    {0x4F8599, 0x4F859D, 0x4F85A5, 0x4F85AD, 0x4F85B5, 0x4F85BD, 0x4F85C5, 0x4F85DD, 0x4F85E1},
};
// Generator B's drop delay: (top - level) x step.
constexpr std::uint32_t kGeneratorBDelayTop = 0x4F85CD;
constexpr std::uint32_t kGeneratorBDelayStep = 0x4F85D5;
// Generator A's drop delay: (100 - level) x 4.
constexpr std::int32_t kGeneratorADelayTop = 100;
constexpr std::int32_t kGeneratorADelayStep = 4;
constexpr std::uint32_t kStoreGaugeScale = 0x4F85E9;

constexpr std::int32_t kLevelChangePeriod = 1455;
// Three times the change period, so a level recovers more slowly than it is lost.
constexpr std::int32_t kLevelRisePeriod = 4365;
constexpr std::int32_t kHighestGeneratorLevel = 95;
// A level rises only while the store holds more than this.
constexpr std::int32_t kStoreForLevelRise = 25;
// A due drop finds the full grace and only spends it.
constexpr std::int32_t kFullGrace = 100;
constexpr std::int32_t kSpentGrace = 99;
// The warnings are given at or below these.
constexpr std::int32_t kWarningLevel = 50;
constexpr std::int32_t kWarningMeasure = 53;
// The store gauge shows a percentage above this as full.
constexpr std::int32_t kStoreGaugeNearlyFull = 97;
constexpr std::int32_t kFullStoreGauge = 100;

// Whether this call lowered a generator's level; once set it also lets the
// other generator's warning test pass.
struct PowerStep {
  ShipSystemSet set;
  SystemRegulatorBlock power;
  bool level_dropped = false;
};

// Clock units until generator `index` may change its level again after a
// drop to `level`.
std::int32_t drop_delay(std::uint32_t index, std::int32_t level) {
  if (index == 0)
    return wrapping_mul(wrapping_sub(kGeneratorADelayTop, level), kGeneratorADelayStep);
  return scaled_value(rdf64(kGeneratorBDelayTop) - level, rdf64(kGeneratorBDelayStep));
}

// The level drifts toward the generator's condition, one unit at a time.
void drift_level(PowerStep& step, std::uint32_t index, const ShipSystem& generator, float condition,
                 float level_fraction) {
  // A condition above the level fraction lowers the level: 0.9 against 0.8 costs one unit. It
  // rises only when the condition times the rise factor is below the fraction. Between the two
  // nothing changes and the time stays due, so the next interval with an output tests again.
  const GeneratorConstants& constants = kGeneratorConstants[index];
  const GuestField<std::int32_t> change_time = step.power.generator_change_time(index);
  const GuestField<std::int32_t> grace = step.power.generator_percentage(index);
  if (!game_clock_passed(change_time.get())) return;
  if (condition > level_fraction) {
    // The first due drop costs no level, only the grace, which this function never refills. The
    // next one, a full period later at the earliest, lowers the level.
    if (grace.get() == kFullGrace) {
      grace.set(kSpentGrace);
      change_time.set(game_clock_after(kLevelChangePeriod));
      return;
    }
    // The level stops at 0, but the drop is still flagged there, so the warning test is reached.
    const std::int32_t level = std::max(wrapping_sub(generator.share().get(), 1), 0);
    generator.share().set(level);
    step.level_dropped = true;
    // The delay is taken off the period: generator A at level 90 waits 1455 - (100 - 90) x 4 =
    // 1415 units, and at level 0 only 1055.
    change_time.set(game_clock_after(wrapping_sub(kLevelChangePeriod, drop_delay(index, level))));
    return;
  }
  const long double rise_test = static_cast<long double>(condition) * rdf32(constants.rise_factor);
  if (rise_test < level_fraction && step.power.store().get() > kStoreForLevelRise) {
    // A level already above 95 is brought down to 95 here.
    generator.share().set(
        std::min(wrapping_add(generator.share().get(), 1), kHighestGeneratorLevel));
    change_time.set(game_clock_after(kLevelRisePeriod));
  }
}

void run_generator(PowerStep& step, std::uint32_t index, const ShipSystem& generator) {
  const GeneratorConstants& constants = kGeneratorConstants[index];
  const GuestField<std::int32_t> output = step.power.generator_output(index);
  const GuestField<std::int32_t> interval_time = step.power.generator_interval_time(index);

  const auto elapsed = static_cast<float>(
      wrapping_sub(static_cast<std::int32_t>(game_clock()), interval_time.get()));
  // Too early for an interval: the output is cleared so that the store does not take the last one
  // again. The interval time is left alone, so the elapsed time keeps growing.
  if (!(elapsed > rdf32(constants.shortest_interval))) {
    output.set(0);
    return;
  }
  // Waiting longer than the full interval yields no more than one full output.
  const auto time_fraction = static_cast<float>(std::min<long double>(
      elapsed / static_cast<long double>(rdf64(constants.full_interval)), 1.0L));
  interval_time.set(static_cast<std::int32_t>(game_clock()));

  auto condition = static_cast<float>(static_cast<long double>(generator.value().get()) /
                                      generator.maximum().get());
  const auto level_fraction = static_cast<float>(static_cast<long double>(generator.share().get()) /
                                                 rdf64(constants.level_divisor));
  if (!(condition < rdf64(constants.condition_threshold)))
    condition =
        static_cast<float>((condition + static_cast<long double>(rdf64(constants.curve_offset))) *
                               rdf64(constants.curve_factor) +
                           1.0L);
  output.set(x87_truncate<std::int32_t>(static_cast<long double>(condition) *
                                        rdf64(constants.output_factor) * level_fraction *
                                        time_fraction));

  // Called after the output is set, so a changed level counts from the next interval on.
  drift_level(step, index, generator, condition, level_fraction);

  // The flag lasts for the whole step and A runs first, so a drop of A also lets B's test pass,
  // but not the reverse.
  if (!step.level_dropped || !is_players_set(step.set)) return;
  // The measure still uses the level fraction from before the drop, while `level` is read after
  // it.
  const std::int32_t measure = x87_truncate<std::int32_t>(
      static_cast<long double>(condition) * level_fraction * rdf64(constants.warning_factor));
  const std::int32_t level = generator.share().get();
  if (level <= kWarningLevel || measure <= kWarningMeasure)
    game_call<GameFn::power_warning_sounds>(index, measure, level);
}

// The store takes the generators' energy up to what the store system allows,
// and the store system's outage is worked off while there is energy.
void fill_store(const SystemRegulatorBlock& power, const ShipSystem& store_system) {
  const std::int32_t maximum = store_system.maximum().get();
  const std::int32_t outage = store_system.level().get();
  const std::int32_t most_outage = store_system.level_max().get();
  // The outage shrinks the store in proportion: a maximum of 200 with outage 10 of 40 leaves 200 x
  // 30 / 40 = 150. Without outage there is no division.
  const std::int32_t cap =
      outage == 0 ? maximum
                  : x87_truncate<std::int32_t>(static_cast<long double>(maximum) *
                                               wrapping_sub(most_outage, outage) / most_outage);
  const std::int32_t generated =
      wrapping_add(power.generator_output(0).get(), power.generator_output(1).get());
  // Half the sum is stored, rounded down: outputs 7 and 4 add 5. Whatever exceeds the cap is lost,
  // including energy stored before the cap fell.
  const std::int32_t store = wrapping_add(power.store().get(), generated >> 1);
  power.store().set(std::max(std::min(store, cap), 0));

  // Both counters fall together, and only while each is above or below 0, not at it. The cap above
  // still used the outage from before this repair.
  if (outage != 0 && store_system.level2().get() != 0 &&
      game_clock_passed(power.store_time().get())) {
    if (generated > 0 || power.store().get() != 0) {
      store_system.level().set(wrapping_sub(outage, 1));
      store_system.level2().set(wrapping_sub(store_system.level2().get(), 1));
    }
    // The time is set again even when no energy was there, so the next attempt waits a full
    // period.
    power.store_time().set(game_clock_after(kRestorationPeriod));
  }

  store_system.value().set(power.store().get());
  const std::uint32_t gauge = store_system.gauge_a().get();
  if (gauge == 0) return;
  // The percentage is of the full maximum, not of the cap, so an outage shows as a store that
  // cannot fill up.
  const std::int32_t pct =
      scaled_ratio(store_system.value().get(), maximum, rdf64(kStoreGaugeScale));
  // 97 is shown as 97, but 98 already as 100.
  GaugeItem(gauge).second_value().set(pct > kStoreGaugeNearlyFull ? kFullStoreGauge : pct);
}

bool set_has_system(const ShipSystemSet& set, std::uint32_t id) { return id < system_count(set); }

}  // namespace

// All three systems are checked before anything is written, so an incomplete set is left
// untouched.
void ship_power_generate(std::uint32_t set_address) {
  PowerStep step{ShipSystemSet(set_address), ShipSystemSet(set_address).regulators()};
  const PowerSystemRoles& roles = power_systems_of(step.set);
  if (!set_has_system(step.set, roles.generator[0]) ||
      !set_has_system(step.set, roles.generator[1]) || !set_has_system(step.set, roles.store))
    return;
  for (std::uint32_t index = 0; index < SystemRegulatorBlock::kGenerators; ++index)
    run_generator(step, index, step.set.system(roles.generator[index]));
  fill_store(step.power, step.set.system(roles.store));
}
