// Compiled dialogue scripts, written token by token:
//
//   DialogueScriptBuilder script;
//   script.line(2, DialogueLinePlan(1).text("Hello").state(1))
//       .participants({3, 16})
//       .state_changes(0, {{2, 1}, {3, 0}})
//       .replies({DialogueReplyPlan("Hi")})
//       .scripts(DescriptionBuilder().count(0))
//       .line(3, DialogueLinePlan(0))
//       .end();
//
// Nothing is checked: a test writes damaged scripts with the same calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/game/support/description_builder.h"
#include "tests/game/support/field_bytes.h"
#include "tests/support/bytes.h"

// The words of a dialogue script (0x1125 is kListEndWord).
inline constexpr std::uint16_t kDialogueLineWord = 0x1128;
inline constexpr std::uint16_t kParticipantListWord = 0x1129;
inline constexpr std::uint16_t kFirstStateChangeWord = 0x1130;
inline constexpr std::uint16_t kReplyListWord = 0x1134;
inline constexpr std::uint16_t kDialogueScriptsWord = 0x1135;
// The bytes of a line's data block and of a reply item that the loader
// reads.
inline constexpr std::size_t kDialogueLineBlockBytes = 310;
inline constexpr std::size_t kDialogueReplyItemBytes = 269;

// A line's data block, field by field; all zero but its number at first.
class DialogueLinePlan {
 public:
  explicit DialogueLinePlan(std::int16_t number);

  DialogueLinePlan& text(std::string_view text);
  DialogueLinePlan& state(std::uint8_t state);
  DialogueLinePlan& value(std::int16_t value);
  DialogueLinePlan& next_node(std::int16_t node);
  DialogueLinePlan& partner(std::int32_t partner);
  DialogueLinePlan& second_value(std::int16_t value);
  // Voice value 1, voice code and voice value 2.
  DialogueLinePlan& voice(std::int32_t first, std::int32_t code, std::int16_t second);

  const Bytes& bytes() const { return block_.bytes(); }

 private:
  FieldBytes block_;
};

// A reply item: its text and its voice.
class DialogueReplyPlan {
 public:
  explicit DialogueReplyPlan(std::string_view text);
  DialogueReplyPlan& voice(std::int32_t first, std::int32_t code, std::int16_t second);

  const Bytes& bytes() const { return item_.bytes(); }

 private:
  FieldBytes item_;
};

class DialogueScriptBuilder {
 public:
  // 0x1128, the node index and the line's data block.
  DialogueScriptBuilder& line(std::int16_t node, const DialogueLinePlan& plan);
  // The participant list: an item of each number.
  DialogueScriptBuilder& participants(const std::vector<std::int32_t>& numbers);
  // State-change list `list` (0 to 3): an item (node, line) of each pair.
  DialogueScriptBuilder& state_changes(int list,
                                       const std::vector<std::pair<std::int16_t, std::int16_t>>& items);
  DialogueScriptBuilder& replies(const std::vector<DialogueReplyPlan>& replies);
  // 0x1135 and an embedded script list.
  DialogueScriptBuilder& scripts(const DescriptionBuilder& list);
  // A list of raw items: `token`, then each item's length and bytes, the
  // items separated by `token` and closed by 0x1125.
  DialogueScriptBuilder& list(std::uint16_t token, const std::vector<Bytes>& items);
  // Two separators: the end of the stream.
  DialogueScriptBuilder& end();
  DialogueScriptBuilder& word(std::uint16_t value);
  DialogueScriptBuilder& raw(const Bytes& bytes);

  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

// An embedded script list of one group: a trigger and one instruction.
DescriptionBuilder one_group_script_list();

// A script with every kind of item: node 0 holds line 1 (with a participant
// list, state-change lists 1 and 4, two replies and an embedded script
// list) and line 0 (every participant), node 1 holds line 2 (state-change
// list 2); a separator between them and the end.
DialogueScriptBuilder rich_dialogue_script();
