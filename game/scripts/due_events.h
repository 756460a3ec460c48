// Running due events: the screens that let game time pass check the event
// list of their event context once per frame. A due created record calls
// the routine of its body and is discarded; a due resource record makes its
// object act, and no further record is checked in that frame.
//
// The periodic timers of context 0 stand still while another context runs:
// coming back to 0 moves their due times by the time spent away.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// The current event context (1 while the location screen runs, 0 for the
// world screens), and the game clock when it last became non-zero.
inline constexpr GuestField<std::uint8_t> kEventContext{0x611598};
inline constexpr GuestField<std::uint32_t> kEventContextEntered{0x61159C};
// The game's table of the routines that tell whether a record is due, one
// guest code address for each kind 0 to 3.
inline constexpr std::uint32_t kEventKindRoutines = 0x568420;

// Game clock units in a second, and the delay of an armed kind-3 record.
inline constexpr std::uint32_t kEventSecond = 291;
inline constexpr std::uint32_t kEventArmDelay = 4365;
inline constexpr std::uint8_t kLargestArmValue = 100;

// Game functions (arguments and results as the guest sees them).

// Checks the records of `context` (its low byte) and fires the due ones.
void events_run_due(std::uint32_t context);
// Switches the current context (its low byte).
void events_set_context(std::uint32_t context);

// The kind routines: non-zero in al when the record is due.
std::uint8_t event_test_always(std::uint32_t record);
std::uint8_t event_test_period(std::uint32_t record);
std::uint8_t event_test_proximity(std::uint32_t record);
std::uint8_t event_test_arm(std::uint32_t record);

// Calls the routine named at +44 of an event body, if any, with the body.
void invoke_record_callback(std::uint32_t body);
// The routine at +44 of an event body.
std::uint32_t get_record_callback(std::uint32_t body);
