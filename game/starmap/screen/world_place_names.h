// The name of the current place that the world screen announces, written
// into the place-name buffer. The screen's entry and the destination taken
// in name places by two rules of their own: on entry an object is named
// only once its place is known and a kind byte of 255 stands for the cell;
// a destination names its object in any case. A rule that finds no record
// for the place leaves the buffer as it was.
#pragma once

#include <cstdint>

// The name by the entry's rule; answers the code announced with it (the
// class of a system's place, else the place's kind).
std::int32_t name_place_on_entry();
// The name by the destination's rule; answers the code likewise.
std::int32_t name_destination_place();
