// Game functions that build the renderer's colour tables from the palette
// planes and the code tables, and the fog and light settings that the fog and
// light tables are built for. Only colour mode 0 (8-bit palette output)
// builds the tables of palette indexes.
#pragma once

#include <cstdint>

// Rebuilds `InverseColourTable`: every cell gets the palette entry at the
// smallest distance from it, the lowest entry on a tie. Its distances go to
// the 3D engine's work buffer, else to the window's pixels, else to host
// memory when neither is set.
void build_inverse_colour_table();
void build_half_blend_table();
void build_translucency_table();
// Stores the fog colour and its code; in colour mode 0 rebuilds `FogTable`.
void set_fog_colour(std::int32_t red, std::int32_t green, std::int32_t blue);
// In colour mode 0 rebuilds `LightTable` from the 8-bit light limits.
void build_light_table();
// Stores the 8-bit limits and their 5-bit forms, then rebuilds the light
// table.
void set_light_limits(std::int32_t red, std::int32_t green, std::int32_t blue);
// The colour code `code` moved `level` / 0x10000 of the way to the fog
// colour: 0 gives `code` itself, 0x10000 the fog code.
std::uint32_t fog_colour(std::int32_t level, std::uint32_t code);
