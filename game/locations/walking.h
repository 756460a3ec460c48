// Sending an object of the location walking to a point, the direction code
// of a leg from the game's heading table, and the small accessors of a
// sprite's walk and script flags.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// The heading table of the game's data: entries of an i32 limit in degrees
// and the i32 value of the headings below it, searched in order.
inline constexpr std::uint32_t kHeadingTable = 0x55978C;
inline constexpr std::uint32_t kHeadingEntries = 8;
inline constexpr std::uint32_t kHeadingEntryBytes = 8;
// f64 each: radians become degrees times the first, divided by the second.
inline constexpr GuestField<double> kDegreesNumerator{0x4F44FC};
inline constexpr GuestField<double> kDegreesDenominator{0x4F4504};

// The first debug overlay's switch: routes are drawn while it is not 0.
inline constexpr std::uint32_t kRouteOverlaySwitch = 0x60FCC4;

// The compass heading in whole degrees (0 up, 90 right, 180 down, 270 left;
// 0 for no move) of the leg from point 1 to point 2, with the degrees of a
// radian given by the game's data.
std::int32_t compass_heading(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

// Game functions (arguments and results as the guest sees them).

// Starts the walk of the object (an `ObjectRecord`) to the point of two i16
// at `target`, with the arrival routine (a guest code address, or 0) called
// when it arrives: 1 when the walk started, and also for no object or an
// object without a sprite; 0 when there is no route or the object is there.
std::int32_t walk_object_to(std::uint32_t object, std::uint32_t target, std::uint32_t arrival);
// The value of the first entry of the heading table whose limit lies above
// the compass heading (0 up, 90 right, in whole degrees) of the leg from
// point 1 to point 2; 0 when none does.
std::int32_t heading_lookup(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
std::int32_t sprite_is_walking(std::uint32_t sprite);
void sprite_clear_done_flags(std::uint32_t sprite);
void sprite_mark_script_done(std::uint32_t sprite);
// The flag a walk hands to the sprite: take the scales from the walk areas.
std::int32_t walk_path_flag();
