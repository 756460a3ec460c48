/*
 * Sets the automatic targets of a ship's systems, either for groups named by id lists or for a
 * whole set at once. Each handler is a short row of list operations held as data;
 * `auto_target_handler` walks its row and issues a game call per entry, and that call visits the
 * listed systems. The automatic target is kept in `condition` and its lower bound in `effective`,
 * whatever those names suggest. List operations take the address of the system array, while the
 * whole-set functions take a set or a ship.
 */
#include "game/space/ships/automatic_targets.h"

#include <algorithm>
#include <array>
#include <bit>
#include <span>

#include "game/binding/game_function.h"
#include "game/planets/library_chop.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/ships/system_set_walk.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace {

// The id that ends a list: one past the player's last system. Only ids below
// it name a system; any other is passed over.
constexpr std::uint32_t kIdListEnd = ShipSystemSet::kPlayerSystems;

// Runs `visit` on each system that `list` names, polling between them.
template <typename Visit>
void for_each_listed_system(std::uint32_t systems, std::uint32_t list, Visit visit) {
  // The end id alone stops the walk, so an empty list is that single word, and a list without it
  // would be read on into whatever follows.
  for (std::uint32_t id; (id = rd32(list)) != kIdListEnd; list += 4) {
    // The id is unsigned, so a negative word counts as a huge id and is skipped like one above 35.
    if (id < kIdListEnd) visit(ShipSystem(systems + ShipSystem::kBytes * id));
    rt_poll_if_requested();
  }
}

// The automatic target raised to at least its bound.
void keep_at_least_bound(const ShipSystem& system, std::int32_t target) {
  // A target of 40 with a bound of 55 is stored as 55; a target of 70 stays 70.
  system.condition().set(std::max(target, system.effective().get()));
}

// `value` x `factor` in extended precision, truncated as the game's library
// truncates.
std::int32_t scaled(std::int32_t value, float factor) {
  return chop_to_int32(static_cast<long double>(value) * factor);
}

// One call of a handler: a list operation on a list of the game's data.
enum class ListOperation { lower, set };
// The factor's meaning depends on the operation: for `lower` it is the share taken off the current
// target, for `set` the share of the system's maximum.
struct ListCall {
  ListOperation operation;
  std::uint32_t list;
  float factor;
};

// The factors as the game's code holds them.
constexpr float kFull = std::bit_cast<float>(0x3F800000u);
// This value lies just under 0.9 and the truncation shows it: a maximum of 100 gives 89.
// `kSevenTenths` likewise gives 69, while the other two lie just above their tenths and give 80
// and 60.
constexpr float kNineTenths = std::bit_cast<float>(0x3F666666u);
constexpr float kEightTenths = std::bit_cast<float>(0x3F4CCCCDu);
constexpr float kSevenTenths = std::bit_cast<float>(0x3F333333u);
constexpr float kSixTenths = std::bit_cast<float>(0x3F19999Au);

constexpr ListCall lowered_by(std::uint32_t list, float factor) {
  return {ListOperation::lower, list, factor};
}
constexpr ListCall set_to(std::uint32_t list, float factor) {
  return {ListOperation::set, list, factor};
}

constexpr ListCall kHandler01[] = {lowered_by(kAutoTargetListA, kFull),
                                   lowered_by(kAutoTargetListB, kFull),
                                   lowered_by(kAutoTargetListC, kFull)};
// From targets of 50, list A ends at 0, list B at 50 - 40 = 10 and list C at 50 - 30 = 20, as long
// as no id stands in two of the lists.
constexpr ListCall kHandler02[] = {lowered_by(kAutoTargetListA, kFull),
                                   lowered_by(kAutoTargetListB, kEightTenths),
                                   lowered_by(kAutoTargetListC, kSixTenths)};
constexpr ListCall kHandler03[] = {lowered_by(kAutoTargetListA, kEightTenths),
                                   lowered_by(kAutoTargetListB, kEightTenths)};
// From this row on the handlers set targets instead of lowering them. Systems in none of a row's
// lists keep the target they had.
constexpr ListCall kHandler04[] = {set_to(kAutoTargetListG, kFull),
                                   set_to(kAutoTargetListD, kFull)};
constexpr ListCall kHandler05[] = {set_to(kAutoTargetListG, kFull), set_to(kAutoTargetListH, kFull),
                                   set_to(kAutoTargetListD, kFull),
                                   set_to(kAutoTargetListE, kFull)};
constexpr ListCall kHandler06[] = {set_to(kAutoTargetListG, kFull), set_to(kAutoTargetListH, kFull),
                                   set_to(kAutoTargetListI, kFull), set_to(kAutoTargetListD, kFull),
                                   set_to(kAutoTargetListE, kFull)};
