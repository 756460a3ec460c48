// Words of the object descriptions' scripts that the install's objects are
// made of.
#pragma once

#include <cstdint>

// The use action's script list of a description.
inline constexpr std::uint16_t kUseScriptsWord = 0x1102;
// An opcode-8 instruction: switch a timed event on or off.
inline constexpr std::uint16_t kEventSwitchToken = 0x1116;
