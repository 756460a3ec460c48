/*
 * Reduces the percentages of a ship's system groups to one weighted condition and acts on it.
 * ship_damage_check picks the player's or the other check by the set, and it alone stores the
 * result, in ship and set alike; the two checks only return it. Both write the ship's status bits,
 * and the player's check also drives automatic targets, generator settings and the power-failure
 * countdown. Its steps depend on order, because a bonus changes two percentages halfway through.
 */
#include "game/space/systems/damage_check.h"

#include <algorithm>
#include <bit>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/shell/assertion_end.h"
#include "game/space/power/power_records.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/ships/automatic_targets.h"
#include "game/space/ships/system_arithmetic.h"
#include "game/space/ships/system_set_walk.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"

namespace {

constexpr AssertionFailure kCheckWithoutShip = {0x4F8E02, 0x4F8DDC, 0x4F8E19,
                                                0x4F8E06, 418,      0x4F8E3D};
constexpr std::uint32_t kOtherTraceFormat = 0x4F8E85;
constexpr std::uint32_t kPlayerTraceFormat = 0x4F8EB4;

// The status bits of a ship's flag bytes 2 and 3.
constexpr std::uint32_t kStatusByte = 2;
constexpr std::uint8_t kFirstGroupGone = 0x20;
constexpr std::uint8_t kSecondGroupGone = 0x40;
constexpr std::uint8_t kFurtherGroupGone = 0x10;
constexpr std::uint32_t kFadeByte = 3;
constexpr std::uint8_t kFadedOut = 0x02;

// Another ship below this condition destroys itself after the delay, with
// its message and two alarm sounds.
constexpr std::int32_t kSelfDestructCondition = 20;
// Four damage-check periods of 1455 clock units, which is about twenty seconds when a check runs
// every five.
constexpr std::int32_t kSelfDestructDelay = 5820;
constexpr std::uint32_t kSelfDestructMessage = 0x4F8E63;
constexpr std::int32_t kSelfDestructEffect = 128;
constexpr std::int32_t kSelfDestructFirstAlarm = 582;
constexpr std::int32_t kSelfDestructSecondAlarm = 1455;
constexpr std::uint8_t kSelfDestructTakesOver = 1;

// The player's check: its data constants, the power systems, the bonus of
// healthy power systems and the power-failure countdown.
constexpr std::uint32_t kSumPctScale = 0x4F8E94;
constexpr std::uint32_t kGeneratorWordDivisor = 0x4F8E9C;
constexpr std::uint32_t kLowGeneratorAFraction = 0x4F8EA4;
constexpr std::uint32_t kLowGeneratorBFraction = 0x4F8EAC;
constexpr std::int32_t kBalanceMiddle = 50;
constexpr std::int32_t kHealthyPowerSystem = 20;
constexpr std::int32_t kPowerBonus = 35;
constexpr std::int32_t kFullPct = 100;
constexpr std::int32_t kLowGeneratorWord = 15;
constexpr std::int32_t kFailingPct = 10;
constexpr std::int32_t kPowerFailurePct = 5;
constexpr std::int32_t kPowerFailureDelay = 5820;
constexpr std::int32_t kPowerLostMode = 510;
constexpr std::int32_t kWeakCondition = 20;
constexpr std::int32_t kVeryWeakCondition = 15;

// Lowering failing power's consumers: a tenth, then a twentieth.
constexpr float kTenth = std::bit_cast<float>(0x3DCCCCCDu);
constexpr float kTwentieth = std::bit_cast<float>(0x3D4CCCCDu);
constexpr float kWhole = 1.0f;

// The power-failure deadline of a set without ship.
std::int32_t g_shipless_power_failure_deadline = 0;

// Reads the byte, changes one bit and writes it back, so the flags that share the byte keep their
// values.
void set_bit(const GuestField<std::uint8_t>& byte, std::uint8_t bit, bool on) {
  byte.set(static_cast<std::uint8_t>(on ? byte.get() | bit : byte.get() & ~bit));
}

bool faded_out(std::uint32_t ship) {
  return static_cast<std::uint8_t>(game_call<GameFn::ship_is_faded_out>(ship)) != 0;
}

// The status bits of `ship` from the percentages of its groups.
void set_status_bits(const ShipRecord& ship, bool first_gone, bool second_gone, bool further_gone) {
  set_bit(ship.flag_byte(kStatusByte), kFirstGroupGone, first_gone);
  set_bit(ship.flag_byte(kStatusByte), kSecondGroupGone, second_gone);
  set_bit(ship.flag_byte(kFadeByte), kFadedOut, faded_out(ship.address()));
  set_bit(ship.flag_byte(kStatusByte), kFurtherGroupGone, further_gone);
}

// Turns the raw call result into a signed number, which the callers' tests for zero or less need.
template <GameFn Getter>
std::int32_t checked_group_pct(std::uint32_t set) {
  return static_cast<std::int32_t>(game_call<Getter>(set));
}

void start_self_destruct(const ShipRecord& ship) {
  game_call_named_entry<GameFn::N_dbg_msg>(ship.scene_index().get(), kSelfDestructMessage);
  // A non-zero time here is also what makes may_self_destruct refuse, so later checks do not
  // repeat the message and alarms.
  ship.timed_conditions().set(game_clock_after(kSelfDestructDelay));
  game_call<GameFn::sound_schedule_effect>(kSelfDestructEffect, kSelfDestructFirstAlarm,
                                           kSelfDestructTakesOver);
  game_call<GameFn::sound_schedule_effect>(kSelfDestructEffect, kSelfDestructSecondAlarm,
                                           kSelfDestructTakesOver);
}

// Only a weak ship that is not yet counting down or due to be destroyed,
// and whose performance is zero, starts its countdown.
bool may_self_destruct(const ShipRecord& ship, std::int32_t condition) {
  // Masking off the sign bit makes negative zero count as zero: 0x80000000 becomes 0, while any
  // other non-zero value keeps some bit set.
  constexpr std::uint32_t kMagnitudeBits = 0x7FFFFFFF;
  return (std::bit_cast<std::uint32_t>(ship.performance().get()) & kMagnitudeBits) == 0 &&
         condition < kSelfDestructCondition && ship.timed_conditions().get() == 0 &&
         ship.event_time().get() == 0;
}

// The power-failure countdown: a deadline that has passed ends the ship (or
// the space flight of a set without ship) at every check that still finds
// the power failed; otherwise the deadline is pushed back.
void run_power_failure_countdown(std::uint32_t ship_address) {
  const ShipRecord ship(ship_address);
  std::int32_t& shipless = g_shipless_power_failure_deadline;
  const std::int32_t deadline = ship_address != 0 ? ship.power_failure_deadline().get() : shipless;
  if (deadline != 0 && game_clock_passed(deadline)) {
    if (ship_address != 0) {
      game_call<GameFn::ship_destroy>(ship_address);
    } else {
      kSpaceNextMode.set(kPowerLostMode);
      SpaceFrameState::leave.set(1);
    }
    return;
  }
  const std::int32_t next = game_clock_after(kPowerFailureDelay);
  if (ship_address != 0)
    ship.power_failure_deadline().set(next);
  else
    shipless = next;
}

// The percentages the player's check works from.
struct PlayerCheck {
  // The status bits need these figures as measured; balance and p3234 may be raised afterwards.
  // The digits are only labels: p1316 holds the result for systems 13 to 18.
  std::int32_t balance, p07, p3234, p1316, p2731;
};

void manage_power(std::uint32_t systems, const PlayerCheck& check) {
  // One handler serves each step of ten, with table entries four bytes apart: a balance of 85
  // gives 8 and reads offset 32. The division truncates towards zero, so -5 still selects handler
  // 0, while a result outside the table runs no handler.
  const std::int32_t tens = check.balance / 10;
  if (tens >= 0 && tens < static_cast<std::int32_t>(kAutoTargetHandlers))
    game_call_address(rd32(kAutoTargetHandlerTable + 4 * static_cast<std::uint32_t>(tens)),
                      systems);
  // The figure includes the bonus for healthy power systems. At 8 percent the targets of lists A
  // and B are lowered after list J has taken its targets from the values; list C joins only at
  // exactly 0.
  if (check.p3234 >= kFailingPct) return;
  game_call<GameFn::system_list_auto_target_from_value>(systems, kAutoTargetListJ);
  game_call<GameFn::system_list_lower_auto_target>(systems, kAutoTargetListA, kTenth);
  game_call<GameFn::system_list_lower_auto_target>(systems, kAutoTargetListB, kTwentieth);
  if (check.p3234 == 0)
    game_call<GameFn::system_list_lower_auto_target>(systems, kAutoTargetListC, kTwentieth);
}

// The generators' automatic targets follow the power state's words; a very
// weak ship under computer control runs them at full.
void set_generator_targets(const ShipSystemSet& set, std::int32_t condition, bool automatic) {
  const ShipSystem generator_a = set.system(kPlayerPowerSystems.generator[0]);
  const ShipSystem generator_b = set.system(kPlayerPowerSystems.generator[1]);
  // The indices are crossed: generator[0] follows percentage 1 and generator[1] follows percentage
  // 0. Both words are read before any setting is written.
  const std::int32_t word_a = set.regulators().generator_percentage(1).get();
  const std::int32_t word_b = set.regulators().generator_percentage(0).get();
  // A condition of 17 puts both generators at their maximum; a condition of 12 also resets the
  // targets of list J. Without computer control, the settings follow the words however weak the
  // ship is.
  if (automatic && condition < kWeakCondition) {
    if (condition < kVeryWeakCondition)
      game_call<GameFn::system_list_auto_target_from_value>(set.systems().get(), kAutoTargetListJ);
    generator_a.condition().set(generator_a.maximum().get());
    generator_b.condition().set(generator_b.maximum().get());
  } else {
    const long double divisor = rdf64(kGeneratorWordDivisor);
    generator_a.condition().set(scaled_value(word_a / divisor, generator_a.maximum().get()));
    generator_b.condition().set(scaled_value(word_b / divisor, generator_b.maximum().get()));
  }
  if (!automatic) return;
  // This comes last so that a word below 15 replaces whatever was stored above, even the full
  // setting of a weak ship.
  if (word_a < kLowGeneratorWord)
    generator_a.condition().set(
        scaled_value(generator_a.maximum().get(), rdf64(kLowGeneratorAFraction)));
  if (word_b < kLowGeneratorWord)
    generator_b.condition().set(
        scaled_value(generator_b.maximum().get(), rdf64(kLowGeneratorBFraction)));
}

// All three systems must be above the limit: a value of 21 passes, while a single one at 20 denies
// the bonus.
bool power_systems_healthy(const ShipSystemSet& set) {
  for (const std::uint32_t id : {kPlayerPowerSystems.store, kPlayerPowerSystems.generator[1],
                                 kPlayerPowerSystems.generator[0]})
    if (set.system(id).value().get() <= kHealthyPowerSystem) return false;
  return true;
}

}  // namespace

