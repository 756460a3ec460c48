#include "game/space/flightstep/flight_step.h"

#include "game/binding/game_function.h"
#include "game/records/ai_program_records.h"
#include "game/records/game_clock.h"
#include "game/space/flightstep/firing_aim.h"
#include "game/space/flightstep/ship_approach.h"
#include "game/space/flightstep/target_search.h"
#include "game/space/motion/ship_motion_fields.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/x87_convert.h"

namespace {

// f32 distances of the game's data, most of them not 4-aligned: the
// distance within which the step fires beams, the panels' unlock and lock
// distances, the distance under which an outclassed ship flees, and the far
// and near approach distances.
constexpr std::uint32_t kBeamFireDistance = 0x4F8F20;
constexpr std::uint32_t kUnlockDistance = 0x4F8F35;
constexpr std::uint32_t kLockDistance = 0x4F8F39;
constexpr std::uint32_t kFleeDistance = 0x4F8F3D;
constexpr std::uint32_t kFarApproachDistance = 0x4F8F8B;
constexpr std::uint32_t kNearApproachDistance = 0x4F8F8F;
// Texts of the game's data.
constexpr std::uint32_t kOutclassedFormat = 0x4F8F41;
constexpr std::uint32_t kTargetDestructsFormat = 0x4F8F54;
constexpr std::uint32_t kOwnGroupGoneFormat = 0x4F8F67;
constexpr std::uint32_t kTargetGroupGoneFormat = 0x4F8F7E;

// Clock units: the AI runs at most this often; fire and manoeuvre
// decisions; how long the AI holds off after an order, while far from the
// target and after fleeing.
constexpr std::int32_t kAiRunPeriod = 18;
constexpr std::int32_t kDecisionPeriod = 1455;
constexpr std::int32_t kHoldOffAfterOrder = 2910;
constexpr std::int32_t kHoldOffWhileFar = 5820;
constexpr std::int32_t kHoldOffAfterFleeing = 8739;

// The approach values that go with a goal point.
constexpr float kFarApproach = 999.0f;
constexpr float kApproach = 700.0f;
constexpr float kAttackApproach = 500.0f;

// A ship three times weaker than its target, at this condition or below,
// flees.
constexpr std::int32_t kOutclassedFactor = 3;
constexpr std::int32_t kOutclassedCondition = 40;
// The damage check's status bit of flag byte 2 (+42): a group of systems
// is exhausted.
constexpr std::uint8_t kSystemGroupGone = 0x10;
// A target whose self-destruction is further away than this is still
// attacked, with a projectile at this aim value.
constexpr std::int32_t kCountdownStillAttacked = 1455;
constexpr std::int32_t kCountdownAim = 910;

constexpr std::uint32_t kChanceDraws = 3;
constexpr std::uint32_t kChanceTaken = 1;
constexpr std::int32_t kProjectileKind = 1;

bool system_group_gone(const ShipRecord& ship) {
  return (ship.flag_byte(2).get() & kSystemGroupGone) != 0;
}

bool has_ai(const ShipRecord& ship) {
  return ship.ai_on().get() != 0 && ship.ai_program().get() != 0;
}

// Runs the ship's AI program when it is on and its hold-off and next run
// have passed.
void run_ai_when_due(const ShipRecord& ship) {
  const ShipMotion motion(ship);
  if (!has_ai(ship) || !game_clock_passed(motion.ai_hold_off().get()) ||
      !game_clock_passed(motion.next_ai_run().get()))
    return;
  motion.next_ai_run().set(game_clock_after(kAiRunPeriod));
  game_call<GameFn::run_ship_ai>(ship.ai_program().get());
}

// Without a target the ship only runs its AI program, as often as it may.
void run_ai_alone(const ShipRecord& ship) {
  const ShipMotion motion(ship);
  if (!has_ai(ship) || !game_clock_passed(motion.next_ai_run().get())) return;
  game_call<GameFn::run_ship_ai>(ship.ai_program().get());
  motion.next_ai_run().set(game_clock_after(kAiRunPeriod));
}

// The player's ship turns to the first other ship in sight, not spared,
// that is clearly stronger than its target.
void turn_to_stronger_ship(const ShipRecord& ship) {
  const ShipList list(kShipListPointer.get());
  const ShipRecord current(ship.target().get());
  for (std::uint32_t i = 0; i < list.ships_to_walk(); ++i) {
    const ShipRecord other(list.ship(i).get());
    if (other.address() != 0 && other.address() != current.address() &&
        other.address() != ship.address() && !ship_not_attacked(other) && !out_of_sight(other) &&
        wrapping_sub(other.overall_condition().get(), current.overall_condition().get()) >
            kStrongerTargetMargin) {
      ship.target().set(other.address());
      break;
    }
    rt_poll_if_requested();
  }
  game_call<GameFn::ship_info_panels_update>(ship.target().get());
}

class FlightStep {
 public:
  FlightStep(const ShipRecord& ship, bool player)
      : ship_(ship),
        motion_(ship),
        target_(ship.target().get()),
        player_(player),
        spared_(player && ship_not_attacked(target_)),
        distance_(ship_distance(ship_, target_)) {}

  void run() {
    if (game_clock_passed(motion_.next_fire().get()) && !spared_) decide_fire();
    lock_panels_or_approach();
    if (!game_clock_passed(motion_.next_manoeuvre().get())) {
      run_ai_when_due(ship_);
      return;
    }
    motion_.next_manoeuvre().set(game_clock_after(kDecisionPeriod));
    decide_manoeuvre();
  }

