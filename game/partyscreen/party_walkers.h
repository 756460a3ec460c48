// The walkers of the party screen on foot: a walker enters through the door
// along the entry path to its slot and leaves along the exit path, after
// which the path's end empties its slot; and the door, which opens while a
// walker is near it and closes otherwise, each change shown to its end.
#pragma once

#include <cstdint>

// Where the door stands: 1 open, 3 closed.
inline constexpr std::int32_t kDoorOpen = 1;
inline constexpr std::int32_t kDoorClosed = 3;

// Game functions (arguments and results as the guest sees them).

// Starts the walker of slot s in along the entry path when the low byte of
// `enter` is set, else out along the exit path.
void mode1_walk_slot(std::int32_t s, std::uint32_t enter);
// The end of every walker's path: the other idle walkers stand, the slots
// whose leaving walker stopped are emptied.
void mode1_walker_path_done(std::uint32_t linked_record);
// The door state the walkers need: kDoorOpen or kDoorClosed.
std::int32_t mode1_door_wanted();
void mode1_door_open();
void mode1_door_close();
// The number of frames the sprite has shown in its current sequence.
std::int32_t sprite_get_sequence_state(std::uint32_t sprite);