std::int32_t ship_damage_check(std::uint32_t set_address) {
  if (set_address == 0) return 0;
  const ShipSystemSet set(set_address);
  const ShipRecord ship(set.owner().get());
  // The assertion ends the game, so everything below can rely on an owner ship.
  if (ship.address() == 0) fail_assertion(GameFn::ship_damage_check, 0, kCheckWithoutShip);
  const bool players = is_players_set(set);
  // The player's check always runs with automatic management from here. The frame step calls it
  // directly with 0 for manual control, and in that case the condition is not stored.
  const auto condition = static_cast<std::int32_t>(
      players ? game_call<GameFn::ship_damage_check_player>(set_address, std::uint8_t{1})
              : game_call<GameFn::ship_damage_check_other>(set_address));
  if (!players && may_self_destruct(ship, condition)) start_self_destruct(ship);
  ship.overall_condition().set(condition);
  set.overall_condition().set(condition);
  return condition;
}

std::int32_t ship_damage_check_other(std::uint32_t set) {
  const ShipRecord ship(ShipSystemSet(set).owner().get());
  const std::int32_t a = checked_group_pct<GameFn::ship_pct_systems_0_5>(set);
  const std::int32_t b = checked_group_pct<GameFn::ship_pct_systems_17_19>(set);
  const std::int32_t c = checked_group_pct<GameFn::ship_pct_systems_8_11>(set);
  const std::int32_t d = checked_group_pct<GameFn::ship_pct_systems_15_16>(set);
  // The first two bits follow systems 0 to 5 and 8 to 11. The further bit needs only one of its
  // two groups, 15 to 16 or 17 to 19, to be at zero.
  set_status_bits(ship, a <= 0, c <= 0, b == 0 || d == 0);
  // The weights 2, 3, 1 and 2 add up to 8, so the shift by 3 yields a weighted average. With a 50,
  // b 20, c 40 and d 10 the sum is 220 and the condition 27. Unlike the player's check, this one
  // does not limit the result.
  const std::int32_t weighted = wrapping_add(wrapping_add(wrapping_mul(2, a), wrapping_mul(3, b)),
                                             wrapping_add(c, wrapping_mul(2, d)));
  const std::int32_t condition = weighted >> 3;
  game_call<GameFn::debug_printf>(kOtherTraceFormat, condition);
  return condition;
}

