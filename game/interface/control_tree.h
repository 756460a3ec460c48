// The control tree: controls linked under their parents and listed in the
// control table, the screen root at the top, and the order of the table by
// layer. A control's memory is always its owner's: creating links a block the
// caller holds, destroying unlinks it and frees only its children.
#pragma once

#include <cstdint>

// Static initialiser of the module: registers its static-destructor record
// and makes the screen root a root over the whole frame.
void init_screen_root();

// Links `control` under `parent` (0: a root placed at the four values), with
// a saved background when `keep` is not 0; answers the control. A table that
// is full ends the game.
std::uint32_t create_control(std::uint32_t control, std::uint32_t parent, std::int32_t rx0,
                             std::int32_t ry0, std::int32_t rx1, std::int32_t ry1,
                             std::uint32_t keep);
// Takes the control out of the table and the tree, destroys and releases its
// children, releases its handler array and erases it from the frame; the
// control itself is not freed and is the answer. The screen root stays.
std::uint32_t destroy_control(std::uint32_t control);

// The control table's address; stores the count through `count`.
std::uint32_t get_control_table(std::uint32_t unused, std::uint32_t count);

std::uint32_t control_get_parent(std::uint32_t control);
std::uint32_t control_get_previous(std::uint32_t control);
std::uint32_t control_get_last_child(std::uint32_t control);
std::int32_t control_get_layer(std::uint32_t control);

// layer(*b) - layer(*a) of two table slots, in 32-bit arithmetic.
std::int32_t compare_control_layers(std::uint32_t a, std::uint32_t b);
// Sorts `count` 4-byte slots at `base` in place with the guest comparison
// routine `compare` (the element size is not read): each slot moves behind
// every later slot that compares above it, rescanning after every move.
void sort_control_table(std::uint32_t base, std::uint32_t count, std::uint32_t size,
                        std::uint32_t compare);

// Derives the control's absolute rectangle from its placement and its
// parent's rectangle, in 16-bit arithmetic; a control without a parent keeps
// the rectangle it has.
void derive_absolute_rectangle(std::uint32_t control);
// The same for every control of the table but the screen root, in table
// order.
void derive_all_rectangles();

// Changes whenever a control enters or leaves the control table, so that
// code that called out can tell whether the table may have changed.
std::uint64_t control_table_generation();
// The screen root, or a control that the table holds.
bool control_is_live(std::uint32_t control);

// Every control in the table: the count and the address of slot i.
std::uint32_t control_count();
std::uint32_t control_at(std::uint32_t index);
