// Script opcode 5: one instruction plays a movie, plays a sound to its end
// and runs one numbered game command, packed as command * 1000 + argument:
// a flag of the world's travel, a place mark, a timed wait, a restart of the
// periodic events, the player's ship systems reset, or an entry of the
// library loaded, made available or withdrawn.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// The opcode-5 instruction (28 bytes), after the instruction head.
class ShowAndCommandInstruction : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  // -1: none, for each of the three.
  constexpr GuestField<std::int16_t> movie() const { return field<std::int16_t>(20); }
  constexpr GuestField<std::int16_t> sound() const { return field<std::int16_t>(22); }
  constexpr GuestField<std::int16_t> packed_command() const { return field<std::int16_t>(26); }
};


// A packed command: command * kCommandScale + argument.
inline constexpr std::int32_t kCommandScale = 1000;

// Game functions (arguments and results as the guest sees them).

// The handler of opcode 5. A command outside 1 to 10, or 5 or 6, ends the
// game with exit code 1.
std::uint32_t script_op_show_and_command(std::uint32_t context, std::uint32_t instruction);
