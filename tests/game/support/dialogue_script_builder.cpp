/*
 * Turns chained calls into the byte stream of a dialogue script. The two plan classes fill
 * fixed-size blocks at set offsets, and the builder appends those blocks to its bytes behind the
 * token words that introduce them. All lists go through list(), which alone writes their lengths,
 * separators and closing word. The stream holds the items in the order of the calls, so that order
 * is the caller's to get right.
 */
#include "tests/game/support/dialogue_script_builder.h"

#include "tests/game/support/script_payloads.h"

namespace {

// Where the fields lie in a line's data block and in a reply item.
constexpr std::size_t kPlanLineText = 2;
// The text starts at 2, so 254 characters and the terminator fit before this byte. FieldBytes
// checks only the block's end, so a longer text runs into the fields from here on, and a state set
// afterwards overwrites part of it.
constexpr std::size_t kPlanLineState = 257;
constexpr std::size_t kPlanLineValue = 262;
constexpr std::size_t kPlanLineNextNode = 264;
constexpr std::size_t kPlanLinePartner = 286;
constexpr std::size_t kPlanLineSecondValue = 290;
constexpr std::size_t kPlanLineVoice = 300;
constexpr std::size_t kPlanReplyVoice = 259;

// Writes ten bytes: two 4-byte values and a 2-byte one. At offset 300 they end exactly at a line
// block's 310 bytes, at 259 exactly at a reply item's 269, so neither offset can grow without the
// block growing too.
void put_voice(FieldBytes& bytes, std::size_t offset, std::int32_t first, std::int32_t code,
               std::int16_t second) {
  bytes.set(offset, 4, first).set(offset + 4, 4, code).set(offset + 8, 2, second);
}

}  // namespace

DialogueLinePlan::DialogueLinePlan(std::int16_t number) : block_(kDialogueLineBlockBytes) {
  block_.set(0, 2, number);
}

DialogueLinePlan& DialogueLinePlan::text(std::string_view text) {
  block_.text(kPlanLineText, text);
  return *this;
}

DialogueLinePlan& DialogueLinePlan::state(std::uint8_t state) {
  block_.set(kPlanLineState, 1, state);
  return *this;
}

DialogueLinePlan& DialogueLinePlan::value(std::int16_t value) {
  block_.set(kPlanLineValue, 2, value);
  return *this;
}

DialogueLinePlan& DialogueLinePlan::next_node(std::int16_t node) {
  block_.set(kPlanLineNextNode, 2, node);
  return *this;
}

DialogueLinePlan& DialogueLinePlan::partner(std::int32_t partner) {
  block_.set(kPlanLinePartner, 4, partner);
  return *this;
}

DialogueLinePlan& DialogueLinePlan::second_value(std::int16_t value) {
  block_.set(kPlanLineSecondValue, 2, value);
  return *this;
}

DialogueLinePlan& DialogueLinePlan::voice(std::int32_t first, std::int32_t code, std::int16_t second) {
  put_voice(block_, kPlanLineVoice, first, code, second);
  return *this;
}

DialogueReplyPlan::DialogueReplyPlan(std::string_view text) : item_(kDialogueReplyItemBytes) {
  item_.text(0, text);
}

DialogueReplyPlan& DialogueReplyPlan::voice(std::int32_t first, std::int32_t code, std::int16_t second) {
  put_voice(item_, kPlanReplyVoice, first, code, second);
  return *this;
}

// The block follows the node without a length word, unlike a list item, so its size must stay
// kDialogueLineBlockBytes. A negative node is kept as its 16 bits: -1 becomes 0xFFFF.
DialogueScriptBuilder& DialogueScriptBuilder::line(std::int16_t node, const DialogueLinePlan& plan) {
  word(kDialogueLineWord);
  word(static_cast<std::uint16_t>(node));
  return raw(plan.bytes());
}