std::int32_t ship_damage_check_player(std::uint32_t set_address, std::uint8_t automatic) {
  const ShipSystemSet set(set_address);
  // The check must precede every read by system number and every write, since the code below
  // addresses systems of the full player's set.
  if (system_count(set) < static_cast<std::uint32_t>(ShipSystemSet::kPlayerSystems)) return 0;
  const std::uint32_t systems = set.systems().get();
  const std::uint32_t ship = set.owner().get();

  const long double scale = rdf64(kSumPctScale);
  // The frame step refreshes these sums only after it has run the check, so the percentages
  // describe the frame before.
  const std::int32_t outage =
      scaled_ratio(set.outage_sum().get(), set.outage_max_sum().get(), scale);
  const std::int32_t value = scaled_ratio(set.value_sum().get(), set.value_max_sum().get(), scale);
  PlayerCheck check{};
  // Starts at the middle, gains half the value percentage and loses half the outage percentage:
  // value 80 and outage 20 give 50 + 40 - 10 = 80.
  check.balance = wrapping_sub(wrapping_add(kBalanceMiddle, value >> 1), outage >> 1);
  set.outage_pct().set(outage);
  set.value_pct().set(value);
  check.p07 = checked_group_pct<GameFn::ship_pct_systems_0_7>(set_address);
  check.p3234 = checked_group_pct<GameFn::ship_pct_systems_32_34>(set_address);
  check.p1316 = checked_group_pct<GameFn::ship_pct_systems_13_18>(set_address);
  check.p2731 = checked_group_pct<GameFn::ship_pct_systems_27_31>(set_address);
  // Must stay ahead of the bonus: in a healthy set a p3234 of 0 would become 35 and its status bit
  // would never be set. A set without ship has no flags to write.
  if (ship != 0)
    set_status_bits(ShipRecord(ship), check.p07 <= 0, check.p1316 <= 0,
                    check.p3234 == 0 || check.p2731 == 0);
  // The bonus is added before power management, the countdown and the weighted sum, as all of them
  // read the raised figures. A p3234 of 50 becomes 85, and 70 is held at 100.
  if (power_systems_healthy(set)) {
    check.balance = std::min(wrapping_add(check.balance, kPowerBonus), kFullPct);
    check.p3234 = std::min(wrapping_add(check.p3234, kPowerBonus), kFullPct);
  }

  if (automatic != 0) manage_power(systems, check);
  if (check.p07 < kFailingPct) {
    if (automatic != 0)
      game_call<GameFn::system_list_set_auto_target>(systems, kAutoTargetListG, kWhole);
    // The countdown needs three low figures together: p07 below 10, and both p3234 and the overall
    // value below 5. It runs under manual control too. The value is read back from the set, so a
    // change made by the calls in between would count.
    if (check.p3234 < kPowerFailurePct && set.value_pct().get() < kPowerFailurePct)
      run_power_failure_countdown(ship);
  }
  if (automatic != 0 && check.p1316 < kFailingPct)
    game_call<GameFn::system_list_set_auto_target>(systems, kAutoTargetListD, kWhole);

  // The weights 1, 2, 2, 1 and 2 again add up to 8. Balance 80, p07 60, p3234 100, p1316 40 and
  // p2731 50 sum to 540, which gives 67.
  const std::int32_t weighted =
      wrapping_add(wrapping_add(wrapping_add(check.balance, wrapping_mul(2, check.p07)),
                                wrapping_mul(2, check.p3234)),
                   wrapping_add(check.p1316, wrapping_mul(2, check.p2731)));
  // The balance can be negative when outage outweighs value, so the result is held to 0 to 100 at
  // both ends.
  const std::int32_t condition = std::min(std::max(weighted >> 3, 0), kFullPct);
  // Needs the finished condition, and runs under manual control as well so that the generators
  // keep following their words.
  set_generator_targets(set, condition, automatic != 0);
  game_call<GameFn::debug_printf>(kPlayerTraceFormat, condition);
  return condition;
}
