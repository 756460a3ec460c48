#include "game/space/hits/ship_hits.h"

#include <algorithm>
#include <array>
#include <bit>

#include "game/binding/game_function.h"
#include "game/debug/general_routines.h"
#include "game/records/game_clock.h"
#include "game/space/hits/hit_steps.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"
#include "runtime/machine/x87_convert.h"

namespace {

// Texts and constants of the game's data.
constexpr std::uint32_t kShieldHoldsFormat = 0x4F7E0C;
constexpr std::uint32_t kShieldValueDivisor = 0x4F7E27;
constexpr std::uint32_t kShieldBrokenFormat = 0x4F7E49;
constexpr std::uint32_t kSystemDamagedFormat = 0x4F7E5F;
constexpr std::uint32_t kSystemKnockedOutFormat = 0x4F7F83;
constexpr std::uint32_t kShieldBrokenSampleOdd = 0x4F7E2F;
constexpr std::uint32_t kShieldBrokenSampleEven = 0x4F7E3C;

// The player's sounds: hit, the shield holds, nothing gets through.
constexpr std::int32_t kHitEffectOdd = 18;
constexpr std::int32_t kHitEffectEven = 19;
constexpr std::int32_t kShieldHoldsEffect = 126;
constexpr std::int32_t kDeflectedEffect = 49;

// A weak shield ignores a hit it could take twice over.
constexpr std::int32_t kWeakShield = 40;
// Message times: pulled back to the clock when further from it than this;
// the next message after a holding or a broken shield.
constexpr std::int32_t kMessageTimeReach = 4365;
constexpr std::int32_t kHoldingMessagePause = 873;
constexpr std::int32_t kBrokenMessagePause = 582;

constexpr std::int32_t kBleedCurve = 0;
// The damage classes of a pass, and the draw that takes strength off the
// hit in each, smaller at higher frame rates.
constexpr std::int32_t kDamageClasses = 4;
constexpr std::int32_t kLossDrawBase = 35;
// A system of this category is never knocked out by the random damage.
constexpr std::int32_t kSpareCategory = 10;
constexpr std::int32_t kKnockedOutWeight = 1;
constexpr std::int32_t kCriticalGated = 1;

struct CurveConstants {
  std::uint32_t base, slope, addend;  // addend 0: none
};
constexpr std::array<CurveConstants, 3> kCurves = {{
    {0x4F800E, 0x4F8016, 0x4F801E},
    {0x4F8022, 0x4F802A, 0x4F8032},
    {0x4F8036, 0x4F803E, 0},
}};

// A double argument of sprintf: its two words, low first.
struct DoubleWords {
  std::uint32_t low, high;
};
DoubleWords double_words(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  return {static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32)};
}

HitMessageTime message_time_of(const ShipRecord& ship) {
  HitMessageTime time(&hit_message_time, ship.scene_index().get());
  const std::int32_t distance = game_clock_until(time.get());
  if (distance > kMessageTimeReach || distance < -kMessageTimeReach)
    time.set(static_cast<std::int32_t>(game_clock()));
  return time;
}

// The shield holds: it loses the hit's strength, and by the chance of the
// strength it has left the hit still knocks out one system behind it.
void absorb(const ShipRecord& ship, const ShipSystemSet& set, std::uint32_t shield_id,
            std::int32_t amount, HitMessageTime& time) {
  const ShipSystem shield = set.system(shield_id);
  const bool player = is_player_ship(ship);
  const std::int32_t left = wrapping_sub(shield.value().get(), amount);
  shield.value().set(left);
  if (player) play_hit_effect(kShieldHoldsEffect);
  if (time.due()) {
    const long double fraction = static_cast<long double>(left) / rdf64(kShieldValueDivisor);
    const DoubleWords words = double_words(static_cast<double>(fraction));
    post_hit_message(kShieldHoldsFormat, shield.address(), words.low, words.high);
    time.set(game_clock_after(kHoldingMessagePause));
  }
  const std::int32_t roll = random_draw(kPercentDraw);
  const auto chance = static_cast<std::int32_t>(
      game_call<GameFn::hit_chance_curve>(kBleedCurve, left));
  if (roll >= chance) {
    if (player) play_hit_effect(kDeflectedEffect);
    react_to_hit(ship);
    return;
  }
  const std::uint32_t list =
      game_call<GameFn::system_list_collect_kind>(hit_list_behind(set, shield_id), 0);
  const std::uint32_t system = game_call<GameFn::ship_damage_random_system>(list);
  game_call<GameFn::list_destroy>(list, 0u);
  if (system != 0 && player) game_call<GameFn::ship_play_system_hit_sound>(system);
  request_hit_shot(ship);
  react_to_hit(ship);
}

