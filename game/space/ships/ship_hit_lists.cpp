/*
 * Prepares a ship's systems for flight and undoes it afterwards. Setup ties the systems of the
 * player's set to the panel gauges, or clears the gauge pointers of another ship's set, then has
 * the hit lists built and the timed state reset. The hit lists are linked lists of system
 * addresses with their heads in the set, built from fixed tables of system ids. Which tables apply
 * depends on the set and its owner, and an owner of 0 counts as the player's.
 */
#include "game/space/ships/ship_hit_lists.h"

#include <algorithm>
#include <array>
#include <span>

#include "game/binding/game_function.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/ships/system_arithmetic.h"
#include "game/space/ships/system_set_walk.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace {

// One hit list: its index among the set's heads and its systems in order.
struct HitList {
  std::uint32_t index;
  std::span<const std::uint32_t> systems;
};

// A system can be in several lists: 23 ends lists 0, 1, 5, 6 and 7. link_layout uses these ids as
// indexes without a check, so each must be below the set's system count.
constexpr std::uint32_t kPlayerList0[] = {22, 8, 13, 15, 19, 0, 25, 26, 32, 33, 34, 23};
constexpr std::uint32_t kPlayerList1[] = {1, 21, 9, 14, 15, 19, 25, 26, 32, 33, 34, 23};
constexpr std::uint32_t kPlayerList2[] = {2, 27, 17, 25, 24, 10};
constexpr std::uint32_t kPlayerList3[] = {3, 8, 12, 16, 20, 32};
constexpr std::uint32_t kPlayerList4[] = {4, 28, 18, 26, 24, 10};
constexpr std::uint32_t kPlayerList5[] = {5, 10, 11, 12, 21, 24, 33, 34, 23};
constexpr std::uint32_t kPlayerList6[] = {8, 29, 30, 31, 13, 16, 20, 25, 26, 32, 33, 34, 23};
constexpr std::uint32_t kPlayerList7[] = {7, 9, 20, 16, 25, 26, 32, 33, 34, 23};
// In the order they are built and destroyed.
constexpr std::array<HitList, 8> kPlayerLayout = {{
    {0, kPlayerList0},
    {6, kPlayerList6},
    {1, kPlayerList1},
    {7, kPlayerList7},
    {2, kPlayerList2},
    {4, kPlayerList4},
    {5, kPlayerList5},
    {3, kPlayerList3},
}};

constexpr std::uint32_t kOtherList0[] = {8, 10, 7, 13, 14, 17, 12};
constexpr std::uint32_t kOtherList1[] = {8, 9, 13, 14, 17, 12, 6, 18, 19, 15, 16};
constexpr std::uint32_t kOtherList2[] = {12, 6, 18, 19, 15, 16, 13, 14, 17};
constexpr std::uint32_t kOtherList3[] = {18, 15, 16, 13, 14, 17};
constexpr std::uint32_t kOtherList4[] = {10, 13, 14, 17, 12, 6};
constexpr std::uint32_t kOtherList5[] = {9, 11, 6, 12, 18, 19, 15, 16, 13, 14, 17};
// The first number picks the head in the set; the order of the rows only decides the order of
// building and destroying.
constexpr std::array<HitList, 6> kOtherLayout = {{
    {0, kOtherList0},
    {5, kOtherList5},
    {4, kOtherList4},
    {1, kOtherList1},
    {3, kOtherList3},
    {2, kOtherList2},
}};

// Of the game's data: the systems shown at panel positions 0 to 7 (from 8
// on, position i shows system i), the display scale and the level scale.
constexpr std::uint32_t kPanelOrderTable = 0x564BAC;
constexpr std::uint32_t kOrderedPositions = 8;
constexpr std::uint32_t kDisplayScale = 0x4F8208;
constexpr std::uint32_t kLevelScale = 0x4F8210;
// Two gauges per position.
constexpr std::uint32_t kPanelPositions = kShipSystemGauges / 2;

