// Payloads of the items of a script-list group, written by the field layout
// of each item's token: the trigger (0x1106) and every instruction opcode.
//
//   ScriptPayload(0x1114).order(-3).set(15, 0x1234)   // opcode 6, i16 at +15
//
// Each layout lists the payload fields that the token's builder reads, with
// their widths; the payload is as long as the builder reads unless resized.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tests/support/bytes.h"

enum class ScriptItemShape {
  single,    // a length and a payload
  list,      // elements of a length, a payload and a separator word
  question,  // a payload, then answer blocks
  skipped,   // a length and bytes that nothing reads
};

struct PayloadField {
  std::uint32_t offset;
  std::uint32_t bytes;
  bool text = false;  // a NUL-terminated text in a field of `bytes` bytes
};

struct ScriptItemLayout {
  std::uint16_t token;
  ScriptItemShape shape;
  std::uint32_t payload_bytes;  // what the builder reads, from the first byte
  std::vector<PayloadField> fields;
};

// Every group item token, in token order.
const std::vector<ScriptItemLayout>& script_item_layouts();
// The layout of one token. The builders throw std::invalid_argument at a
// mistake of the test: here a token outside the table.
const ScriptItemLayout& script_item_layout(std::uint16_t token);

// The head fields that the trigger and the instructions (but opcode 10) share.
inline constexpr std::uint32_t kPayloadValue = 2;  // i32
inline constexpr std::uint32_t kPayloadKey = 6;    // the trigger key
inline constexpr std::uint32_t kPayloadOrder = 8;  // signed
inline constexpr std::uint32_t kPayloadStop = 10;
// Opcode 2's mode byte (2 to 6) and opcode 11's texts.
inline constexpr std::uint32_t kOp2PayloadMode = 31;
inline constexpr std::uint32_t kOp11PayloadQuestion = 19;
inline constexpr std::uint32_t kOp11PayloadFirstAnswer = 119;
inline constexpr std::uint32_t kOp11PayloadSecondAnswer = 135;

class ScriptPayload {
 public:
  // All zero, but for opcode 2's mode, which starts as the valid 2.
  explicit ScriptPayload(std::uint16_t token);

  // Writes `value` little-endian over the field of the layout at `offset`, in
  // the field's width; an offset where no field starts, or a text field, is
  // a mistake of the test.
  ScriptPayload& set(std::uint32_t offset, std::int64_t value);
  // Writes `text` and a terminator into the text field at `offset`; a text
  // as long as the field is written without a terminator.
  ScriptPayload& text(std::uint32_t offset, std::string_view text);
  ScriptPayload& value(std::int32_t value) { return set(kPayloadValue, value); }
  ScriptPayload& order(std::int8_t order) { return set(kPayloadOrder, order); }
  ScriptPayload& stop(std::uint8_t stop) { return set(kPayloadStop, stop); }
  // Sets every byte, fields or not, to `byte`.
  ScriptPayload& fill(std::uint8_t byte);
  // Makes the payload `bytes` long: cut, or filled up with `fill`.
  ScriptPayload& resize(std::size_t bytes, std::uint8_t fill = 0);

  std::uint16_t token() const { return layout_->token; }
  const Bytes& bytes() const { return bytes_; }

 private:
  const PayloadField& field_at(std::uint32_t offset) const;

  const ScriptItemLayout* layout_;
  Bytes bytes_;
};

// An instruction of opcode 5 (token 0x1113) that carries `value`.
inline ScriptPayload op5(std::int32_t value) { return ScriptPayload(0x1113).value(value); }
