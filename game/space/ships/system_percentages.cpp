/*
 * Reads the values, maxima and levels of a set's systems and reduces them to percentages and
 * ratings, without storing anything back. The group and whole-set percentages add up values and
 * maxima first and divide the two sums once, so a large system weighs more than a small one. The
 * weighted ratings take the percentage of single systems through the game's own entry and combine
 * them in integer steps. A set address of 0 is resolved before any system is read, either to the
 * player's set or to a result of 0.
 */
#include "game/space/ships/system_percentages.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/ships/system_arithmetic.h"
#include "game/space/ships/system_set_walk.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"

namespace {

// The doubles of the game's data that scale each ratio.
constexpr std::uint32_t kSystemPctScale = 0x4F8163;
constexpr std::uint32_t kAllSystemsPctScale = 0x4F81CB;
constexpr std::uint32_t kValueRatioScale = 0x4F816B;
constexpr std::uint32_t kAllLevelsScale = 0x4F8173;
constexpr std::uint32_t kCategory7LevelsScale = 0x4F817B;

// The full rating.
constexpr std::int32_t kFullRating = 100;

// Two running sums of one group, wrapping at 32 bits as the machine adds.
struct Sums {
  std::int32_t part = 0;
  std::int32_t whole = 0;

  void add(std::int32_t part_value, std::int32_t whole_value) {
    part = wrapping_add(part, part_value);
    whole = wrapping_add(whole, whole_value);
  }
  // part / whole x the double at `scale`, with no guard for a zero whole.
  std::int32_t ratio(std::uint32_t scale) const { return scaled_ratio(part, whole, rdf64(scale)); }
};

// The values over the maxima of a group, scaled: 0 when the values sum to 0.
std::int32_t group_pct(const Sums& values, std::uint32_t scale) {
  // Tests the sum of the values, not of the maxima: a group without any systems also ends here,
  // since both of its sums stay 0.
  return values.part == 0 ? 0 : values.ratio(scale);
}

// The percentage of `group` of `set`; 0 without a set.
std::int32_t fixed_group_pct(const ShipSystemSet& set, const SystemGroup& group) {
  if (set.address() == 0) return 0;
  Sums values;
  // `last` is part of the group, and the count is read again on each turn. For systems 32 to 34 in
  // a set of 20 the loop ends at once, the sums stay 0 and so does the result.
  for (std::uint32_t id = group.first; id <= group.last && id < system_count(set); ++id) {
    const ShipSystem system = set.system(id);
    values.add(system.value().get(), system.maximum().get());
  }
  return group_pct(values, group.scale);
}

// The percentage of system `id`, or 0 when the set has no such system.
std::int32_t system_pct(const ShipSystemSet& set, std::uint32_t id) {
  // Checked before the address is formed, so an id past the end never reads beyond the system
  // array.
  if (id >= system_count(set)) return 0;
  return static_cast<std::int32_t>(game_call<GameFn::ship_system_pct>(set.system(id).address()));
}

// p + p/4 + p/8, each quarter and eighth an arithmetic shift.
std::int32_t boosted(std::int32_t pct) {
  // 100 gives 100 + 25 + 12 = 137, and 73 already gives 73 + 18 + 9 = 100. The result may pass
  // 100; `capped_share` brings the product back under the limit.
  return wrapping_add(wrapping_add(pct, pct >> 2), pct >> 3);
}

// The inputs of the overall rating.
struct RatingInputs {
  // `a` multiplies the mean of `b` and `c`; `d` multiplies the best of `e`, `f` and `g`.
  std::int32_t a, b, c, d, e, f, g;
};

// With the boost, systems 34 and 33 count as full from 73 percent upward.
RatingInputs player_rating_inputs(const ShipSystemSet& set) {
  return {boosted(system_pct(set, 34)), system_pct(set, 27), system_pct(set, 28),
          boosted(system_pct(set, 33)), system_pct(set, 29), system_pct(set, 30),
          system_pct(set, 31)};
}

// Other ships have fewer systems to judge by, so one percentage fills several inputs: the mean of
// p15 and p15 is p15, and the maximum of three p16 is p16. Nothing is boosted here.
RatingInputs other_rating_inputs(const ShipSystemSet& set) {
  const std::int32_t p15 = system_pct(set, 15);
  const std::int32_t p16 = system_pct(set, 16);
  return {system_pct(set, 19), p15, p15, system_pct(set, 18), p16, p16, p16};
}

// x y / 100, truncated toward zero, at most 100.
std::int32_t capped_share(std::int32_t x, std::int32_t y) {
  // 137 and 100 give 137, cut to 100; 50 and 73 give 3650 / 100 = 36. There is no lower limit.
  return std::min(wrapping_mul(x, y) / kFullRating, kFullRating);
}

// Wider than the table in system_values.cpp, which derives conditions for categories 5 and 6 but
// not for 13.
bool is_regulated_category(std::int32_t category) {
  return category == 5 || category == 6 || category == 13;
}

}  // namespace

