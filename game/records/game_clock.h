// The game's clock and the state of its timer interrupt: one 32-byte record in
// the game's data. The timer handler advances the clock by 4 per timer
// interrupt (about 291 units a second); waits, animation, dialog timing, the
// archive's retry, the preload timing and the node pool's time stamps read it.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_memory.h"

// GameClock, all fields 32 bits wide unless noted. The installation locks
// exactly these 32 bytes.
inline constexpr std::uint32_t kGameClockRecord = 0x559550;
inline constexpr std::uint32_t kGameClockRecordBytes = 32;
// 0 while the handler is not installed, 0xFFFFFFFF while it is; 0 in the
// data image.
inline constexpr std::uint32_t kTimerInstalled = kGameClockRecord + 0;
// The clock itself (unsigned): +4 per interrupt, rounded up to a multiple of
// 16 whenever the timer rate is set.
inline constexpr std::uint32_t kGameClock = kGameClockRecord + 4;
// What the timer handler adds to the clock at every interrupt.
inline constexpr std::uint32_t kGameClockUnitsPerInterrupt = 4;
inline std::uint32_t game_clock() { return rd32(kGameClock); }
// Whether the clock has reached, or passed, a time kept in a record: the two
// are compared as signed 32-bit values, as the game compares them.
inline bool game_clock_reached(std::int32_t time) {
  return static_cast<std::int32_t>(game_clock()) >= time;
}
inline bool game_clock_passed(std::int32_t time) {
  return static_cast<std::int32_t>(game_clock()) > time;
}
// The time `units` after the clock, and how far a time lies ahead of the
// clock (negative behind it), both wrapping as the game's 32-bit arithmetic.
inline std::int32_t game_clock_after(std::int32_t units) {
  return static_cast<std::int32_t>(game_clock() + static_cast<std::uint32_t>(units));
}
inline std::int32_t game_clock_until(std::int32_t time) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(time) - game_clock());
}
// 0 to 3: the interrupt on which it comes round to 0 goes to the replaced
// handler.
inline constexpr std::uint32_t kTimerChainCounter = kGameClockRecord + 8;
// Guest code address called after every interrupt, 0 for none.
inline constexpr std::uint32_t kTimerTickRoutine = kGameClockRecord + 12;
// Set to 16 by the installation; nothing reads it.
inline constexpr std::uint32_t kTimerInstallMark = kGameClockRecord + 16;
// The protected-mode handler that the installation replaced: offset, then a
// 16-bit selector.
inline constexpr std::uint32_t kReplacedTimerOffset = kGameClockRecord + 20;
inline constexpr std::uint32_t kReplacedTimerSelector = kGameClockRecord + 24;
// The real-mode timer vector as found at installation (segment << 16 |
// offset); recorded, never written back.
inline constexpr std::uint32_t kRealModeTimerVector = kGameClockRecord + 28;
