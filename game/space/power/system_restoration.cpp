/*
 * Runs one step of repair on a system's outage. The step first bounds the outage (level) and the
 * allotment (level2), then lets work_off lower both once the restoration time has passed, and last
 * reports what remains to the gauge and the set's sums. Energy comes from the regulator block of
 * the set, so a system stepped earlier can use up what a later one would need.
 */
#include "game/space/power/system_restoration.h"

#include <algorithm>

#include "game/records/game_clock.h"
#include "game/space/power/power_records.h"
#include "game/space/ships/system_arithmetic.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"

namespace {

// Units due by lateness: lateness / the f32 + the f64.
constexpr std::uint32_t kLatenessPerUnit = 0x4F85F9;
constexpr std::uint32_t kLatenessOffset = 0x4F85FD;
constexpr std::uint32_t kValueGaugeScale = 0x4F8605;
constexpr std::uint32_t kAllotmentGaugeScale = 0x4F860D;

// One unit from the allotment toward the request, kept to 0..most outage.
void follow_request(const ShipSystem& system) {
  const std::int32_t request = system.allotment_request().get();
  if (request == system.level().get()) return;
  const std::int32_t allotment = one_unit_toward(system.level2().get(), request);
  system.level2().set(std::max(std::min(allotment, system.level_max().get()), 0));
}

// Whether energy is at hand: in the store or in a generator's output of this
// frame.
bool energy_at_hand(const SystemRegulatorBlock& power) {
  // One unit in one source is enough, even when more units are due.
  return power.store().get() >= 1 || power.generator_output(0).get() > 0 ||
         power.generator_output(1).get() >= 1;
}

// `units` from the store, or else from the first generator output that is
// not 0; nothing that paid stays below 0.
void pay(const SystemRegulatorBlock& power, std::int32_t units) {
  const GuestField<std::int32_t> sources[] = {power.store(), power.generator_output(0),
                                              power.generator_output(1)};
  // One source pays the whole amount. With 2 in the store and 5 units due, the store goes to -3
  // and then to 0, and the outputs are not asked for the other 3.
  for (const GuestField<std::int32_t>& source : sources)
    if (source.get() != 0) {
      source.set(wrapping_sub(source.get(), units));
      break;
    }
  for (const GuestField<std::int32_t>& source : sources) source.set(std::max(source.get(), 0));
}

void work_off(const SystemRegulatorBlock& power, const ShipSystem& system) {
  // Returning here leaves the due time as it was, so lateness goes on growing until energy is at
  // hand.
  if (!energy_at_hand(power)) return;
  const GuestField<std::int32_t> due = system.next_restoration_time();
  const std::int32_t units =
      units_made_up(due.get(), rdf32(kLatenessPerUnit), rdf64(kLatenessOffset));
  system.level2().set(std::max(wrapping_sub(system.level2().get(), units), 0));
  system.level().set(std::max(wrapping_sub(system.level().get(), units), 0));
  pay(power, units);
  // The value steps hold this gauge at 0 during an outage, so its target percentage is put back
  // when the last unit is gone.
  if (system.level().get() == 0 && system.gauge_a().get() != 0)
    GaugeItem(system.gauge_a().get())
        .first_value()
        .set(scaled_ratio(system.value2().get(), system.maximum().get(), rdf64(kValueGaugeScale)));
  due.set(game_clock_after(kRestorationPeriod));
}

}  // namespace

void ship_system_restore_step(std::uint32_t set_address, std::uint32_t system_address) {
  const ShipSystemSet set(set_address);
  const ShipSystem system(system_address);
  const SystemRegulatorBlock power = set.regulators();
  const bool automatic = under_automatic_control(set);

  if (automatic) follow_request(system);
  // Afterwards allotment <= outage <= most outage.
  if (system.level().get() > system.level_max().get()) system.level().set(system.level_max().get());
  // The outage must be cut first: with outage 9, allotment 8 and a most outage of 6, the other
  // order would leave the allotment at 8.
  if (system.level2().get() > system.level().get()) system.level2().set(system.level().get());
  if (automatic) system.level2().set(system.level().get());

  if (system.level2().get() > 0 && game_clock_passed(system.next_restoration_time().get()))
    work_off(power, system);

  if (const std::uint32_t gauge = system.gauge_b().get(); gauge != 0) {
    const std::int32_t most_outage = system.level_max().get();
    const long double scale = rdf64(kAllotmentGaugeScale);
    GaugeItem(gauge).second_value().set(scaled_ratio(system.level().get(), most_outage, scale));
    GaugeItem(gauge).first_value().set(scaled_ratio(system.level2().get(), most_outage, scale));
  }
  // The allotment is read again after work_off: if it was 3 and one unit was worked off, each sum
  // grows by 2.
  power.demand_sum().set(wrapping_add(power.demand_sum().get(), system.level2().get()));
  power.load_sum().set(wrapping_add(power.load_sum().get(), system.level2().get()));
}
