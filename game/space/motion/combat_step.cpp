#include "game/space/motion/combat_step.h"

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/space/motion/ship_motion_fields.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"
#include "runtime/machine/x87_convert.h"

namespace {

// Texts of the game's data.
constexpr std::uint32_t kBreakAwayFormat = 0x4FC1F0;
constexpr std::uint32_t kRammingMessage = 0x4FC234;
// f64 constants of the game's data: below the first speed a breaking-away
// ship speeds up, above the second it slows down, each at its own rates for
// the speed and the commanded speed; and the share of the distance under
// which an overlap is shallow.
constexpr std::uint32_t kBreakAwaySlowSpeed = 0x4FC204;
constexpr std::uint32_t kBreakAwaySpeedGain = 0x4FC20C;
constexpr std::uint32_t kBreakAwayCommandGain = 0x4FC214;
constexpr std::uint32_t kBreakAwayFastSpeed = 0x4FC21C;
constexpr std::uint32_t kBreakAwaySpeedLoss = 0x4FC224;
constexpr std::uint32_t kBreakAwayCommandLoss = 0x4FC22C;
constexpr std::uint32_t kShallowOverlapShare = 0x4FC247;

// About five seconds of evasion after the last sight of a collision course.
constexpr std::int32_t kEvasionTime = 1455;
// The break-away turns every axis away from the target at full command.
constexpr float kBreakAwayTurn = 100.0f;
constexpr float kBreakAwayThrottle = 100.0f;
// Ramming hits: a draw below the bound plus the bound, ten times stronger
// on a faded ship; a side of the five; an event instead of an effect on
// one draw of the five.
constexpr std::uint32_t kRammingHit = 200;
constexpr std::uint32_t kFadedRammingHit = 2000;
constexpr std::uint32_t kRammingSides = 5;
constexpr std::uint32_t kRammingEventDraw = 2;

bool computer_driven(const ShipRecord& ship) {
  if (ship.kind().get() != kPlayerShipKind) return true;
  return ship.ai_on().get() != 0 || Mode7Screen(kMode7ScreenPointer.get()).computer_control().get() != 0;
}

void add_scaled(const GuestField<float>& value, std::uint32_t rate, long double frame_time) {
  value.set(static_cast<float>(value.get() + rdf64(rate) * frame_time));
}

void break_away(const ShipRecord& ship, const ShipRecord& target) {
  const ShipMotion motion(ship);
  game_call<GameFn::debug_printf>(kBreakAwayFormat);
  const std::int32_t evasion_end = game_clock_after(kEvasionTime);
  motion.ai_hold_off().set(evasion_end);
  motion.next_ai_run().set(evasion_end);
  motion.next_manoeuvre().set(evasion_end);
  motion.evasion_end().set(evasion_end);
  game_call<GameFn::ship_steer_toward_point>(ship.address(), target.position().address(),
                                             motion.commands_address());
  for (std::uint32_t axis = 0; axis < 3; ++axis) {
    const GuestField<float> command = motion.command(axis);
    if (command.get() == 0.0f) command.set(1.0f);
    command.set(command.get() > 0.0f ? -kBreakAwayTurn : kBreakAwayTurn);
  }
  const GuestField<float> throttle = motion.command(ShipMotion::kThrottle);
  throttle.set(kBreakAwayThrottle);

  const long double frame_time = SpaceFrameState::frame_time.get();
  const float speed = motion.speed(0).get();
  if (x87_compare(speed, rdf64(kBreakAwaySlowSpeed)) == X87Order::less) {
    add_scaled(motion.speed(0), kBreakAwaySpeedGain, frame_time);
    add_scaled(motion.commanded_speed(), kBreakAwayCommandGain, frame_time);
    return;
  }
  if (x87_compare(speed, rdf64(kBreakAwayFastSpeed)) == X87Order::greater) {
    add_scaled(motion.speed(0), kBreakAwaySpeedLoss, -frame_time);
    add_scaled(motion.commanded_speed(), kBreakAwayCommandLoss, -frame_time);
  }
  throttle.set(0.0f);
}

void take_ramming_hit(const ShipRecord& ship) {
  const bool faded = (game_call<GameFn::ship_is_faded_out>(ship.address()) & 0xFF) != 0;
  const std::uint32_t strength = faded ? kFadedRammingHit : kRammingHit;
  const std::uint32_t amount = game_call<GameFn::random_range>(strength) + strength;
  const std::uint32_t side = game_call<GameFn::random_range>(kRammingSides);
  game_call<GameFn::ship_take_hit>(ship.systems().get(), side, amount);
}

void ram(const ShipRecord& ship, const ShipRecord& target, float smaller_size, float distance) {
  game_call_named_entry<GameFn::N_dbg_msg>(ship.scene_index().get(), kRammingMessage);
  take_ramming_hit(ship);
  take_ramming_hit(target);
  if (smaller_size <= distance * static_cast<long double>(rdf64(kShallowOverlapShare))) {
    game_call<GameFn::ship_spawn_effect_sprite>(ship.address());
    game_call<GameFn::ship_spawn_effect_sprite>(target.address());
    return;
  }
  for (const ShipRecord& rammed : {ship, target}) {
    if (game_call<GameFn::random_range>(kRammingSides) == kRammingEventDraw)
      game_call<GameFn::ship_destroy>(rammed.address());
    else
      game_call<GameFn::ship_spawn_effect_sprite>(rammed.address());
  }
}

// Breaks away from a target on a collision course, and rams it when the
// two already overlap; false when not on a collision course.
bool evade(const ShipRecord& ship) {
  const std::uint32_t target_address = ship.target().get();
  if (target_address == 0) return false;
  if ((game_call<GameFn::ship_on_collision_course>(ship.address(), target_address) & 0xFF) == 0)
    return false;
  const ShipRecord target(target_address);
  break_away(ship, target);
  const float smaller =
      ship.size().get() < target.size().get() ? ship.size().get() : target.size().get();
  const float distance = float_from_result(
      game_call<GameFn::vec3_distance>(ship.position().address(), target.position().address()));
  if (x87_compare(distance, smaller) == X87Order::less) ram(ship, target, smaller, distance);
  return true;
}

}  // namespace

void ship_combat_step(std::uint32_t ship_address) {
  const ShipRecord ship(ship_address);
  if (!computer_driven(ship)) {
    game_call<GameFn::ship_manoeuvre_step>(ship_address, 0);
    return;
  }
  const ShipMotion motion(ship);
  if (!evade(ship) && ship.has_camera_point().get() != 0 &&
      game_clock_until(motion.evasion_end().get()) < 0)
    game_call<GameFn::ship_steer_toward_point>(ship_address, ship.camera_point().address(),
                                               motion.commands_address());
  const std::uint32_t commands = motion.commands_address();
  game_call<GameFn::ship_smooth_commands>(motion.command_history().address(), commands,
                                          commands + 4, commands + 8, commands + 12);
  game_call<GameFn::ship_manoeuvre_step>(ship_address, 1);
}
