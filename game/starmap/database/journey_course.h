// The course to the place chosen on the world screen: the destination's
// position, its time terms and its name by the kind of place, its
// description for the world's timed events and its announcement, and the
// journey record filled and started.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// The destination's name.
inline constexpr std::uint32_t kDestinationName = 0x6106C8;
inline constexpr std::uint32_t kDestinationNameBytes = 64;
// The top entry of the current place.
inline constexpr GuestField<std::int16_t> kCurrentTopEntry{0x610344};

// Whether the current place is of a kind that a course leads to: a grid
// point, a system or one of its planets, moons or bases, a feature of a
// cell or an object of it; an object alone, a place that names nothing and
// the other classes of a system's places lead nowhere.
bool current_place_has_course();

// Game function: plots the course to the current place and starts the
// journey; with `plot` clear the destination is neither described to the
// timed events nor, for a grid point, described at all. A place without a
// course plays the refusal sound and changes nothing.
void journey_plot_course(std::uint8_t plot);