// How far a hit of `amount` raises the down level of `system`.
std::int32_t down_level_increase(const ShipSystem& system, std::int32_t amount) {
  const std::int32_t most = system.level_max().get();
  const std::int32_t share = mean_of_three_draws(most);
  const long double per_weight =
      static_cast<long double>(amount) / (2.0L * static_cast<long double>(system.weight().get()));
  const std::int32_t half = x87_truncate<std::int32_t>(per_weight) >> 1;
  const std::int32_t increase =
      x87_truncate<std::int32_t>(static_cast<long double>(share) * static_cast<long double>(half));
  return std::min(std::max(increase, system.level3().get()), most);
}

// One system of the pass knocked out; the hit loses the system's weight.
void knock_out_in_pass(const ShipRecord& ship, const ShipSystem& system, std::int32_t& amount) {
  const std::int32_t increase = down_level_increase(system, amount);
  post_hit_message(kSystemDamagedFormat, system.address());
  request_hit_shot(ship);
  const std::int32_t most = system.level_max().get();
  system.level().set(std::min(wrapping_add(system.level().get(), increase), most));
  system.value().set(0);
  amount = wrapping_sub(amount, system.weight().get());
  system.weight().set(kKnockedOutWeight);
  clear_system_entry(system);
  if (is_player_ship(ship)) game_call<GameFn::ship_play_system_hit_sound>(system.address());
}

// The shield breaks: what is left of the hit goes through the damage
// classes behind it, losing strength in each, until it is used up.
void break_through(const ShipRecord& ship, const ShipSystemSet& set, std::uint32_t shield_id,
                   std::int32_t amount, HitMessageTime& time) {
  const ShipSystem shield = set.system(shield_id);
  game_call<GameFn::ship_spawn_effect_sprite>(ship.address());
  mark_random_face(ship);
  if (is_player_ship(ship)) play_hit_sample(kShieldBrokenSampleOdd, kShieldBrokenSampleEven);
  amount = wrapping_sub(amount, shield.value().get());
  shield.value().set(0);
  shield.value2().set(0);
  if (time.due()) {
    post_hit_message(kShieldBrokenFormat, shield.address());
    time.set(game_clock_after(kBrokenMessagePause));
  }
  const std::uint32_t behind = hit_list_behind(set, shield_id);
  for (std::int32_t damage_class = 0; damage_class < kDamageClasses; ++damage_class) {
    const std::uint32_t list = game_call<GameFn::system_list_collect_kind>(behind, damage_class);
    if (list != 0) {
      const std::int32_t loss = mean_of_three_draws(kLossDrawBase - frame_rate_term());
      amount = wrapping_sub(amount, loss);
      if (amount <= 0) {
        game_call<GameFn::list_destroy>(list, 0u);
        react_to_hit(ship);
        return;
      }
      if (const std::uint32_t system = game_call<GameFn::system_list_pick_weighted>(list);
          system != 0)
        knock_out_in_pass(ship, ShipSystem(system), amount);
    }
    game_call<GameFn::list_destroy>(list, 0u);
    if (amount <= 0) {
      react_to_hit(ship);
      return;
    }
  }
  game_call<GameFn::ship_critical_hit>(set.address(), kCriticalGated);
  react_to_hit(ship);
}

}  // namespace

void ship_take_hit(std::uint32_t set_address, std::int32_t side, std::int32_t amount) {
  const ShipSystemSet set(set_address);
  const ShipRecord ship(set.owner().get());
  if (is_player_ship(ship)) play_hit_effect(game_clock_is_odd() ? kHitEffectOdd : kHitEffectEven);
  kHitMessagePanel.set(ship.scene_index().get());
  HitMessageTime time = message_time_of(ship);
  const std::optional<std::uint32_t> shield_id = facing_shield_id(set, side);
  if (!shield_id) return;
  const std::int32_t strength = set.system(*shield_id).value().get();
  if (strength < kWeakShield && strength >= (amount >> 1)) return;
  if (strength >= amount)
    absorb(ship, set, *shield_id, amount, time);
  else
    break_through(ship, set, *shield_id, amount, time);
}

std::uint32_t ship_damage_random_system(std::uint32_t list) {
  const ShipSystem system(game_call<GameFn::system_list_pick_weighted>(list));
  if (system.address() == 0 || system.category().get() == kSpareCategory) return 0;
  const std::int32_t least = system.level3().get();
  const std::int32_t step = wrapping_add(least, random_draw(least));
  system.level().set(wrapping_add(system.level().get(), step));
  system.value().set(0);
  clear_system_entry(system);
  post_hit_message(kSystemKnockedOutFormat, system.address());
  if (system.level().get() >= system.level_max().get())
    system.level().set(system.level_max().get());
  return system.address();
}

std::int32_t hit_chance_curve(std::int32_t curve, std::int32_t amount) {
  const CurveConstants& constants = kCurves[curve == 0 ? 0 : curve == 1 ? 1 : 2];
  const long double x = static_cast<float>(amount);
  float chance = static_cast<float>((rdf64(constants.base) - x) * rdf64(constants.slope));
  if (constants.addend != 0)
    chance = static_cast<float>(static_cast<long double>(rdf32(constants.addend)) + chance);
  return x87_truncate<std::int32_t>(chance);
}
