// The object scripts that space flight runs for its ships: the scripts of a
// ship's numbered events and the two script lists of its world object, each
// run at most once, and the reaction to a hit, which fires the event that
// names how the fight stands. After a script has run, the sub-screen request
// that it may have left is served, so that a script can open a screen of the
// game in the middle of a battle.
//
// Scripts run for a 24-byte context built on the guest stack: kind 6 (2 for
// a ship's event), the ship's world object, no other object, acting object
// 0 and no further arguments.
#pragma once

#include <cstdint>

// The codes of `ship_condition_balance_code`, as seen from the player's side,
// and the events they fire.
inline constexpr std::int32_t kFightAboutEven = 5;
inline constexpr std::int32_t kFightBehind = 6;
inline constexpr std::int32_t kFightAhead = 7;
inline constexpr std::int32_t kFightFarBehind = 9;
inline constexpr std::int32_t kFightFarAhead = 10;

// Game functions (arguments and results as the guest sees them).

// Runs the ship's script of event `event` (0 to 15) once: the event's bit
// (its low byte mod 32) in the fired-event mask of the ship's system set is
// set before the script runs, and a set bit means it has fired.
void ship_fire_event_script(std::uint32_t ship, std::int32_t event);
// Marks event `event` fired in the same way and runs, once, the entry of the
// world object's script list of action kind 0 that is the `event`-th with a
// trigger (counted from 1). The low byte of the request's result when an
// entry ran, else 0.
std::uint8_t ship_fire_event_scripts(std::uint32_t ship, std::int32_t event);
// Run the first (a) or second (b) script list of the context's object's
// companion record, unless it has run before.
void ship_run_object_script_a(std::uint32_t context);
void ship_run_object_script_b(std::uint32_t context);
// A ship was hit: a ship still in the action whose overall condition has
// fallen below its threshold (but not to 0) runs its world object's first
// script list; then the event of `ship_condition_balance_code` fires.
void ship_react_by_condition(std::uint32_t ship);
// How the overall conditions of the player's ship and its opponent (for the
// player's ship its target, for any other ship itself) compare: ahead or
// behind by at most 28 is even, by 29 to 49 ahead or behind, by 50 or more
// far ahead or behind. A fight without the other ship counts as even.
std::int32_t ship_condition_balance_code(std::uint32_t ship);
// Performs the action of kind 0 on the object `object` (no actor, tool or
// point) when it has scripts of that kind; then serves the request.
void ship_do_action_subscreen(std::uint32_t object);
