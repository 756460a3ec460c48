#include "game/space/hits/projectile_hits.h"

#include <cmath>

#include "game/binding/game_function.h"
#include "game/debug/general_routines.h"
#include "game/records/game_clock.h"
#include "game/space/hits/hit_steps.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/machine_arithmetic.h"

namespace {

// Texts of the game's data.
constexpr std::uint32_t kShotShieldHoldsFormat = 0x4F7F64;
constexpr std::uint32_t kShieldWeakFormat = 0x4F7E6F;
constexpr std::uint32_t kLightDamageFormat = 0x4F7EA7;
constexpr std::uint32_t kMediumDamageFormat = 0x4F7EC6;
constexpr std::uint32_t kHeavyDamageFormat = 0x4F7EE5;
constexpr std::uint32_t kShotSystemDamagedFormat = 0x4F7F43;
constexpr std::uint32_t kCriticalText = 0x4F7F04;
constexpr std::uint32_t kNoDamageText = 0x4F7F25;
constexpr std::uint32_t kShieldWeakSampleOdd = 0x4F7E8D;
constexpr std::uint32_t kShieldWeakSampleEven = 0x4F7E9A;

constexpr std::int32_t kHitEffect = 18;
constexpr std::int32_t kHoldsEffectOdd = 49;
constexpr std::int32_t kHoldsEffectEven = 126;

// A shield that still holds this much takes the shot's drain.
constexpr std::int32_t kHoldingShield = 20;
constexpr std::int32_t kShotDrain = 25;
constexpr std::int32_t kHitMessagePause = 582;

// The damage draw of a shield more than twice as far down as its maximum.
constexpr std::int32_t kDownShieldBonus = 25;
// A shield this close to its maximum down level counts as down; a ship
// slower than this counts as slow.
constexpr std::int32_t kDownShieldReach = 5;
constexpr long double kSlowSpeed = 1.0L;
// The outcomes of the damage draw: below each bound the class it damages.
constexpr std::int32_t kLightBound = 25;
constexpr std::int32_t kMediumBound = 50;
constexpr std::int32_t kHeavyBound = 75;
// The report numbers of the three damage outcomes.
constexpr std::int32_t kReportDraw = 8;
constexpr std::int32_t kMediumReportBase = 8;
constexpr std::int32_t kHeavyReportBase = 16;
// A class that matches no system: the outcomes that name none.
constexpr std::int32_t kNoDamageClass = -1;
constexpr std::int32_t kCriticalUngated = 0;
// The second pass: below the first bound no damage, below the second the
// system's full down level.
constexpr std::int32_t kNoDamageBound = 20;
constexpr std::int32_t kFullDownBound = 60;

// One system of class `damage_class` behind the shield knocked out.
void damage_one_of_class(const ShipRecord& ship, std::uint32_t behind,
                         std::int32_t damage_class) {
  const std::uint32_t list = game_call<GameFn::system_list_collect_kind>(behind, damage_class);
  const std::uint32_t system = game_call<GameFn::ship_damage_random_system>(list);
  if (system != 0 && is_player_ship(ship))
    game_call<GameFn::ship_play_system_hit_sound>(system);
  game_call<GameFn::list_destroy>(list, 0u);
}

// The outcome of the damage draw `roll`: its report and the damage of the
// light, medium and heavy outcomes; the class the second pass takes.
std::int32_t damage_by_roll(const ShipSystemSet& set, const ShipRecord& ship,
                            std::uint32_t behind, std::int32_t roll) {
  if (roll < kLightBound) {
    post_hit_message(kLightDamageFormat, random_draw(kReportDraw));
    damage_one_of_class(ship, behind, 0);
    return 0;
  }
  if (roll < kMediumBound) {
    post_hit_message(kMediumDamageFormat, random_draw(kReportDraw) + kMediumReportBase);
    damage_one_of_class(ship, behind, 0);
    damage_one_of_class(ship, behind, 1);
    return 1;
  }
  if (roll < kHeavyBound) {
    post_hit_message(kHeavyDamageFormat, random_draw(kReportDraw) + kHeavyReportBase);
    damage_one_of_class(ship, behind, 2);
    return 2;
  }
  if (roll > kHeavyBound) {
    post_hit_text(kCriticalText);
    game_call<GameFn::ship_critical_hit>(set.address(), kCriticalUngated);
  }
  return kNoDamageClass;
}

// The second pass over the systems of `damage_class` behind the shield.
void second_pass(const ShipRecord& ship, std::uint32_t behind, std::int32_t damage_class) {
  if (damage_class == kNoDamageClass) {
    react_to_hit(ship);
    return;
  }
  const std::uint32_t list = game_call<GameFn::system_list_collect_kind>(behind, damage_class);
  if (list == 0) {
    react_to_hit(ship);
    return;
  }
  const ShipSystem system(game_call<GameFn::system_list_pick_weighted>(list));
  if (system.address() == 0) {
    game_call<GameFn::list_destroy>(list, 0u);
    react_to_hit(ship);
    return;
  }
  const std::int32_t roll = random_draw(kPercentDraw);
  if (roll < kNoDamageBound) {
    game_call<GameFn::list_destroy>(list, 0u);
    post_hit_text(kNoDamageText);
    react_to_hit(ship);
    return;
  }
  const std::int32_t most = system.level_max().get();
  system.level().set(roll < kFullDownBound
                         ? most
                         : wrapping_add(system.level().get(), mean_of_three_draws(most)));
  system.value().set(0);
  game_call<GameFn::list_destroy>(list, 0u);
  post_hit_message(kShotSystemDamagedFormat, system.address());
  request_hit_shot(ship);
  react_to_hit(ship);
}

bool slow_with_shield_down(const ShipRecord& ship, const ShipSystem& shield) {
  const bool down =
      shield.level().get() >= wrapping_sub(shield.level_max().get(), kDownShieldReach);
  return down && std::fabs(static_cast<long double>(ship.readout_value().get())) < kSlowSpeed;
}

// The shield is nearly gone: the damage draw decides.
void hit_behind_weak_shield(const ShipRecord& ship, const ShipSystemSet& set,
                            std::uint32_t shield_id, HitMessageTime& time) {
  const ShipSystem shield = set.system(shield_id);
  if (time.due()) {
    post_hit_message(kShieldWeakFormat, shield.address());
    time.set(game_clock_after(kHitMessagePause));
  }
  std::int32_t roll = random_draw(kPercentDraw);
  if (wrapping_mul(2, shield.level_max().get()) < shield.level().get()) roll += kDownShieldBonus;
  mark_random_face(ship);
  if (is_player_ship(ship)) play_hit_sample(kShieldWeakSampleOdd, kShieldWeakSampleEven);
  const std::uint32_t behind = hit_list_behind(set, shield_id);
  if (slow_with_shield_down(ship, shield)) {
    if (roll < kMediumBound) {
      request_events_shot(ship);
      game_call<GameFn::ship_destroy>(ship.address());
      react_to_hit(ship);
      return;
    }
    second_pass(ship, behind, kNoDamageClass);
    return;
  }
  second_pass(ship, behind, damage_by_roll(set, ship, behind, roll));
}

}  // namespace

void ship_take_projectile_hit(std::uint32_t set_address, std::int32_t side, std::int32_t) {
  const ShipSystemSet set(set_address);
  const ShipRecord ship(set.owner().get());
  if (is_player_ship(ship)) play_hit_effect(kHitEffect);
  kHitMessagePanel.set(ship.scene_index().get());
  const std::optional<std::uint32_t> shield_id = facing_shield_id(set, side);
  if (!shield_id) return;
  HitMessageTime time(&projectile_message_time, ship.scene_index().get());
  const ShipSystem shield = set.system(*shield_id);
  const std::int32_t strength = shield.value().get();
  if (strength < kHoldingShield) {
    hit_behind_weak_shield(ship, set, *shield_id, time);
    return;
  }
  const std::int32_t left = wrapping_sub(strength, kShotDrain);
  shield.value().set(left);
  if (time.due()) {
    post_hit_message(kShotShieldHoldsFormat, shield.address(), left);
    time.set(game_clock_after(kHitMessagePause));
  }
  if (is_player_ship(ship)) play_hit_effect(game_clock_is_odd() ? kHoldsEffectOdd : kHoldsEffectEven);
  react_to_hit(ship);
}
