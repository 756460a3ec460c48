// The palette animation of the mode-9 screen: ranges of palette entries that
// rotate, the lamps of the ship systems in one of two colours by their
// levels, and one lamp at a time that blinks grey. Each change goes into the
// game's palette and, as a packet, into a queue that one flush per step
// hands to the DAC upload, so that all changes land after one retrace wait.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// The queue: a packet count byte, then per packet its entry count, its first
// entry and the entries' red, green and blue bytes. A packet that would not
// fit behind those already queued makes the queue flush first.
inline constexpr std::uint32_t kPaletteQueue = 0x610B38;
inline constexpr std::uint32_t kPaletteQueueBytes = 512;
// Where the packet count byte is, and where the next byte goes (0 before the
// queue was first used).
inline constexpr GuestField<std::uint32_t> kPaletteQueueCount{0x610D38};
inline constexpr GuestField<std::uint32_t> kPaletteQueueWrite{0x610D3C};

// The blinking lamp: its own colour while it is grey, and three times its
// entry, -1 while no colour is kept.
inline constexpr std::uint32_t kBlinkSavedColour = 0x610B34;
inline constexpr GuestField<std::int32_t> kBlinkSavedOffset{0x564BCC};

// Game functions (arguments and results as the guest sees them).

// An empty queue.
void palette_queue_reset();
// Queues `count` entries from `first` on with the colours at `rgb`; the
// first use resets the queue. More entries than an empty queue holds go in
// as several packets; a count of 0 or less queues nothing.
void palette_queue_add(std::int32_t first, std::int32_t count, std::uint32_t rgb);
// Uploads the queue, even an empty one, and empties it.
void palette_flush_cycle_queue();
// Moves the colour of entry `from` to entry `to`, the entries between one
// step towards `from`, and queues the range.
void palette_rotate_range(std::int32_t from, std::int32_t to);
// Each gauge of the panel whose system has a lamp colours the lamp as entry
// 16 when the system's level is 1 or more, else as entry 35; the lamp
// entries 1 to 12 are queued either way.
void panel_set_system_lamps(std::uint32_t panel);
// Lamp entry `index` (1 to 12) grey when `on` is 0, else its own colour
// again; the colour of the lamp last greyed is kept, one lamp at a time.
void palette_blink_lamp(std::int32_t index, std::int32_t on);
// The system's lamp entry, stored at `out` (which is answered) or answered.
std::uint32_t system_lamp_index_into(std::uint32_t out, std::uint32_t system);
std::int32_t system_lamp_index(std::uint32_t system);
// Does nothing (the program has three such entries).
void palette_cycle_noop();
