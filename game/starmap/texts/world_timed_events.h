// The encounters scheduled along a journey: when a destination is set, one
// proximity event for every object of the world that lies near the straight
// route and that the player's sensors can sense at the journey's speed; and
// the event bodies (`EventInfo`) that the records carry.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Replaces the scheduled encounters for a journey from `from` (three i32)
// to `destination` (an `EventInfo`) over the 512 cells at `cells`, at speed
// code `speed`. A destination of 0 ends the game.
void world_schedule_timed_events(std::uint32_t from, std::uint32_t destination,
                                 std::uint32_t cells, std::int32_t speed);
// The body's position (+4..+15) copied to the record whose address the
// caller passes in esi.
void event_info_position(std::uint32_t info);
// Copies the 48 bytes of a body; answers the destination.
std::uint32_t copy_event_body(std::uint32_t destination, std::uint32_t source);
// -1, 0 or 1 as the i32 at a +4 is below, equal to or above that at b +4.
std::int32_t compare_field4(std::uint32_t a, std::uint32_t b);