// Ties the system shown at panel position `position` to its two gauges and
// fills their values. A system id of the panel order table that names no
// system of the set leaves the position without a system.
void tie_gauges(const ShipSystemSet& set, std::uint32_t position) {
  // Position 2 reads the table's word at byte 8, while position 12 simply shows system 12.
  const std::uint32_t id =
      position < kOrderedPositions ? rd32(kPanelOrderTable + 4 * position) : position;
  if (id >= system_count(set)) return;
  const ShipSystem system = set.system(id);
  // Position 3 gets gauge 7 for its value and gauge 6 for its level.
  const GaugeItem value_gauge = ship_system_gauge(2 * position + 1);
  const GaugeItem level_gauge = ship_system_gauge(2 * position);
  system.gauge_a().set(value_gauge.address());
  system.gauge_b().set(level_gauge.address());

  const long double display = rdf64(kDisplayScale);
  const long double level_scale = rdf64(kLevelScale);
  const long double maximum = system.maximum().get();
  // Values are measured against the system's own maximum, levels against one scale shared by all
  // systems.
  value_gauge.second_value().set(scaled_ratio(system.value().get(), maximum, display));
  value_gauge.first_value().set(scaled_ratio(system.value2().get(), maximum, display));
  level_gauge.first_value().set(scaled_ratio(system.level2().get(), level_scale, display));
  level_gauge.second_value().set(scaled_ratio(system.level().get(), level_scale, display));
  value_gauge.system().set(system.address());
  level_gauge.system().set(system.address());
}

void link_layout(const ShipSystemSet& set, std::span<const HitList> layout) {
  for (const HitList& list : layout) {
    std::uint32_t head = 0;
    for (const std::uint32_t id : list.systems) {
      // list_append gives back the head, so starting from 0 makes a new list and the last result
      // is what the set keeps. A head already in the set is overwritten, so unlink before building
      // again.
      head = game_call<GameFn::list_append>(head, set.system(id).address());
      rt_poll_if_requested();
    }
    set.hit_list(list.index).set(head);
  }
}

void unlink_layout(const ShipSystemSet& set, std::span<const HitList> layout) {
  constexpr std::uint32_t kNoCallback = 0;
  for (const HitList& list : layout) {
    if (const std::uint32_t head = set.hit_list(list.index).get(); head != 0) {
      // No callback is passed because the systems belong to the set's own block. Zeroing the head
      // makes a second call pass over this list.
      game_call<GameFn::list_destroy>(head, kNoCallback);
      set.hit_list(list.index).set(0);
    }
    rt_poll_if_requested();
  }
}

}  // namespace

void ship_setup_systems(std::uint32_t set_address) {
  const ShipSystemSet set(set_address);
  if (set.owner().get() != 0 && !is_players_set(set)) {
    for_each_system(set, [](const ShipSystem& system) {
      system.gauge_a().set(0);
      system.gauge_b().set(0);
    });
  } else {
    // The panel has gauges for 35 positions and no more.
    const std::uint32_t positions = std::min(system_count(set), kPanelPositions);
    for (std::uint32_t position = 0; position < positions; ++position) {
      tie_gauges(set, position);
      rt_poll_if_requested();
    }
  }
  game_call<GameFn::link_ship_systems>(set_address);
  game_call<GameFn::ship_reset_system_state>(set_address);
}

void ship_clear_systems(std::uint32_t set_address) {
  const ShipSystemSet set(set_address);
  if (set.owner().get() != 0 && !is_players_set(set)) {
    // Setup left such a set without gauges, so there is nothing to untie; its owner and timed
    // state stay as they are.
    game_call<GameFn::unlink_ship_systems>(set_address);
    return;
  }
  for_each_system(set, [](const ShipSystem& system) {
    // A system shown at no panel position may have no gauges, so a pointer of 0 is passed over.
    for (const std::uint32_t gauge : {system.gauge_a().get(), system.gauge_b().get()})
      if (gauge != 0) GaugeItem(gauge).system().set(0);
    system.gauge_a().set(0);
    system.gauge_b().set(0);
  });
  // The unlinking below still picks the player's layout, because a set without owner counts as the
  // player's.
  set.owner().set(0);
  game_call<GameFn::ship_reset_system_state>(set_address);
  game_call<GameFn::unlink_ship_systems>(set_address);
}

void link_ship_systems(std::uint32_t set_address) {
  const ShipSystemSet set(set_address);
  const std::uint32_t owner = set.owner().get();
  // The test for 0 comes first, so no ship record is read at address 0. The owner must be set
  // before this call, or another ship's set would get the player's eight lists.
  const bool players = owner == 0 || ShipRecord(owner).kind().get() == kPlayerShipKind;
  if (players)
    link_layout(set, kPlayerLayout);
  else
    link_layout(set, kOtherLayout);
}

void unlink_ship_systems(std::uint32_t set_address) {
  const ShipSystemSet set(set_address);
  if (set.owner().get() == 0 || is_players_set(set))
    unlink_layout(set, kPlayerLayout);
  else
    unlink_layout(set, kOtherLayout);
}