 private:
  // The player's ship takes every chance; another ship every chance when the
  // game option says so, else one in three.
  bool takes_chance() const {
    if (player_ || kComputerControlOption.get() != 0) return true;
    return game_call<GameFn::random_range>(kChanceDraws) == kChanceTaken;
  }

  void hold_off_ai(std::int32_t units) const {
    motion_.ai_hold_off().set(game_clock_after(units));
  }

  void decide_fire() const {
    motion_.next_fire().set(game_clock_after(kDecisionPeriod));
    if (distance_ < rdf32(kBeamFireDistance) && takes_chance())
      game_call<GameFn::ship_fire_beams>(ship_.address());
    const AimAngles aim = aim_angles(ship_, target_);
    if (!in_firing_cone(aim)) return;
    const std::int32_t value = aim_value(aim);
    if (takes_chance())
      game_call<GameFn::ship_fire_projectile>(ship_.address(), kProjectileKind, value);
    if (player_) show_aim(value);
  }

  void lock_panels_or_approach() const {
    if (distance_ > rdf32(kUnlockDistance) && kSpacePanelsLocked.get() != 0) {
      game_call<GameFn::space_unlock_panels>();
      return;
    }
    if (distance_ >= rdf32(kLockDistance) || spared_) {
      hold_off_ai(kHoldOffWhileFar);
      if (!out_of_sight(target_) && !spared_) set_goal_at(ship_, target_);
      motion_.commanded_speed().set(kFarApproach);
      return;
    }
    if (kSpacePanelsLocked.get() == 0) game_call<GameFn::space_lock_panels>();
  }

  bool outclassed() const {
    const std::int32_t own = ship_.overall_condition().get();
    return wrapping_mul(own, kOutclassedFactor) < target_.overall_condition().get() &&
           own <= kOutclassedCondition && ship_distance(ship_, target_) < rdf32(kFleeDistance);
  }

  void decide_manoeuvre() const {
    if (outclassed()) {
      if (player_ && !spared_)
        game_call<GameFn::ship_warp_away>(ship_.address());
      else
        game_call<GameFn::debug_printf>(kOutclassedFormat);
      hold_off_ai(kHoldOffAfterFleeing);
      return;
    }
    const std::int32_t destruction = target_.timed_conditions().get();
    if (destruction != 0) {
      hold_off_ai(kHoldOffAfterOrder);
      if (!spared_ && game_clock_until(destruction) > kCountdownStillAttacked) {
        game_call<GameFn::ship_close_in_and_fire>(ship_.address());
        game_call<GameFn::ship_fire_projectile>(ship_.address(), kProjectileKind, kCountdownAim);
      } else if (player_) {
        game_call<GameFn::ship_warp_away>(ship_.address());
      } else {
        game_call<GameFn::debug_printf>(kTargetDestructsFormat);
      }
      return;
    }
    if (system_group_gone(ship_) && !spared_) {
      game_call<GameFn::debug_printf>(kOwnGroupGoneFormat, ship_.address());
      game_call<GameFn::ship_set_evasion_offsets>(ship_.address());
      hold_off_ai(kHoldOffAfterOrder);
      return;
    }
    if (system_group_gone(target_) && !spared_) {
      game_call<GameFn::debug_printf>(kTargetGroupGoneFormat, target_.address());
      game_call<GameFn::ship_close_in_and_fire>(ship_.address());
      hold_off_ai(kHoldOffAfterOrder);
      return;
    }
    run_or_start_ai();
    approach();
  }

  void run_or_start_ai() const {
    if (ship_.ai_on().get() != 0) {
      run_ai_when_due(ship_);
      return;
    }
    if (player_ && ship_.ai_program().get() != 0 &&
        AiInterpreterState::player_handed_over.get() != 0) {
      const ShipRecord player(ShipList(kShipListPointer.get()).player().get());
      game_call<GameFn::ai_start_pending_program>(player.ai_program().get());
    }
  }

  void approach() const {
    if (distance_ > rdf32(kFarApproachDistance)) {
      hold_off_ai(kHoldOffAfterOrder);
      if (!out_of_sight(target_) && !spared_) set_goal_at(ship_, target_);
      motion_.commanded_speed().set(kApproach);
      return;
    }
    if (distance_ > rdf32(kNearApproachDistance) && !spared_) {
      motion_.commanded_speed().set(kAttackApproach);
      game_call<GameFn::ship_set_attack_point>(ship_.address(),
                                               x87_truncate<std::int32_t>(distance_));
    }
  }

  ShipRecord ship_;
  ShipMotion motion_;
  ShipRecord target_;
  bool player_;
  // The player's computer control does not attack the target.
  bool spared_;
  float distance_;
};

}  // namespace

void ship_update_step(std::uint32_t ship_address) {
  const ShipRecord ship(ship_address);
  if (ship.kind().get() == kShipKindWithoutStep) return;
  if (!target_in_scene(ShipRecord(ship.target().get())) ||
      kRunningSpaceScene.get() == kAiOnlyScene) {
    run_ai_alone(ship);
    return;
  }
  if (!game_clock_reached(ShipMotion(ship).evasion_end().get())) return;
  const bool player = ship.kind().get() == kPlayerShipKind;
  if (player) turn_to_stronger_ship(ship);
  FlightStep(ship, player).run();
}
