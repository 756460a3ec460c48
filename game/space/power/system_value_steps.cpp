#include "game/space/power/system_value_steps.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/space/power/power_records.h"
#include "game/space/ships/system_arithmetic.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"

namespace {

constexpr std::uint32_t kStandbyDrainPeriod = 0x4F8625;
constexpr std::uint32_t kSupplyLatenessOffset = 0x4F862D;
constexpr std::uint32_t kChargeCurrentScale = 0x4F8615;
constexpr std::uint32_t kChargeTargetScale = 0x4F861D;
constexpr std::uint32_t kRegainLatenessOffset = 0x4F8635;
constexpr std::uint32_t kRegainCurrentScale = 0x4F863D;
constexpr std::uint32_t kRegainTargetScale = 0x4F8645;

// A discharged unit gives this much back to the store; a charged unit takes
// a portion from the first source that holds it.
constexpr std::int32_t kDischargeEnergy = 20;
constexpr std::int32_t kChargePortion = 25;

// A system with an outage only shows 0 % on its value gauge.
bool out_of_service(const ShipSystem& system) {
  if (system.level().get() < 1) return false;
  if (const std::uint32_t gauge = system.gauge_a().get(); gauge != 0) {
    GaugeItem(gauge).first_value().set(0);
    GaugeItem(gauge).second_value().set(0);
  }
  return true;
}

bool due(const ShipSystem& system) { return game_clock_passed(system.next_change_time().get()); }

// Under automatic control, when due and the value is not at the automatic
// target: the automatic target kept to its ceiling, the target one unit
// toward it and within 0..maximum. True when the target was moved.
bool follow_automatic_target(const ShipSystemSet& set, const ShipSystem& system) {
  if (!under_automatic_control(set) || !due(system)) return false;
  const GuestField<std::int32_t> automatic = system.condition();
  if (system.value().get() == automatic.get()) return false;
  if (system.effective().get() != 0)
    automatic.set(std::min(automatic.get(), system.effective().get()));
  const std::int32_t target = one_unit_toward(system.value2().get(), automatic.get());
  system.value2().set(std::max(std::min(target, system.maximum().get()), 0));
  return true;
}

void follow_with_gauge(const ShipSystemSet& set, const ShipSystem& system) {
  if (follow_automatic_target(set, system) && system.gauge_a().get() != 0)
    game_call<GameFn::gauge_set_target_pct>(system.address(), system.gauge_a().get());
}

// The units a late step makes up for, by the system's change period.
std::int32_t units_due(const ShipSystem& system, std::uint32_t offset) {
  return units_made_up(system.next_change_time().get(), system.change_period().get(),
                       rdf64(offset));
}

void next_change_in(const ShipSystem& system, std::int32_t units) {
  system.next_change_time().set(game_clock_after(units));
}

void increase_by(const GuestField<std::int32_t>& field, std::int32_t amount) {
  field.set(wrapping_add(field.get(), amount));
}

// While the space screens show, an idle drain accumulates to whole units;
// they come from the store, or from the value when the store lacks them.
void standby_drain(const SystemRegulatorBlock& power, const ShipSystem& system) {
  const std::int32_t per_period = system.standby_drain().get();
  const std::int32_t screen = kCurrentSpaceScreen.get();
  if (per_period == 0 || (screen != kMode7SpaceScreen && screen != kMode9SpaceScreen)) return;
  const std::int32_t idle =
      wrapping_sub(static_cast<std::int32_t>(game_clock()), system.standby_drain_time().get());
  const long double amount =
      std::min<long double>(idle / static_cast<long double>(rdf64(kStandbyDrainPeriod)), 1.0L) *
      per_period;
  if (!(amount >= 1.0L)) return;
  const std::int32_t units = x87_truncate<std::int32_t>(amount);
  if (power.store().get() < amount)
    system.value().set(std::max(wrapping_sub(system.value().get(), units), 0));
  else
    increase_by(power.store(), wrapping_neg(units));
  system.standby_drain_time().set(static_cast<std::int32_t>(game_clock()));
}

// A unit above the target goes back to the system that takes restoration
// when it needs it, else to the store.
void give_back_unit(const SystemRegulatorBlock& power) {
  const ShipSystem receiver(power.store_system().get());
  if (receiver.address() != 0 && receiver.level().get() != 0 && receiver.level2().get() != 0) {
    increase_by(receiver.level(), -1);
    increase_by(receiver.level2(), -1);
    power.store_time().set(game_clock_after(kRestorationPeriod));
    return;
  }
  increase_by(power.store(), 1);
}

// The first of the store and the generators' outputs that holds a portion.
std::optional<GuestField<std::int32_t>> charge_source(const SystemRegulatorBlock& power) {
  for (const GuestField<std::int32_t> source :
       {power.store(), power.generator_output(0), power.generator_output(1)})
    if (source.get() >= kChargePortion) return source;
  return std::nullopt;
}

// The gauge of a charged or regaining system, written directly; its target
// only while computer control is on.
void show_on_gauge(const ShipSystem& system, std::uint32_t current_scale,
                   std::uint32_t target_scale) {
  const std::uint32_t address = system.gauge_a().get();
  if (address == 0) return;
  const GaugeItem gauge(address);
  const std::int32_t maximum = system.maximum().get();
  gauge.second_value().set(scaled_ratio(system.value().get(), maximum, rdf64(current_scale)));
  if (computer_control_on())
    gauge.first_value().set(scaled_ratio(system.value2().get(), maximum, rdf64(target_scale)));
}

}  // namespace

