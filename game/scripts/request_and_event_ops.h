// Script opcodes 7, 8 and 10 and the note handlers: the current location's
// request words are set or cancelled, a timed event is switched on or off,
// a movie plays in place, and the notes only print their lines. The game's
// opcode table decides which slots (if any) name the note handlers.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// The opcode-7 instruction (88 bytes), after the instruction head.
class LocationRequestInstruction : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  // -1: no change; 0: the request is cancelled.
  constexpr GuestField<std::int16_t> request() const { return field<std::int16_t>(20); }
  constexpr GuestField<std::int16_t> parameter() const { return field<std::int16_t>(38); }
};

// The opcode-8 instruction (28 bytes), after the instruction head.
class EventSwitchInstruction : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint32_t> event() const { return field<std::uint32_t>(20); }
  // Not 0: on.
  constexpr GuestField<std::uint8_t> on() const { return field<std::uint8_t>(24); }
};

// The opcode-10 instruction (36 bytes), after the instruction head.
class PlayMovieInstruction : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  // 0 plays the movie, 1 only prints a line, any other does nothing.
  constexpr GuestField<std::int32_t> mode() const { return field<std::int32_t>(20); }
  constexpr GuestField<std::int32_t> movie() const { return field<std::int32_t>(24); }
};

// Game functions (arguments and results as the guest sees them).

// The handler of opcode 7.
std::uint32_t script_op_set_location_request(std::uint32_t context, std::uint32_t instruction);
// The handler of opcode 8: an unknown event gives a line and changes nothing.
std::uint32_t script_op_event_switch(std::uint32_t context, std::uint32_t instruction);
// The handler of opcode 10; mode 0 plays whatever the movie setting says.
std::uint32_t script_op_play_movie(std::uint32_t context, std::uint32_t instruction);
// Lines only; the first two end with the stop check, the third answers 0
// whatever its stop flag says.
std::uint32_t script_op_note_1(std::uint32_t context, std::uint32_t instruction);
std::uint32_t script_op_note_2(std::uint32_t context, std::uint32_t instruction);
std::uint32_t script_op_note_3(std::uint32_t context, std::uint32_t instruction);
