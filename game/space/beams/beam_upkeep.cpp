#include "game/space/beams/beam_upkeep.h"

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/x87_convert.h"

namespace {

// Set on the attacker or its target: all of the attacker's beams stop.
constexpr std::uint8_t kBeamsBarred = 0x80;  // flag byte 0

// Constants of the game's data.
constexpr std::uint32_t kDrainFactor = 0x4FBD3E;   // f64
constexpr std::uint32_t kGaugeDivisor = 0x4FBD46;  // f64

void count_stopped(const ShipRecord& ship) {
  ship.beams_in_flight().set(ship.beams_in_flight().get() - 1);
}

// Stops a mount; the player's shot length is put back for the next shot.
void stop_mount(const ShipRecord& ship, const BeamMount& mount) {
  if (const std::uint32_t item = mount.gauge().get(); item != 0)
    GaugeItem(item).second_value().set(mount.shot_length().get());
  mount.last_hit_time().set(0);
  mount.stop_time().set(0);
  mount.firing().set(0);
  game_call<GameFn::sprite_instance_free>(mount.sprite_instance().get());
  mount.sprite_instance().set(0);
  count_stopped(ship);
}

template <typename Visit>
void for_each_firing_mount(const ShipRecord& ship, Visit visit) {
  const auto mounts = static_cast<std::uint32_t>(ship.beam_mount_count().get());
  for (std::uint32_t i = 0; i < mounts; ++i) {
    const BeamMount mount = ship.beam_mount(i);
    if (mount.firing().get() != 0) visit(mount);
  }
}

// The fight is over: the beams end where they are, the shot length stays
// drained.
void break_off(const ShipRecord& ship) {
  for_each_firing_mount(ship, [&ship](const BeamMount& mount) {
    if (const std::uint32_t instance = mount.sprite_instance().get(); instance != 0)
      game_call<GameFn::sprite_instance_free>(instance);
    mount.sprite_instance().set(0);
    mount.firing().set(0);
    count_stopped(ship);
  });
}

bool fight_over(const ShipRecord& ship, const ShipRecord& target) {
  return target.address() == 0 ||
         (game_call<GameFn::ship_is_faded_out>(target.address()) & 0xFF) != 0 ||
         ship.fade_level().get() == kShipFullyFaded;
}

bool barred(const ShipRecord& ship, const ShipRecord& target) {
  return ((ship.flag_byte(0).get() | target.flag_byte(0).get()) & kBeamsBarred) != 0;
}

// The player's gauge loses at least 1 each frame, in proportion to the time
// since the last step; the system it mirrors follows the charge.
void drain(const GaugeItem& item, const BeamMount& mount) {
  const auto since = static_cast<std::int32_t>(
      game_clock() - static_cast<std::uint32_t>(mount.last_hit_time().get()));
  std::int32_t loss = x87_truncate<std::int32_t>(since * rdf64(kDrainFactor));
  if (loss < 1) loss = 1;
  for (const GuestField<std::int32_t> value : {item.first_value(), item.second_value()})
    value.set(static_cast<std::int32_t>(static_cast<std::uint32_t>(value.get()) -
                                        static_cast<std::uint32_t>(loss)));
  if (item.second_value().get() < 0) item.second_value().set(0);
  if (item.first_value().get() < 0) item.first_value().set(0);
  const ShipSystem system(item.system().get());
  if (system.value().get() > 0)
    system.value().set(x87_truncate<std::int32_t>(
        static_cast<long double>(system.maximum().get()) * item.first_value().get() /
        rdf64(kGaugeDivisor)));
  else
    system.value().set(0);
}

void keep_players_mount(const ShipRecord& ship, const BeamMount& mount) {
  const GaugeItem item(mount.gauge().get());
  drain(item, mount);
  if (item.first_value().get() == 0 || item.second_value().get() == 0 ||
      (mount.misses().get() != 0 && game_clock_passed(mount.stop_time().get())))
    stop_mount(ship, mount);
}

// A computer-controlled mount fires until its time is up and then leaves
// its power system empty.
void keep_computers_mount(const ShipRecord& ship, const BeamMount& mount) {
  if (!game_clock_passed(mount.stop_time().get())) return;
  stop_mount(ship, mount);
  if (const std::uint32_t system = mount.system().get(); system != 0)
    ShipSystem(system).value().set(0);
}

}  // namespace

void ship_update_beams(std::uint32_t ship_address) {
  const ShipRecord ship(ship_address);
  const ShipRecord target(ship.target().get());
  if (fight_over(ship, target)) {
    break_off(ship);
    return;
  }
  if (barred(ship, target)) {
    for_each_firing_mount(ship, [&ship](const BeamMount& mount) { stop_mount(ship, mount); });
    return;
  }
  for_each_firing_mount(ship, [&ship](const BeamMount& mount) {
    if (mount.gauge().get() != 0)
      keep_players_mount(ship, mount);
    else
      keep_computers_mount(ship, mount);
  });
  if (ship.beams_in_flight().get() != 0) game_call<GameFn::ship_beam_hit_step>(ship_address);
}
