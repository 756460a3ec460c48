/*
 * Describes the payload of each script item token and builds payload bytes checked against that
 * description. The layout table lists every field by offset and width; `ScriptPayload` looks its
 * token up there, starts with zeroed bytes of the listed size and lets a test write only at the
 * start of a listed field. The setters return the payload itself, so calls can be chained, and a
 * wrong token or offset throws instead of giving a payload that tests something else.
 */
#include "tests/game/support/script_payloads.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

using Fields = std::vector<PayloadField>;

// The value at +2, two bytes, the order byte and the stop byte.
Fields with_head(const Fields& fields) {
  // These offsets are common to the items built through here, so their own lists in the table
  // begin at +11 or later.
  Fields all = {{2, 4}, {6, 1}, {7, 1}, {8, 1}, {10, 1}};
  all.insert(all.end(), fields.begin(), fields.end());
  return all;
}

// Doesn't go through `with_head`, as this item has no field at +2.
Fields trigger_fields() {
  Fields fields = {{6, 1}, {7, 1}, {8, 1}, {10, 1}, {11, 2}, {13, 2}, {15, 4}, {19, 4}};
  // Four condition slots: an i32, six i16 and three bytes each.
  for (std::uint32_t slot = 23; slot < 99; slot += 19) {
    // The slots are 19 bytes apart, at 23, 42, 61 and 80. The first has its i32 at 23, its i16
    // values from 27 to 37 and its bytes at 39, 40 and 41, right up to the next slot.
    fields.push_back({slot, 4});
    for (std::uint32_t at = slot + 4; at < slot + 16; at += 2) fields.push_back({at, 2});
    for (std::uint32_t at = slot + 16; at < slot + 19; ++at) fields.push_back({at, 1});
  }
  // Nine i16 values from 99 to 115; the byte at 117 is then the last of the 118.
  for (std::uint32_t at = 99; at < 117; at += 2) fields.push_back({at, 2});
  fields.push_back({117, 1});
  return fields;
}

// Eight single bytes from 15 to 22 lead up to the rows. Sixteen rows of 16 bytes from 23 end at
// 279, the payload size given in the table.
Fields op4_fields() {
  Fields fields;
  for (std::uint32_t at = 15; at < 23; ++at) fields.push_back({at, 1});
  // 16 rows: i32, i32, i16, i16, i16, i16.
  for (std::uint32_t row = 23; row < 279; row += 16)
    fields.insert(
        fields.end(),
        {{row, 4}, {row + 4, 4}, {row + 8, 2}, {row + 10, 2}, {row + 12, 2}, {row + 14, 2}});
  return with_head(fields);
}

std::vector<ScriptItemLayout> make_layouts() {
  using enum ScriptItemShape;
  // Each entry is the token, the shape, the payload size in bytes and the fields. The size must
  // reach past the last field, since the setters write with `at`, which throws beyond the end.
  // Gaps between fields are bytes that no setter can reach, such as 17 to 32 of token 0x1115.
  return {
      {0x1106, single, 118, trigger_fields()},
      {0x1107, list, 177,
       with_head({{11, 2},  {13, 2},        {15, 4},         {19, 2},  {21, 2},  {23, 2},  {25, 2},
                  {27, 1},  {28, 1},        {29, 2},         {31, 2},  {33, 2},  {35, 2},  {37, 2},
                  {39, 2},  {41, 20, true}, {61, 100, true}, {161, 1}, {162, 1}, {163, 1}, {164, 1},
                  {165, 4}, {169, 4},       {173, 2},        {175, 1}, {176, 1}})},
      {0x1108, list, 35,
       with_head({{15, 4}, {19, 2}, {21, 2}, {23, 2}, {25, 1}, {26, 1}, {27, 1}, {28, 1},
                  {29, 2}, {31, 2}, {33, 2}})},
      {0x1109, list, 32, with_head({{15, 4}, {19, 4}, {23, 4}, {27, 2}, {29, 2}, {31, 1}})},
      {0x1110, single, 48,
       with_head({{15, 1}, {16, 1}, {17, 1}, {18, 2}, {20, 2}, {22, 2}, {24, 4}, {28, 1},
                  {29, 4}, {33, 4}, {37, 2}, {39, 2}, {41, 2}, {43, 1}, {44, 1}, {45, 1},
                  {46, 2}})},
      {0x1111, single, 279, op4_fields()},
      {0x1113, single, 23, with_head({{15, 2}, {17, 2}, {19, 1}, {20, 1}, {21, 2}})},
      {0x1114, list, 24, with_head({{15, 2}, {17, 2}, {19, 2}, {21, 2}, {23, 1}})},
      {0x1115, single, 35, with_head({{15, 2}, {33, 2}})},
      {0x1116, list, 20, with_head({{15, 4}, {19, 1}})},
      {0x1117, single, 24, with_head({{15, 4}, {19, 2}, {21, 2}, {23, 1}})},
      {0x1118, question, 155,
       with_head({{15, 2}, {17, 2}, {19, 100, true}, {119, 16, true}, {135, 16, true}, {151, 4}})},
      {0x1119, single, 0, {}},
      {0x1120, skipped, 0, {}},
      {0x1121, single, 0, {}},
      // Opcode 10 reads no head but its stop byte.
      {0x1122, single, 22, {{10, 1}, {15, 2}, {17, 2}, {19, 2}, {21, 1}}},
  };
}

}  // namespace

