// The sort of the control table: a rescanning rotation sort. At each slot it
// compares the slot's element with every later one; when the comparison is
// above 0 the element moves to that later slot (the slots between shift down
// one) and the scan goes on with the element that came into the slot; after
// a scan that moved anything the same slot is scanned again. It is not
// stable, and the order it leaves among equal keys decides which control is
// drawn on top and gets events first, so both ways of running it below keep
// exactly these steps.
#pragma once

#include <cstdint>

// The guest address of `compare_control_layers`.
extern const std::uint32_t kCompareControlLayers;

// True while the function table holds the built `compare_control_layers`
// and `control_get_layer` (not a test's stand-ins), so that the comparison
// may be read straight from the controls' layers.
bool layer_comparison_is_built();

// Sorts `count` slots at `base` by the guest comparison routine at `compare`.
void sort_slots_with(std::uint32_t base, std::uint32_t count, std::uint32_t compare);
// The same with `compare_control_layers`, over the layers read once.
void sort_slots_by_layer(std::uint32_t base, std::uint32_t count);