DialogueScriptBuilder& DialogueScriptBuilder::participants(const std::vector<std::int32_t>& numbers) {
  std::vector<Bytes> items;
  // push_back copies the bytes before the temporary FieldBytes that owns them is destroyed.
  for (const std::int32_t number : numbers) items.push_back(FieldBytes(4).set(0, 4, number).bytes());
  return list(kParticipantListWord, items);
}

DialogueScriptBuilder& DialogueScriptBuilder::state_changes(
    int list_number, const std::vector<std::pair<std::int16_t, std::int16_t>>& items) {
  std::vector<Bytes> bytes;
  for (const auto& [node, line_number] : items)
    bytes.push_back(FieldBytes(4).set(0, 2, node).set(2, 2, line_number).bytes());
  // List 0 gives token 0x1130 and list 3 gives 0x1133; a list number of 4 would give 0x1134, the
  // reply list's token.
  return list(static_cast<std::uint16_t>(kFirstStateChangeWord + list_number), bytes);
}

DialogueScriptBuilder& DialogueScriptBuilder::replies(const std::vector<DialogueReplyPlan>& replies) {
  std::vector<Bytes> items;
  for (const DialogueReplyPlan& reply : replies) items.push_back(reply.bytes());
  return list(kReplyListWord, items);
}

DialogueScriptBuilder& DialogueScriptBuilder::scripts(const DescriptionBuilder& list) {
  word(kDialogueScriptsWord);
  return raw(list.bytes());
}

// Two participants 3 and 40 give 0x1129, length 4, the 3, then 0x1129, length 4, the 40, then
// 0x1125: 18 bytes. An empty list is just the token and 0x1125.
DialogueScriptBuilder& DialogueScriptBuilder::list(std::uint16_t token, const std::vector<Bytes>& items) {
  word(token);
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The first item is introduced by the token written before the loop; writing it here as well
    // would double it.
    if (i != 0) word(token);
    // The length is one word, so an item's size is cut to its low 16 bits.
    word(static_cast<std::uint16_t>(items[i].size()));
    raw(items[i]);
  }
  return word(kListEndWord);
}

// Both words are needed even after a list, whose own closing 0x1125 is already written.
DialogueScriptBuilder& DialogueScriptBuilder::end() { return word(kListEndWord).word(kListEndWord); }

DialogueScriptBuilder& DialogueScriptBuilder::word(std::uint16_t value) {
  put_le(bytes_, value, 2);
  return *this;
}

DialogueScriptBuilder& DialogueScriptBuilder::raw(const Bytes& bytes) {
  append(bytes_, bytes);
  return *this;
}

DescriptionBuilder one_group_script_list() {
  return DescriptionBuilder()
      .count(1)
      .group()
      .item(ScriptPayload(0x1106))
      .list({ScriptPayload(0x1114)})
      .end_group();
}

// The numbers are chosen to differ from field to field and include negative ones, so a field read
// at the wrong place or without its sign shows up.
DialogueScriptBuilder rich_dialogue_script() {
  DialogueScriptBuilder script;
  script
      .line(0, DialogueLinePlan(1)
                   .text("Good evening.")
                   .state(1)
                   .value(-3)
                   .next_node(1)
                   .partner(33)
                   .second_value(-5)
                   .voice(100, 200, -7))
      .participants({3, 40})
      .state_changes(0, {{1, 0}, {1, 2}})
      .state_changes(3, {{0, 1}})
      .replies({DialogueReplyPlan("Evening.").voice(1, 2, 3), DialogueReplyPlan("Hm.").voice(4, 5, 6)})
      .scripts(one_group_script_list())
      .line(0, DialogueLinePlan(0).text("Bye.").state(2).next_node(-1))
      .participants({16})
      .word(kListEndWord)
      .line(1, DialogueLinePlan(2).text("Ask again.").state(3))
      .state_changes(1, {{0, 0}})
      .end();
  return script;
}
