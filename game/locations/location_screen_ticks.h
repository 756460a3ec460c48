// The location screen's two pass handlers: once per pass of the dialog loop
// the location's own life (music, the objects' step, queued actions, timed
// objects, remarks) runs on the tick control, and the world around it (the
// journey, the screen's timed events, the slider knob's animation) on the
// screen root control.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// Re-entry guards of the object work and of the world work: 1 while it
// runs, so that the passes of a nested dialog loop skip it.
inline constexpr GuestField<std::uint32_t> kLocationObjectWorkGuard{0x60FCB0};
inline constexpr GuestField<std::uint32_t> kLocationWorldWorkGuard{0x60FCB4};
// Game-clock time of the slider knob's next frame, and the clock units
// between two frames.
inline constexpr GuestField<std::uint32_t> kLocationKnobNextFrame{0x60FCB8};
inline constexpr std::uint32_t kLocationKnobFramePeriod = 50;

// The dialog loop's run word in a pass event while the loop runs in mode 1:
// no object and no world work then.
inline constexpr std::uint32_t kLocationPassWithoutWork = 1;
// The result that ends the screen's dialog loop for the in-game menu: the
// location flags times 256 plus this low byte.
inline constexpr std::int32_t kLocationLeaveForMenu = 0xFE;
// The next game mode that asks for the in-game menu.
inline constexpr std::int32_t kLocationMenuMode = 254;

// Game functions: UI handlers of kind 10; only the event record (the
// address of the loop's run word) is read. `location_tick` gives -1 while
// the location stays, else the result that ends the dialog loop;
// `location_world_tick` always gives -1.
std::int32_t location_tick(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
std::int32_t location_world_tick(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
