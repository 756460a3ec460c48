// The result word of the script interpreter: every opcode handler, every run
// of an instruction list, every trigger test and every walk over a script's
// entries answers with these bits. 0: the list goes on.
#pragma once

#include <cstdint>

// From a handler: its list ends. From the trigger test: the other object is
// not the one asked for.
inline constexpr std::uint32_t kScriptListEnded = 0x0002;
// The acting object first walks to the place of the action, which was queued;
// no later entry with a trigger runs.
inline constexpr std::uint32_t kScriptActionQueued = 0x0004;
// An instruction with the stop flag ran: its list and the walk over the
// entries end.
inline constexpr std::uint32_t kScriptStopped = 0x0800;
// The trigger named the action's other object exactly.
inline constexpr std::uint32_t kScriptOtherMatched = 0x2000;
// A trigger passed, or an entry's instructions ran.
inline constexpr std::uint32_t kScriptPassed = 0x8000;
