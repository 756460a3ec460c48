/*
 * Appends script and description data to one growing byte buffer. Nearly all calls come down to
 * word, raw and sized, and each returns the builder so that calls chain in output order. Nothing
 * is patched afterwards, so the caller must open and close groups and blocks in sequence.
 */
#include "tests/game/support/description_builder.h"

#include <algorithm>
#include <stdexcept>

DescriptionBuilder& DescriptionBuilder::count(std::int8_t groups) {
  bytes_.push_back(static_cast<std::uint8_t>(groups));
  return *this;
}

DescriptionBuilder& DescriptionBuilder::group(const Bytes& header) {
  return word(kGroupStartWord).sized(header);
}

DescriptionBuilder& DescriptionBuilder::end_group() { return word(kGroupEndWord); }

DescriptionBuilder& DescriptionBuilder::item(const ScriptPayload& payload) {
  return word(payload.token()).sized(payload.bytes());
}

DescriptionBuilder& DescriptionBuilder::list(const std::vector<ScriptPayload>& elements,
                                             std::optional<std::uint16_t> separator) {
  // The first element supplies the opening token, so an empty list cannot be written.
  if (elements.empty()) throw std::invalid_argument("a list item has at least one element");
  word(elements.front().token());
  // Two elements of token 0x1114 give 0x1114, length, bytes, 0x1114, length, bytes, 0x1125.
  for (std::size_t i = 0; i < elements.size(); ++i) {
    sized(elements[i].bytes());
    word(i + 1 < elements.size() ? separator.value_or(elements[i].token()) : kListEndWord);
  }
  return *this;
}

DescriptionBuilder& DescriptionBuilder::instructions(const std::vector<ScriptPayload>& payloads) {
  for (std::size_t k = 0; k < payloads.size(); ++k) {
    // Opcode 10's payload has no order: its record's order is always 0.
    const ScriptItemLayout& layout = script_item_layout(payloads[k].token());
    const bool ordered = std::any_of(layout.fields.begin(), layout.fields.end(),
                                     [](const PayloadField& field) { return field.offset == kPayloadOrder; });
    // The order is set on a copy, leaving the caller's payload unchanged. It is the index in the
    // whole sequence, so an instruction without an order field still uses up a number.
    ScriptPayload instruction(payloads[k]);
    if (ordered) instruction.order(static_cast<std::int8_t>(k));
    if (layout.shape == ScriptItemShape::list)
      list({instruction});
    else
      item(instruction);
  }
  return *this;
}

DescriptionBuilder& DescriptionBuilder::block(std::uint16_t value) { return word(value); }

// Words are stored low byte first: 0x1124 becomes 24 11.
DescriptionBuilder& DescriptionBuilder::word(std::uint16_t value) {
  bytes_.push_back(static_cast<std::uint8_t>(value));
  bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
  return *this;
}

DescriptionBuilder& DescriptionBuilder::raw(const Bytes& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

DescriptionBuilder& DescriptionBuilder::sized(const Bytes& bytes) {
  // The length field keeps 16 bits, so it matches the data only up to 65535 bytes.
  word(static_cast<std::uint16_t>(bytes.size()));
  return raw(bytes);
}

Bytes description_with(const FieldBytes& header, const DescriptionBuilder& sections) {
  DescriptionBuilder description;
  description.word(kDescriptionWord).sized(header.bytes()).raw(sections.bytes());
  return description.bytes();
}

FieldBytes header_item(std::uint32_t id) {
  FieldBytes header(kHeaderItemSize);
  header.set(0, 4, id);
  return header;
}
