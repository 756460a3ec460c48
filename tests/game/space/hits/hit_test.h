// The space scene of ShipTest for the hit routines: the texts, formats and
// curve constants of the game's data poked, the neighbours of the hit code
// faked (messages and sample names kept as they read at the call) but the
// hit routines themselves and the flash, the
// real system lists, weighted pick and list library, and `random_range`
// answering the draws a test scripts.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/game/space/ships/ship_test.h"

// Pokes the texts and formats of the hit code and curve 0, 2 x (50 - x) -
// 10, into the game's data; a holding shield's value is posted in tenths.
void poke_hit_texts();

// The systems behind the first shield in the layout below.
inline constexpr std::uint32_t kSystemsBehindFirstShield[] = {8, 10, 7, 13, 14, 17, 12};
// Another ship's 20 systems from `first` on, each named "system <id>": six
// shields of 60 (ids 0 to 5), the systems behind the first of weight 20 in
// damage classes 0 to 3, the rest of category 12 out of every class.
void lay_out_other_systems(std::uint32_t first);

class HitTest : public ShipTest {
 protected:
  void SetUp() override;
  // Fakes the critical hit and the flash that the hits on ships start.
  void fake_critical_hit_and_flash();

  // An even clock; the frame's elapsed ticks make the frame-rate term 10.
  static constexpr std::uint32_t kNow = 400000;
  static constexpr std::int32_t kTenFramesElapsed = 29;
  static constexpr std::uint8_t kOtherKind = 5;
  static constexpr std::uint32_t kVolume = 0x6000;

  // What a system of a bench set is made of.
  struct SystemPlan {
    const char* name = "";
    std::int32_t category = 13;
    std::int32_t hit_code = 9;
    std::int32_t value = 0;
    std::int32_t weight = 10;
    std::int32_t least_step = 0;
    std::int32_t most_level = 0;
    std::int32_t level = 0;
  };
  static ShipSystem plan_system(const ShipSystemSet& set, std::uint32_t id,
                                const SystemPlan& plan);
  // The bench layout of a set: every system of category 12 and hit code 9
  // but the shields "fore shield" (id 1) and "aft shield" (id 2), of
  // category 7 holding `shield`, and behind the fore shield one system of
  // each damage class 0 to 3, ids 3 to 6: "engine" (category 3), "laser"
  // (1), "sensor" (4) and "reactor" (5), each of weight 10, least step 2 and
  // most level 100.
  static constexpr std::uint32_t kForeShield = 1;
  static constexpr std::uint32_t kEngine = 3;
  static void plan_bench(const ShipSystemSet& set, std::int32_t shield);
  // The hit list behind system `id` of `set`: these systems, in this order.
  static void link_behind(const ShipSystemSet& set, std::uint32_t id,
                          std::initializer_list<std::uint32_t> ids);
  // Gives `system` an entry whose first three words are not 0.
  std::uint32_t give_entry(const ShipSystem& system);
  // Gives `ship` a part-picture set of `count` faces.
  std::uint32_t give_part_pictures(const ShipRecord& ship, std::int32_t count);

  static ShipSystemSet set_of(const ShipRecord& ship) { return ShipSystemSet(ship.systems().get()); }
  static ShipSystem system(const ShipRecord& ship, std::uint32_t id) {
    return set_of(ship).system(id);
  }
  // Ends a case of a table: the calls forgotten, the ship list emptied.
  void next_case() {
    forget_calls();
    ship_list().count().set(0);
  }

  // The texts posted, with the panel of each as "<panel>:<text>".
  std::vector<std::string> messages() const;
  // The effects played (`sound_play_effect`), the sample names streamed,
  // the effects queued as {id, take-over}.
  std::vector<std::int32_t> effects() const;
  std::vector<std::string> samples() const { return names_of(GameFn::sound_play_effect_kind); }
  std::vector<std::vector<std::uint32_t>> queued() const;
  // The camera requests as {ship, kind, priority}.
  std::vector<std::vector<std::uint32_t>> shots() const;
  // The n of each `random_range` call, in order.
  std::vector<std::int32_t> draw_bounds() const;
  std::size_t reactions() const { return calls_of(GameFn::ship_react_by_condition).size(); }
};
