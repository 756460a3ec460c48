// The world module's smallest routines: the setters of the planet view's
// identity words and the address of its palette, the scale of the whole
// map, two stubs and the start-up of the map view's screen origin.
#pragma once

#include <cstdint>

// Setters of a `PlanetView`'s identity words and the address of its palette.
// Stores the value's low byte, sign-extended, as the high identity word;
// answers that word in ax.
std::uint16_t planet_set_seed_high(std::uint32_t view, std::uint32_t value);
// Store the value's low word; answer the value.
std::uint32_t planet_set_seed_mid(std::uint32_t view, std::uint32_t value);
std::uint32_t planet_set_seed_low(std::uint32_t view, std::uint32_t value);
std::uint32_t planet_view_palette(std::uint32_t view);

// 1920, the scale of the whole map.
std::uint32_t map_view_scale();
// False in al; the rest of eax stays.
std::uint8_t world_false_stub();
// Nothing at all; eax stays.
void world_empty_routine();
// `point_clear` on the map view's screen origin; answers its address.
std::uint32_t map_view_origin_init();