const std::vector<ScriptItemLayout>& script_item_layouts() {
  // Built once and never changed, so the layout pointer that a `ScriptPayload` keeps stays valid.
  static const std::vector<ScriptItemLayout> layouts = make_layouts();
  return layouts;
}

const ScriptItemLayout& script_item_layout(std::uint16_t token) {
  const auto& layouts = script_item_layouts();
  const auto found = std::find_if(layouts.begin(), layouts.end(),
                                  [token](const ScriptItemLayout& l) { return l.token == token; });
  if (found == layouts.end())
    throw std::invalid_argument("no group item has the token " + std::to_string(token));
  return *found;
}

ScriptPayload::ScriptPayload(std::uint16_t token)
    : layout_(&script_item_layout(token)), bytes_(layout_->payload_bytes, 0) {
  // This token starts with its mode field at 2 instead of 0; a test that wants another mode sets
  // it afterwards.
  if (token == 0x1109) set(kOp2PayloadMode, 2);
}

// Matches the start of a field only: an offset in the middle of a wider field throws.
const PayloadField& ScriptPayload::field_at(std::uint32_t offset) const {
  const auto found = std::find_if(layout_->fields.begin(), layout_->fields.end(),
                                  [offset](const PayloadField& f) { return f.offset == offset; });
  if (found == layout_->fields.end())
    throw std::invalid_argument("token " + std::to_string(token()) + " has no field at +" +
                                std::to_string(offset));
  return *found;
}

// Writes little-endian and keeps just the bytes that fit, without a range check: in a two-byte
// field -2 becomes FE FF, and 0x12345 becomes 45 23.
ScriptPayload& ScriptPayload::set(std::uint32_t offset, std::int64_t value) {
  const PayloadField& field = field_at(offset);
  if (field.text)
    throw std::invalid_argument("the field at +" + std::to_string(offset) + " is a text");
  for (std::uint32_t i = 0; i < field.bytes; ++i)
    bytes_.at(offset + i) = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
  return *this;
}

ScriptPayload& ScriptPayload::text(std::uint32_t offset, std::string_view text) {
  const PayloadField& field = field_at(offset);
  if (!field.text || text.size() > field.bytes)
    throw std::invalid_argument("no room for the text at +" + std::to_string(offset));
  // A shorter text gets one closing zero and the bytes after it keep what they held; five
  // characters in a 16-byte field write six bytes. A text that fills the field has no closing
  // zero.
  for (std::size_t i = 0; i < field.bytes && i <= text.size(); ++i)
    bytes_.at(offset + i) = i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0;
  return *this;
}

// Overwrites the whole payload, including the mode set by the constructor, so it belongs before
// any `set` or `text`.
ScriptPayload& ScriptPayload::fill(std::uint8_t byte) {
  std::fill(bytes_.begin(), bytes_.end(), byte);
  return *this;
}

// Changes the bytes but not the layout, to make payloads that are too short or too long. After a
// cut, setting a field beyond the new end throws `std::out_of_range`.
ScriptPayload& ScriptPayload::resize(std::size_t bytes, std::uint8_t fill) {
  bytes_.resize(bytes, fill);
  return *this;
}
