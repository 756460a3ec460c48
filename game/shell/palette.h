// The game's own copy of the 256-colour palette and the ways it reaches the
// VGA DAC (through `set_palette`), and full-screen pictures with a palette in
// front.
//
// The palette holds 256 RGB triples of 6-bit DAC values; its upper half
// (entries 128 to 255) is shared by the screens and comes from one resource.
// The stale flag says that the DAC was loaded from somewhere else, so that
// the next range update sends the whole palette.
#pragma once

#include <cstdint>

#include "game/registry/registry.h"

inline constexpr std::uint32_t kGamePalette = 0x60F6E8;
inline constexpr std::uint32_t kPaletteEntries = 256;
inline constexpr std::uint32_t kPaletteStale = 0x5896C4;      // byte
inline constexpr std::uint32_t kUpperHalfLoaded = 0x5896B0;  // u32

// Copies the palette half that resource `name` begins with (128 triples) into
// the upper half of the game palette; a resource that does not load ends the
// game in the name of `caller`.
void copy_upper_palette_half(GameFn caller, std::uint32_t name);

// Game functions (arguments and results as the guest sees them).
void set_palette_range(std::uint32_t source, std::uint32_t count, std::uint32_t first,
                       std::uint8_t direct);
void apply_palette();
void load_palette_resource();
// Flags (low byte): 0x01 the resource begins with a palette, 0x02 of 128
// entries (else 256), 0x80 skip that palette, 0x20 load the shared upper half
// again, 0x40 keep the screen.
void apply_palette_resource(std::uint32_t name, std::uint8_t flags);