std::int32_t ship_system_pct(std::uint32_t system_address) {
  const ShipSystem system(system_address);
  return scaled_ratio(system.value().get(), system.maximum().get(), rdf64(kSystemPctScale));
}

template <SystemGroup Group>
std::int32_t ship_group_pct(std::uint32_t set) {
  // For a group that does not accept set 0, the plain wrapper keeps the 0 and `fixed_group_pct`
  // returns before reading a system.
  return fixed_group_pct(Group.zero_is_players ? set_or_players(set) : ShipSystemSet(set), Group);
}

// The template's body is visible in this source file alone, so each group that other code calls
// needs its instantiation here, or the program does not link.
template std::int32_t ship_group_pct<kSystems0To5>(std::uint32_t);
template std::int32_t ship_group_pct<kSystems17To19>(std::uint32_t);
template std::int32_t ship_group_pct<kSystems8To11>(std::uint32_t);
template std::int32_t ship_group_pct<kSystems15To16>(std::uint32_t);
template std::int32_t ship_group_pct<kSystems0To7>(std::uint32_t);
template std::int32_t ship_group_pct<kSystems32To34>(std::uint32_t);
template std::int32_t ship_group_pct<kSystems13To18>(std::uint32_t);
template std::int32_t ship_group_pct<kSystems27To31>(std::uint32_t);
template std::int32_t ship_group_pct<kSystems8To12>(std::uint32_t);

std::int32_t ship_pct_all_systems(std::uint32_t set_address) {
  const ShipSystemSet set = set_or_players(set_address);
  if (set.address() == 0) return 0;
  Sums values;
  // The count is compared signed: a negative count visits nothing and gives 0.
  for_each_system_signed(set, [&values](const ShipSystem& system) {
    values.add(system.value().get(), system.maximum().get());
  });
  return group_pct(values, kAllSystemsPctScale);
}

std::int32_t ship_weighted_pct_systems_8_12(std::uint32_t set_address) {
  const ShipSystemSet set = set_or_players(set_address);
  if (set.address() == 0) return 0;
  // System 9 carries half of the weight. All five at 100 give 800 >> 3 = 100; with system 9 at 0
  // the others give 400 >> 3 = 50. A system the set lacks adds 0 while the divisor stays 8.
  std::int32_t sum = wrapping_mul(4, system_pct(set, 9));
  for (const std::uint32_t id : {8u, 10u, 11u, 12u}) sum = wrapping_add(sum, system_pct(set, id));
  return sum >> 3;
}

std::int32_t ship_max_pct_systems_24_26(std::uint32_t set_address) {
  const ShipSystemSet set = set_or_players(set_address);
  if (set.address() == 0) return 0;
  return std::max({system_pct(set, 24), system_pct(set, 25), system_pct(set, 26)});
}

std::int32_t ship_overall_rating(std::uint32_t set_address) {
  const ShipSystemSet set = set_or_players(set_address);
  if (set.address() == 0) return 0;
  const RatingInputs in =
      is_players_set(set) ? player_rating_inputs(set) : other_rating_inputs(set);
  // With b = 100, c = 50 and a = 137 the mean is 75 and the share 102, cut to 100. A share of 0
  // ends the rating at 0, whatever the second share would be.
  const std::int32_t h = capped_share(wrapping_add(in.c, in.b) >> 1, in.a);
  if (h == 0) return 0;
  const std::int32_t i = capped_share(in.d, std::max({in.e, in.f, in.g}));
  // The first share has seven eighths of the weight and the second one eighth: h = 50 and i = 100
  // give (150 + 25 + 50) >> 2 = 56.
  return wrapping_add(wrapping_add(wrapping_mul(3, h), h >> 1), i >> 1) >> 2;
}

std::int32_t ship_combined_rating(std::uint32_t set_address) {
  // Unlike in the ratings above, set 0 does not stand for the player's set.
  if (set_address == 0) return 0;
  const ShipSystemSet set(set_address);
  // A set between scenes has no owner, and no owner has removed it.
  if (const std::uint32_t owner = set.owner().get();
      owner != 0 && ShipRecord(owner).removed().get() != 0)
    return 0;
  // One walk fills all four sums. They overlap: a category 7 system counts in `category7` and in
  // `all`, a regulated one in `regulated` and in `all`, so its level is subtracted twice.
  Sums values, regulated, category7, all;
  for_each_system(set, [&](const ShipSystem& system) {
    const std::int32_t category = system.category().get();
    const std::int32_t level = system.level().get();
    const std::int32_t level_max = system.level_max().get();
    if (is_regulated_category(category)) regulated.add(level, level_max);
    if (category == 7) category7.add(level, level_max);
    all.add(level, level_max);
    values.add(system.value().get(), system.maximum().get());
  });
  const std::int32_t lost =
      wrapping_add(values.ratio(kValueRatioScale), regulated.ratio(kValueRatioScale));
  // Each ratio is already an integer before it is subtracted, and the result is not held within 0
  // to 100.
  return wrapping_sub(
      wrapping_sub(wrapping_sub(kFullRating, lost), category7.ratio(kCategory7LevelsScale)),
      all.ratio(kAllLevelsScale));
}
