// Words of the object descriptions' scripts that the install's objects are
// made of.
#pragma once

#include <cstdint>

// The use action's script list of a description.
inline constexpr std::uint16_t kUseScriptsWord = 0x1102;
// The look action's script list.
inline constexpr std::uint16_t kLookScriptsWord = 0x1104;
// The script list of the action that an object's timer runs.
inline constexpr std::uint16_t kTimedScriptsWord = 0x1105;
// An opcode-8 instruction: switch a timed event on or off.
inline constexpr std::uint16_t kEventSwitchToken = 0x1116;
// An opcode-3 instruction: change the location's state.
inline constexpr std::uint16_t kLocationStateToken = 0x1110;
// An opcode-5 instruction: play a movie, a sound or a game command.
inline constexpr std::uint16_t kShowAndCommandToken = 0x1113;
// An opcode-2 instruction: have an object act.
inline constexpr std::uint16_t kObjectActionToken = 0x1109;
