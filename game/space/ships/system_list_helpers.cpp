/*
 * Works on systems reached either through a linked list of nodes or through the record array of a
 * set. A level of 0 marks a system as open to the weighted pick, and the two clearing functions
 * reopen systems by resetting it. The pick and the collecting function leave the records as they
 * are, while the output function can use up the values it reads. Loops poll for interrupts between
 * systems, so long walks don't hold them up.
 */
#include "game/space/ships/system_list_helpers.h"

#include "game/binding/game_function.h"
#include "game/shell/memory.h"
#include "game/shell/node_pool.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/ships/system_set_walk.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/machine_arithmetic.h"
#include "runtime/machine/x87_convert.h"

namespace {

// Debug formats of the game's data: the pick's draw above the whole weight
// (no arguments), and each category-1 system that gave output (the system
// and its value).
constexpr std::uint32_t kDrawTooHighFormat = 0x4F86F6;
constexpr std::uint32_t kOutputFormat = 0x4F86FC;

// Category-1 systems give output; the first two of a set are asked.
constexpr std::int32_t kOutputCategory = 1;
constexpr std::int32_t kOutputSystems = 2;

// Runs `visit` on the system of each node of `list`, polling between them.
template <typename Visit>
void for_each_system_on_list(std::uint32_t list, Visit visit) {
  // The next link is read after the visit and the poll, so a visitor must not free the node it is
  // given.
  for (std::uint32_t node = list; node != 0; node = rd32(node + kListNodeNext)) {
    visit(ShipSystem(rd32(node + kListNodeData)));
    rt_poll_if_requested();
  }
}

bool is_pickable(const ShipSystem& system) { return system.level().get() == 0; }

// Clears the level that keeps a system out of the pick.
void make_pickable(const ShipSystem& system) { system.level().set(0); }

}  // namespace

std::uint32_t system_list_pick_weighted(std::uint32_t list) {
  std::int32_t total = 0;
  std::int32_t open = 0;
  for_each_system_on_list(list, [&](const ShipSystem& system) {
    // The total counts closed systems too, while the open sum counts just those at level 0.
    total = wrapping_add(total, system.weight().get());
    if (is_pickable(system)) open = wrapping_add(open, system.weight().get());
  });
  // The range passed is the open weight and half as much again: 10 gives 15. A draw beyond the
  // open weight but within the total fits no interval, so the pick ends with 0.
  const auto draw =
      static_cast<std::int32_t>(game_call<GameFn::random_range>(wrapping_add(open, open >> 1)));
  if (draw > total) {
    game_call<GameFn::debug_printf>(kDrawTooHighFormat);
    return 0;
  }
  // The first system whose interval (previous sum, sum) holds the draw.
  std::int32_t previous = 0;
  std::int32_t cumulative = 0;
  for (std::uint32_t node = list; node != 0; node = rd32(node + kListNodeNext)) {
    const ShipSystem system(rd32(node + kListNodeData));
    // A closed system adds nothing, so its interval is empty and it can't be picked. With open
    // weights 3 and 4 and a draw of 5, the first interval ends at 3 and the second at 7, so the
    // second system is returned.
    if (is_pickable(system)) cumulative = wrapping_add(cumulative, system.weight().get());
    if (previous < draw && draw < cumulative) return system.address();
    previous = cumulative;
    rt_poll_if_requested();
  }
  return 0;
}

std::uint32_t system_list_collect_kind(std::uint32_t list, std::int32_t code) {
  std::uint32_t head = 0;
  for_each_system_on_list(list, [&](const ShipSystem& system) {
    if (system.hit_code().get() == code)
      head = game_call<GameFn::list_push>(head, system.address());
  });
  // Pushing at the front turns the order round: the last match of the input becomes the head. The
  // nodes are new, but they refer to the same systems.
  return head;
}

std::uint32_t ship_systems_free_array(std::uint32_t set_address) {
  const ShipSystemSet set = set_or_players(set_address);
  if (set.address() == 0) return 0;
  if (const std::uint32_t systems = set.systems().get(); systems != 0) {
    game_call<GameFn::mem_free>(systems, kNoSourceFile, kNoSourceLine);
    // Pointer and count are cleared together, so later walks find no systems and a second call
    // frees nothing. The set itself stays and is returned either way.
    set.systems().set(0);
    set.count().set(0);
  }
  return set.address();
}

void system_array_clear_flags(std::uint32_t first, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) {
    make_pickable(ShipSystem(first + ShipSystem::kBytes * i));
    rt_poll_if_requested();
  }
}

void ship_systems_clear_flags(std::uint32_t set_address) {
  const ShipSystemSet set = set_or_players(set_address);
  if (set.address() == 0) return;
  // Starts at 1, so system 0 keeps its level; system_array_clear_flags starts with the first
  // record it is given.
  for (std::uint32_t id = 1; id < system_count(set); ++id) {
    make_pickable(set.system(id));
    rt_poll_if_requested();
  }
}

std::int32_t ship_category1_output(std::uint32_t set_address, float scale, std::int32_t distance,
                                   std::uint32_t consume) {
  // Here 0 doesn't stand for the player's set, unlike in the other functions that take one.
  if (set_address == 0) return 0;
  const ShipSystemSet set(set_address);
  // Just the low byte counts as the flag: 0x100 reads as false.
  const bool consumes = (consume & 0xFF) != 0;
  std::int32_t sum = 0;
  std::int32_t found = 0;
  for (std::uint32_t id = 0; id < system_count(set); ++id) {
    const ShipSystem system = set.system(id);
    if (system.category().get() == kOutputCategory) {
      const std::int32_t value = system.value().get();
      float amount = static_cast<float>(static_cast<long double>(system.rate().get()) * scale);
      // A system can't give more than it holds: rate 10 at scale 0.5 asks for 5, but a value of 3
      // limits it to 3.
      if (static_cast<long double>(value) < amount) amount = static_cast<float>(value);
      const auto output = static_cast<std::int32_t>(game_call<GameFn::space_volume_by_distance>(
          distance, x87_truncate<std::int32_t>(amount)));
      sum = wrapping_add(sum, output);
      // Takes off the amount before the distance is applied, so distance lowers the output and not
      // the cost. A value of 8 with an amount of 5 leaves 3.
      if (consumes)
        system.value().set(
            x87_truncate<std::int32_t>(x87_float_difference(static_cast<float>(value), amount)));
      // Printed after the store, so it shows what remains when the value is consumed.
      game_call<GameFn::debug_printf>(kOutputFormat, system.address(), system.value().get());
      if (++found == kOutputSystems) break;
    }
    rt_poll_if_requested();
  }
  // A quarter of the sum, however many systems were found: outputs 10 and 9 give 19 and return 4.
  return sum >> 2;
}
