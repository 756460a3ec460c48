// Automatic targets: under computer control a ship manages its power by
// setting the automatic target of whole groups of systems, named by lists of
// system ids in the game's data that end with the id 35; the value steps
// then move each system toward its automatic target. The eleven handlers of
// the game's handler table combine the list operations for each band of a
// ship's balance.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "game/registry/registry.h"

// The system id lists of the game's data, in the order they lie there.
inline constexpr std::uint32_t kAutoTargetListA = 0x5656D4;
inline constexpr std::uint32_t kAutoTargetListB = 0x5656F4;
inline constexpr std::uint32_t kAutoTargetListC = 0x565718;
inline constexpr std::uint32_t kAutoTargetListD = 0x565730;
inline constexpr std::uint32_t kAutoTargetListE = 0x565748;
inline constexpr std::uint32_t kAutoTargetListF = 0x56575C;
inline constexpr std::uint32_t kAutoTargetListG = 0x56576C;
inline constexpr std::uint32_t kAutoTargetListH = 0x56579C;
inline constexpr std::uint32_t kAutoTargetListI = 0x5657AC;
inline constexpr std::uint32_t kAutoTargetListJ = 0x5657BC;

// Lowers the automatic target of each listed system of `systems` (a ShipSystem
// array) by `factor` of itself, the part taken off truncated, never below 0.
void system_list_lower_auto_target(std::uint32_t systems, std::uint32_t list, float factor);
// Sets the automatic target of each listed system to `factor` of its
// maximum, truncated, and at least its bound.
void system_list_set_auto_target(std::uint32_t systems, std::uint32_t list, float factor);
// Sets the automatic target of each listed system to its value, at least its
// bound.
void system_list_auto_target_from_value(std::uint32_t systems, std::uint32_t list);
// The automatic target and its bound of every system of `set` take the
// system's value.
void ship_init_auto_targets(std::uint32_t set);
// Every system of `ship`'s set back to full: its values, automatic target and
// bound take its maximum, its outage is cleared.
void ship_restore_all_systems(std::uint32_t ship);

// The handlers of the game's table, `Handler` 0 to 10, each over a
// ShipSystem array.
inline constexpr std::size_t kAutoTargetHandlers = 11;
template <std::size_t Handler>
void auto_target_handler(std::uint32_t systems);
// The game's table of the handlers: kAutoTargetHandlers guest code
// addresses, one for each ten points of a ship's balance.
inline constexpr std::uint32_t kAutoTargetHandlerTable = 0x5656A8;
// The handlers' game functions in the order of their guest entries.
inline constexpr std::array<GameFn, kAutoTargetHandlers> kAutoTargetHandlerFunctions = {
    GameFn::auto_target_handler_01, GameFn::auto_target_handler_02, GameFn::auto_target_handler_03,
    GameFn::auto_target_handler_04, GameFn::auto_target_handler_05, GameFn::auto_target_handler_06,
    GameFn::auto_target_handler_07, GameFn::auto_target_handler_08, GameFn::auto_target_handler_09,
    GameFn::auto_target_handler_10, GameFn::auto_target_handler_11};
