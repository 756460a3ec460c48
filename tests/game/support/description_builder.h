// Compiled object descriptions and object script resources, and the script
// lists that they hold, written word by word and item by item:
//
//   DescriptionBuilder list;
//   list.count(1).group().item(ScriptPayload(0x1106))
//       .list({ScriptPayload(0x1114).order(5), ScriptPayload(0x1114).order(-3)})
//       .item(ScriptPayload(0x1118)).block(0x1126).item(ScriptPayload(0x1113))
//       .end_blocks().end_group();
//
// A description: its word, its header item and sections:
//
//   DescriptionBuilder().word(kDescriptionWord).sized(header.bytes())
//       .word(kDialogueWord).sized(entry.bytes()).word(kListEndWord)
//       .word(0x1102).count(0);
//
// Nothing is checked: a test writes malformed lists with the same calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tests/game/support/field_bytes.h"
#include "tests/game/support/script_payloads.h"

// Words with a fixed place in a script list.
inline constexpr std::uint16_t kGroupEndWord = 0x1123;
inline constexpr std::uint16_t kGroupStartWord = 0x1124;
inline constexpr std::uint16_t kListEndWord = 0x1125;
inline constexpr std::uint16_t kFirstAnswerWord = 0x1126;
inline constexpr std::uint16_t kSecondAnswerWord = 0x1127;
// Words of descriptions and script resources.
inline constexpr std::uint16_t kDescriptionWord = 0x1100;
inline constexpr std::uint16_t kDialogueWord = 0x1101;
inline constexpr std::uint16_t kExtraItemWord = 0x1140;
inline constexpr std::uint16_t kScriptResourceWord = 0x1139;
// The bytes that the loaders read of the items of descriptions and script
// resources.
inline constexpr std::size_t kHeaderItemSize = 210;
inline constexpr std::size_t kDialogueItemSize = 165;
inline constexpr std::size_t kExtraItemSize = 10;
inline constexpr std::size_t kScriptHeaderSize = 14;

class DescriptionBuilder {
 public:
  // The count byte of a script list.
  DescriptionBuilder& count(std::int8_t groups);
  // A group start and its header: the header's length, then its bytes.
  DescriptionBuilder& group(const Bytes& header = {});
  DescriptionBuilder& end_group();
  // The payload's token, its length and its bytes: a single, skipped or
  // question item (the question's blocks follow).
  DescriptionBuilder& item(const ScriptPayload& payload);
  // A list item: the first element's token, then each element's length and
  // bytes followed by `separator` (by default the token), the last by 0x1125.
  DescriptionBuilder& list(const std::vector<ScriptPayload>& elements,
                           std::optional<std::uint16_t> separator = std::nullopt);
  // Instructions in their order, each numbered by it (its order field 0, 1,
  // ...; opcode 10 has none) in an item of its own: a list of one element where its token's
  // layout is a list, a single item otherwise.
  DescriptionBuilder& instructions(const std::vector<ScriptPayload>& payloads);
  // A question's answer block word; the block's item follows.
  DescriptionBuilder& block(std::uint16_t word);
  DescriptionBuilder& end_blocks() { return word(kListEndWord); }
  DescriptionBuilder& word(std::uint16_t value);
  DescriptionBuilder& raw(const Bytes& bytes);
  // The bytes' count as a 16-bit length, then the bytes.
  DescriptionBuilder& sized(const Bytes& bytes);

  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

// The bytes of a description: its word, the header item and the sections.
Bytes description_with(const FieldBytes& header, const DescriptionBuilder& sections = {});
// A header item of the size that is read, with +0 set to `id`.
FieldBytes header_item(std::uint32_t id = 0);
