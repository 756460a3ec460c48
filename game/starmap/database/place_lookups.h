// The small lookups that turn a place reference into what the world screens,
// the map views and the travel code ask of it, and the switch of the
// journey state. A reference whose indexes lie outside the loaded tables
// names nothing.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// The kind byte of the system, feature or object that the reference names
// (the first of them set decides), 144 for an object id alone, else -1.
std::int32_t place_ref_kind(std::uint32_t reference);
// -1 without a planet; 34 for a moon; for a feature the base kind of the
// system (-1 when the system is not in the tables); 71 for an object; else
// 33.
std::int32_t place_ref_class(std::uint32_t reference);
// Sets the system, else the object, else the feature index of the
// reference to the first known sub-entry of its top entry at (x, y, z).
void place_ref_locate_position(std::int32_t x, std::int32_t y, std::int32_t z,
                               std::uint32_t reference);
// The index of the first map item of the reference's place, -1 when none;
// `mode` 2 also tells the planets and moons of a system apart.
std::int32_t map_item_find_place(std::uint32_t reference, std::int32_t mode);
// The kind and the value of the planet or moon that the reference names,
// read while its system's bodies are generated; 0 when it names none.
std::int16_t place_body_kind(std::uint32_t reference);
std::int32_t place_body_value(std::uint32_t reference);
// Starts (flag non-zero) or stops a journey.
void world_set_travelling(std::uint32_t flag);
// What the current place is: -1 and block 0 without a system, else 32 for
// the system, 33 for one of its planets, 34 for a moon, with the planet
// view's information block.
void world_current_place_kind(std::uint32_t kind, std::uint32_t block);