constexpr ListCall kHandler07[] = {
    set_to(kAutoTargetListG, kEightTenths), set_to(kAutoTargetListH, kSevenTenths),
    set_to(kAutoTargetListI, kSixTenths), set_to(kAutoTargetListD, kFull),
    set_to(kAutoTargetListE, kSixTenths)};
constexpr ListCall kHandler08[] = {
    set_to(kAutoTargetListG, kFull),        set_to(kAutoTargetListH, kEightTenths),
    set_to(kAutoTargetListI, kSixTenths),   set_to(kAutoTargetListD, kFull),
    set_to(kAutoTargetListE, kSevenTenths), set_to(kAutoTargetListA, kFull)};
constexpr ListCall kHandler09[] = {
    set_to(kAutoTargetListG, kFull),        set_to(kAutoTargetListH, kNineTenths),
    set_to(kAutoTargetListI, kEightTenths), set_to(kAutoTargetListD, kFull),
    set_to(kAutoTargetListE, kNineTenths),  set_to(kAutoTargetListF, kEightTenths),
    set_to(kAutoTargetListA, kFull),        set_to(kAutoTargetListB, kNineTenths)};
// The last two handlers do the same.
constexpr ListCall kHandler10[] = {set_to(kAutoTargetListJ, kFull)};

// Index n holds handler n + 1. A missing row would still compile and leave an empty span, a
// handler that does nothing.
constexpr std::array<std::span<const ListCall>, kAutoTargetHandlers> kHandlerCalls = {
    kHandler01, kHandler02, kHandler03, kHandler04, kHandler05, kHandler06,
    kHandler07, kHandler08, kHandler09, kHandler10, kHandler10,
};

}  // namespace

// Works from the current target, so repeated calls add up: at 0.8 a target of 50 falls to 10, then
// 2, then 1, where it stays because the truncated part of 1 is 0.
void system_list_lower_auto_target(std::uint32_t systems, std::uint32_t list, float factor) {
  for_each_listed_system(systems, list, [factor](const ShipSystem& system) {
    const std::int32_t target = system.condition().get();
    // The x86's subtraction: an indefinite product wraps.
    const auto lowered = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(target) - static_cast<std::uint32_t>(scaled(target, factor)));
    // The floor is 0 and not the system's bound, so lowering can take a target below the bound
    // that the other list operations keep.
    system.condition().set(std::max(lowered, 0));
  });
}

// The old target plays no part, so a repeated call gives the same result while maximum and bound
// are unchanged.
void system_list_set_auto_target(std::uint32_t systems, std::uint32_t list, float factor) {
  for_each_listed_system(systems, list, [factor](const ShipSystem& system) {
    keep_at_least_bound(system, scaled(system.maximum().get(), factor));
  });
}

void system_list_auto_target_from_value(std::uint32_t systems, std::uint32_t list) {
  for_each_listed_system(systems, list, [](const ShipSystem& system) {
    keep_at_least_bound(system, system.value().get());
  });
}

// With target and bound equal, a later set operation can raise the target but not take it below
// this starting value until the bound changes.
void ship_init_auto_targets(std::uint32_t set) {
  for_each_system(ShipSystemSet(set), [](const ShipSystem& system) {
    const std::int32_t value = system.value().get();
    system.condition().set(value);
    system.effective().set(value);
  });
}

void ship_restore_all_systems(std::uint32_t ship) {
  for_each_system(ShipSystemSet(ShipRecord(ship).systems().get()), [](const ShipSystem& system) {
    const std::int32_t maximum = system.maximum().get();
    system.value2().set(maximum);
    system.value().set(maximum);
    system.condition().set(maximum);
    system.effective().set(maximum);
    system.level().set(0);
  });
}

template <std::size_t Handler>
void auto_target_handler(std::uint32_t systems) {
  for (const ListCall& call : kHandlerCalls[Handler]) {
    if (call.operation == ListOperation::lower)
      game_call<GameFn::system_list_lower_auto_target>(systems, call.list, call.factor);
    else
      game_call<GameFn::system_list_set_auto_target>(systems, call.list, call.factor);
  }
}

// The template's body is in this source file, so other files can link only to the indexes
// instantiated here. A further handler needs its row, a higher `kAutoTargetHandlers` and a line
// here.
template void auto_target_handler<0>(std::uint32_t);
template void auto_target_handler<1>(std::uint32_t);
template void auto_target_handler<2>(std::uint32_t);
template void auto_target_handler<3>(std::uint32_t);
template void auto_target_handler<4>(std::uint32_t);
template void auto_target_handler<5>(std::uint32_t);
template void auto_target_handler<6>(std::uint32_t);
template void auto_target_handler<7>(std::uint32_t);
template void auto_target_handler<8>(std::uint32_t);
template void auto_target_handler<9>(std::uint32_t);
template void auto_target_handler<10>(std::uint32_t);
