// The world's entry points for the rest of the game that are not screens:
// the numbered destinations that scripts and the end of a warp send the
// ship to, the places that scripts mark, and the hit test of the map items.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Copies the place words of the first destination with `key` into the
// current location; an unknown key changes nothing.
void world_goto_destination(std::int32_t key);
// Whether the current place is destination a * 1000000 + b * 1000 + c: the
// first entry of that key whose planet word is set decides; true when none
// does.
std::uint8_t world_at_destination(std::int32_t a, std::int32_t b, std::int32_t c);
// Marks the place that script place `number` stands for; a number or a
// place outside its table marks nothing.
void world_mark_place(std::int32_t number);
// The first map item whose box (edges included) holds the point, else -1.
std::int32_t map_item_at_point(std::int32_t x, std::int32_t y);
