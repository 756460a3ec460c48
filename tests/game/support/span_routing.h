// Span and left-edge tables that route every polygon mode to real span
// routines of the matching group, as the game's image would hold them, and
// the span routines by group and kind.
#pragma once

#include <cstdint>

#include "game/spans/span_entries.h"

// The routine of `kind` in `group` that the scan set-up calls, and the case
// body of `mode` of a switch routine.
const SpanEntry& span_entry(unsigned group, unsigned kind);
const SpanEntry& case_entry(unsigned group, unsigned kind, std::uint32_t mode);

// The guest address of an entry.
std::uint32_t address_of(const SpanEntry& entry);

// The mode tables of the switch routines, as the game's image holds them.
void poke_switch_mode_tables();

// The span tables, every polygon mode of every table to a routine of the
// table's group: textured modes to routines that step the texture, light and
// fog varying along a row to routines that step them.
void poke_span_tables();
// The left-edge tables: each mode's routines step the attributes it uses.
void poke_left_edge_tables();

// All three.
inline void poke_span_routing() {
  poke_span_tables();
  poke_left_edge_tables();
  poke_switch_mode_tables();
}

// Which fog row the kinds of a fog-row routing use in the blended span
// groups; those of the opaque groups use the other.
enum class BlendedFogRow { fixed, walked };

// The fog-row routings, all three tables: the span tables send the textured
// and the shaded modes without fog to kinds that also look their colour up
// in the fog row (the second routing: a fixed one in the blended groups, a
// walked one in the opaque groups; the third the other way round), and the
// left-edge tables step the fog with the light or the texture of every mode.
// A scene without fog sets up no fog row, so the `EdgeRecord`'s fog rows
// must name rows of the fog table beforehand.
void poke_fog_row_span_routing(BlendedFogRow blended_fog_row);
