// Script opcodes 6, 9 and 11, which reach the conversations and the message
// box: a line of a conversation script changes its state, the pending script
// request is filled and handed to the game-mode screens, and a message box
// with two buttons runs one of two nested instruction lists.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// The opcode-6 instruction (32 bytes), after the instruction head.
class DialogueLineInstruction : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  // -1: the number of the current location.
  constexpr GuestField<std::int16_t> first_key() const { return field<std::int16_t>(20); }
  constexpr GuestField<std::int16_t> second_key() const { return field<std::int16_t>(22); }
  constexpr GuestField<std::int16_t> node() const { return field<std::int16_t>(24); }
  constexpr GuestField<std::int16_t> line() const { return field<std::int16_t>(26); }
  constexpr GuestField<std::int8_t> state() const { return field<std::int8_t>(28); }
};

// The opcode-9 instruction (32 bytes), after the instruction head.
class MessageRequestInstruction : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int32_t> object() const { return field<std::int32_t>(20); }
  constexpr GuestField<std::int16_t> first_word() const { return field<std::int16_t>(24); }
  constexpr GuestField<std::int16_t> second_word() const { return field<std::int16_t>(26); }
  constexpr GuestField<std::int8_t> code() const { return field<std::int8_t>(28); }
};

// The opcode-11 instruction (172 bytes), after the instruction head. The
// nested lists are those of game/location_objects/script_records.h.
class ChoiceBoxInstruction : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int16_t> x() const { return field<std::int16_t>(20); }
  constexpr GuestField<std::int16_t> y() const { return field<std::int16_t>(22); }
  // NUL-terminated texts: the message (100 bytes) and the button labels (16
  // bytes each).
  constexpr std::uint32_t text() const { return address() + 24; }
  constexpr std::uint32_t first_label() const { return address() + 124; }
  constexpr std::uint32_t second_label() const { return address() + 140; }
  // The box's numbered-text argument.
  constexpr GuestField<std::uint32_t> numbered_text() const { return field<std::uint32_t>(156); }
};

// The pending script request as the scripts fill it for the game-mode
// screens: an object id (-1: none), two words and the request code.
inline constexpr GuestField<std::int32_t> kScriptRequestObject{0x61157C};
inline constexpr GuestField<std::int16_t> kScriptRequestFirstWord{0x611580};
inline constexpr GuestField<std::int16_t> kScriptRequestSecondWord{0x611582};
inline constexpr GuestField<std::int8_t> kScriptRequestCode{0x611584};

// Game functions (arguments and results as the guest sees them).

// The handler of opcode 6.
std::uint32_t script_op_set_dialogue_line(std::uint32_t context, std::uint32_t instruction);
// The handler of opcode 9.
std::uint32_t script_op_message_request(std::uint32_t context, std::uint32_t instruction);
// The handler of opcode 11: the result of the nested list that ran, so that
// a nested stop ends the enclosing list too. A box that cannot be had
// counts as no choice: no nested list runs.
std::uint32_t script_op_choice_box(std::uint32_t context, std::uint32_t instruction);
