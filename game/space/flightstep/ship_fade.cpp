/*
 * Runs a fade as a level and a signed rate: starting a fade only sets the rate, and the per-frame
 * update adds it to the level until an end is reached. A rate of 0 means no fade is running. At
 * the faded end a wake-up time is stored, which the decide function compares with the clock to
 * turn the fade round.
 */
#include "game/space/flightstep/ship_fade.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/sprites/ship_part_pictures.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/machine_arithmetic.h"

namespace {

constexpr std::int32_t kFadeOutSound = 62;
constexpr std::int32_t kFadeInSound = 63;
constexpr std::uint8_t kNoTakeOver = 0;
constexpr std::int32_t kRestartedSystemCategory = 7;
constexpr std::uint32_t kRestartedSystemValues = 20;

bool can_fade(const ShipRecord& ship) { return (ship.flags().get() & kShipCanFade) != 0; }

void restart_category7_systems(const ShipRecord& ship) {
  const ShipSystemSet set(ship.systems().get());
  // A negative count is treated as an empty set before the conversion to unsigned.
  const auto count = static_cast<std::uint32_t>(std::max(set.count().get(), 0));
  std::uint32_t i = 0;
  while (i < count && set.system(i).category().get() != kRestartedSystemCategory) {
    rt_poll_if_requested();
    ++i;
  }
  // Only the first unbroken run is restarted: with categories 1, 7, 7, 2, 7 the systems at 1 and 2
  // change and the one at 4 keeps its value.
  for (; i < count && set.system(i).category().get() == kRestartedSystemCategory; ++i) {
    set.system(i).value().set(
        static_cast<std::int32_t>(game_call<GameFn::random_range>(kRestartedSystemValues)));
    rt_poll_if_requested();
  }
}

}  // namespace

void ship_start_fade_out(std::uint32_t ship_address) {
  const ShipRecord ship(ship_address);
  if (ship.fade_level().get() == kShipFullyFaded || !can_fade(ship)) return;
  ship.fade_rate().set(kFadeRate);
  game_call<GameFn::sound_play_effect>(kFadeOutSound, kNoTakeOver);
}

void ship_start_fade_in(std::uint32_t ship_address) {
  const ShipRecord ship(ship_address);
  if (ship.fade_level().get() == 0) return;
  if (can_fade(ship)) {
    ship.fade_rate().set(-kFadeRate);
    game_call<GameFn::sound_play_effect>(kFadeInSound, kNoTakeOver);
  }
  ship.fade_in_time().set(0);
}

void ship_update_fade(std::uint32_t ship_address) {
  const ShipRecord ship(ship_address);
  // The rate is negative while fading in, so one addition serves both directions.
  std::int32_t level = wrapping_add(ship.fade_level().get(), ship.fade_rate().get());
  if (level > kShipFullyFaded - 1) {
    level = kShipFullyFaded;
    ship.fade_rate().set(0);
    ship.fade_in_time().set(game_clock_after(kFadedTime));
  }
  ship.fade_level().set(level);
  if (level < 1) {
    ship.fade_rate().set(0);
    // Overwrites a level that has stepped past zero: 500 with a rate of -1092 gives -592, which is
    // stored as 0.
    ship.fade_level().set(0);
    ship.fade_in_time().set(0);
    game_call<GameFn::ship_info_panels_update>(ship_address);
    // The search is run for the player's ship, not this one, as a ship out of sight is refused as
    // a candidate until now.
    game_call<GameFn::ship_find_target>(ShipList(kShipListPointer.get()).player().get());
  }
  // Reads the field again, because the local level may still be negative.
  set_ship_face_values(ship_address, ship.fade_level().get());
}

void ship_set_parts_value(std::uint32_t ship_address, std::int32_t level) {
  set_ship_face_values(ship_address, level);
  // The rate is left alone, so a running fade goes on from the new level.
  ShipRecord(ship_address).fade_level().set(level);
}

void ship_fade_decide(std::uint32_t ship_address) {
  const ShipRecord ship(ship_address);
  if (!game_clock_reached(ship.fade_in_time().get())) return;
  game_call<GameFn::ship_start_fade_in>(ship_address);
  restart_category7_systems(ship);
}
