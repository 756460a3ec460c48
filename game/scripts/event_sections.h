// The event list in saved games: two sections inside the scene-state chunk.
//
//   0x30303030, N, N entries {id, active} of the resource records whose
//   active flag changed, 0x06060606;
//   0x03030303, L, L bytes of the created records back to back (each its
//   header and its data area, as in memory), 0x06060606.
//
// Every word is little-endian. The resource records themselves come from
// the initial-events resource again on every load.
//
// A section read from a saved game is outside input: both are read whole and
// checked before the list changes. N and L must fit the bytes that are left,
// the created records must tile the L bytes with kinds 0 to 3, each with a
// data area that holds a whole body naming no routine but one an object type
// names (or none), and the objects a proximity record looks at must be there
// to load; every marker must be in its place. Otherwise the load is refused
// and the event list stays as it was.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// The collectors' blocks while a save runs (0 otherwise): the table of
// changed records with its count, and the buffer of created records with its
// write position.
inline constexpr GuestField<std::uint32_t> kChangedEvents{0x611588};
inline constexpr GuestField<std::uint32_t> kChangedEventCount{0x61158C};
inline constexpr GuestField<std::uint32_t> kCreatedEvents{0x611590};
inline constexpr GuestField<std::uint32_t> kCreatedEventsEnd{0x611594};

inline constexpr std::uint32_t kEventSaveBlockBytes = 7200;
// The table has this many slots, but filling the last one ends the game.
inline constexpr std::uint32_t kChangedEventSlots = 900;
inline constexpr std::uint32_t kEventStateEntryBytes = 8;

inline constexpr std::uint32_t kChangedSectionMark = 0x30303030;
inline constexpr std::uint32_t kCreatedSectionMark = 0x03030303;
inline constexpr std::uint32_t kEventSectionEnd = 0x06060606;

// What the collectors are asked to do.
enum class EventSaveStep : std::uint32_t { begin = 0, add = 1, write = 2 };

// Game functions (arguments and results as the guest sees them).

// Writes both sections for the current event list.
void events_save(std::uint32_t stream);
// Reads both sections, bounded by the chunk being read (`SavedChunkBound`,
// else the stream's end): 0, or -1 when a section is damaged. Sections read
// whole rebuild the event list from the initial-events resource and them;
// in the checking pass of a load (`saved_game_checking`) nothing changes, and
// a created record that cannot be allocated ends the game.
std::int32_t events_load(std::uint32_t stream);
void events_save_changed(std::uint32_t record, std::uint32_t step, std::uint32_t stream);
void events_save_created(std::uint32_t record, std::uint32_t step, std::uint32_t stream);