void ship_system_supply_step(std::uint32_t set_address, std::uint32_t system_address) {
  const ShipSystemSet set(set_address);
  const ShipSystem system(system_address);
  if (out_of_service(system)) return;
  const SystemRegulatorBlock power = set.regulators();
  if (!is_players_set(set)) system.value2().set(system.maximum().get());
  standby_drain(power, system);
  follow_with_gauge(set, system);

  const std::int32_t value = system.value().get();
  const std::int32_t target = system.value2().get();
  if (value > target && due(system)) {
    give_back_unit(power);
    system.value().set(wrapping_sub(value, 1));
    next_change_in(system, system.change_period().get() >> 1);
  } else if (value < target && due(system) && power.store().get() >= 1) {
    const std::int32_t units = units_due(system, kSupplyLatenessOffset);
    system.value().set(wrapping_add(value, units));
    increase_by(power.store(), wrapping_neg(units));
    next_change_in(system, system.change_period().get());
  }

  if (const std::uint32_t gauge = system.gauge_a().get(); gauge != 0)
    game_call<GameFn::gauge_set_current_pct>(system.address(), gauge);
  increase_by(power.demand_sum(), wrapping_sub(system.value2().get(), system.value().get()));
  increase_by(power.load_sum(), system.value().get());
}

void ship_system_charge_step(std::uint32_t set_address, std::uint32_t system_address) {
  const ShipSystemSet set(set_address);
  const ShipSystem system(system_address);
  if (out_of_service(system)) return;
  const SystemRegulatorBlock power = set.regulators();
  const GuestField<std::int32_t> pool = power.store_setting(0);
  follow_automatic_target(set, system);

  const std::int32_t value = system.value().get();
  const std::int32_t target = system.value2().get();
  if (value > target && due(system)) {
    increase_by(pool, 1);
    increase_by(power.store(), kDischargeEnergy);
    system.value().set(wrapping_sub(value, 1));
    next_change_in(system, system.change_period().get() >> 1);
  } else if (value < target && due(system) && pool.get() >= 1) {
    if (const auto source = charge_source(power)) {
      increase_by(pool, -1);
      increase_by(*source, -kChargePortion);
      system.value().set(wrapping_add(value, 1));
      next_change_in(system, system.change_period().get());
    }
  }
  show_on_gauge(system, kChargeCurrentScale, kChargeTargetScale);
}

void ship_system_regen_step(std::uint32_t set_address, std::uint32_t system_address) {
  const ShipSystemSet set(set_address);
  const ShipSystem system(system_address);
  if (out_of_service(system)) return;
  if (system.condition().get() != 0) follow_with_gauge(set, system);

  const std::int32_t value = system.value().get();
  const std::int32_t target = system.value2().get();
  if (value > target && due(system)) {
    system.value().set(wrapping_sub(value, 1));
    next_change_in(system, system.change_period().get());
  } else if (value < target && due(system) && value < system.maximum().get()) {
    system.value().set(wrapping_add(value, units_due(system, kRegainLatenessOffset)));
    next_change_in(system, system.change_period().get());
  }
  show_on_gauge(system, kRegainCurrentScale, kRegainTargetScale);
}
