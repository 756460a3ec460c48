// Script opcode 0: one instruction names an object and changes any choice of
// its properties: where it stands and how deep it is drawn, a glide of its
// place values or the travelling object's world destination, the steps of
// its flag bits, its voice, its timed action, its sequence (optionally
// waited for), its text or a conversation, its name, its state, the use
// counters of its triggers and a conversation to start.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// The opcode-0 instruction (196 bytes), after the instruction head.
class UpdateInstruction : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  static constexpr std::uint32_t kTextBytes = 100;
  static constexpr std::uint32_t kNameBytes = 20;

  // ObjectRef of the object changed; 16 the context's acting object.
  constexpr GuestField<std::int32_t> target() const { return field<std::int32_t>(20); }
  constexpr GuestField<std::uint16_t> steps() const { return field<std::uint16_t>(24); }
  // Seconds of the timed action: -1 unchanged, 0 none.
  constexpr GuestField<std::int16_t> period() const { return field<std::int16_t>(26); }
  constexpr GuestField<std::int16_t> sequence() const { return field<std::int16_t>(28); }
  constexpr GuestField<std::int8_t> state() const { return field<std::int8_t>(30); }
  constexpr GuestField<std::uint8_t> start_dialogue() const { return field<std::uint8_t>(31); }
  constexpr GuestField<std::int32_t> x() const { return field<std::int32_t>(32); }
  constexpr GuestField<std::int32_t> y() const { return field<std::int32_t>(36); }
  constexpr GuestField<std::int32_t> depth() const { return field<std::int32_t>(40); }
  // The destination triple, or the end values of a glide; -1 first: none.
  constexpr GuestField<std::int32_t> destination(std::uint32_t index) const {
    return field<std::int32_t>(44 + 4 * index);
  }
  std::uint32_t name() const { return address() + 56; }
  // A description text, or a conversation command beginning with "1".
  std::uint32_t text() const { return address() + 76; }
  constexpr GuestField<std::int8_t> reset_list() const { return field<std::int8_t>(176); }
  constexpr GuestField<std::int8_t> reset_key() const { return field<std::int8_t>(177); }
  constexpr GuestField<std::int8_t> reset_count() const { return field<std::int8_t>(178); }
  constexpr GuestField<std::int16_t> reset() const { return field<std::int16_t>(180); }
  constexpr GuestField<std::int32_t> voice_second() const { return field<std::int32_t>(184); }
  constexpr GuestField<std::int32_t> voice_code() const { return field<std::int32_t>(188); }
  constexpr GuestField<std::int16_t> voice_first() const { return field<std::int16_t>(192); }
  constexpr GuestField<std::int8_t> byte_49() const { return field<std::int8_t>(194); }
  constexpr GuestField<std::int8_t> byte_50() const { return field<std::int8_t>(195); }
};

// The world's travelling object, and the state that its destination sets.
inline constexpr std::int32_t kTravellingObject = 0x5F0100;
inline constexpr std::uint32_t kTravelValue = 0x610354;

// Game function: the handler of opcode 0 (context, instruction); 2 when the
// object does not resolve, else 0x800 with the stop flag, else 0.
std::uint32_t script_op_update_object(std::uint32_t context, std::uint32_t instruction);
