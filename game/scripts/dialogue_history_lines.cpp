#include "game/scripts/dialogue_history_lines.h"

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/scripts/dialogue_chunk.h"
#include "game/scripts/dialogue_records.h"
#include "game/records/dialogue_state.h"
#include "game/scripts/dialogue_tables.h"
#include "game/scripts/dialogue_voice_field.h"
#include "game/shell/guest_format.h"
#include "game/shell/memory.h"
#include "game/shell/node_pool.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Texts of the game's data: the one-character line separator, the label of
// lines said by no participant, and the label formats of a line and a reply.
constexpr std::uint32_t kHistorySeparator = 0x4FDDC0;
constexpr std::uint32_t kHistoryNarratorName = 0x4FDDC2;
constexpr std::uint32_t kHistoryLineLabelFormat = 0x4FDDC9;
constexpr std::uint32_t kHistoryReplyLabelFormat = 0x4FDDCD;
constexpr std::uint32_t kHistoryLabelBytes = 200;
// Room that an append asks for beyond the text.
constexpr std::uint32_t kHistoryAppendSlack = 6;
// The participants that have a name of their own.
constexpr std::uint32_t kHistoryNamedParticipants = 16;
// The entry's keys while no script is loaded for it.
constexpr std::uint8_t kHistoryNoScriptKey = 0xFF;

// The growable output text, the script loaded for the entries and a label,
// all on the guest stack.
class HistoryFormatter {
 public:
  HistoryFormatter() : frame_(kOutputBytes + DialogueScriptEntry::kBytes + kHistoryLabelBytes) {
    for (std::uint32_t i = 0; i < kOutputBytes; i += 4) wr32(frame_.address() + i, 0);
    script_.first_key().set(kHistoryNoScriptKey);
    script_.second_key().set(kHistoryNoScriptKey);
    clear_script();
  }
  HistoryFormatter(const HistoryFormatter&) = delete;
  HistoryFormatter& operator=(const HistoryFormatter&) = delete;

  // Formats the entries of `block` that lie within its own length.
  void format_block(std::uint32_t block) {
    const std::uint32_t length = rd32(block);
    std::uint32_t at = kDialogueBlockHeaderBytes;
    while (at < length && rd8(block + at) != kDialogueBlockMark) {
      if (at + 1 < length && rd8(block + at + 1) == kDialogueBlockMark) {
        const std::uint32_t text = block + at + 2;
        const std::uint32_t room = length - (at + 2);
        const std::uint32_t text_length = guest_text_length(text, room);
        if (text_length == room) return;  // no terminator inside the block
        append(text);
        at += 2 + text_length + 1;
      } else {
        if (at + kDialogueLineEntryBytes > length) return;
        format_line_entry(block + at);
        at += kDialogueLineEntryBytes;
      }
    }
  }

  // The output text (0 when nothing was appended); the loaded script freed.
  std::uint32_t finish() {
    if (script_.first_key().get() != kHistoryNoScriptKey) dialogue_release_own_script(script_);
    return rd32(frame_.address());
  }

 private:
  static constexpr std::uint32_t kOutputBytes = 12;

  void clear_script() {
    script_.node_count().set(0);
    script_.first_node().set(DialogueScriptEntry::kNotPooled);
    script_.nodes().set(0);
  }

  void append(std::uint32_t text) {
    game_call<GameFn::dialogue_append_line>(text, frame_.address(), frame_.address() + 4,
                                            frame_.address() + 8);
  }

  // Appends the label, then `text` on the same line.
  void append_labelled(std::uint32_t text) {
    append(label_);
    wr8(rd32(frame_.address()) + rd32(frame_.address() + 4) - 1, ' ');
    append(text);
  }

  // The label of `format` with the name of object `ref`; an empty label
  // when it resolves to no object.
  void make_label(std::uint32_t format, std::int32_t ref) {
    const std::uint32_t object = game_call<GameFn::object_resolve>(ref);
    if (object == 0) {
      wr8(label_, 0);
      return;
    }
    format_label(format, object + kObjectName);
  }

  void format_label(std::uint32_t format, std::uint32_t name) {
    GuestFrame bounded_name(kObjectNameBytes + 1);
    copy_guest_text_bounded(bounded_name.address(), name, kObjectNameBytes + 1);
    format_guest_words_into(label_, kHistoryLabelBytes, format, bounded_name.address());
  }

  void use_script(std::uint8_t first_key, std::uint8_t second_key) {
    if (script_.first_key().get() == first_key && script_.second_key().get() == second_key)
      return;
    if (script_.first_key().get() != kHistoryNoScriptKey) dialogue_release_own_script(script_);
    script_.first_key().set(first_key);
    script_.second_key().set(second_key);
    clear_script();
    game_call<GameFn::dialogue_load_script>(script_.address(), 0);
  }

  // The line `number` of node `node_index` of the loaded script, or 0.
  std::uint32_t find_line(std::uint32_t node_index, std::int32_t number) const {
    if (node_index >= static_cast<std::uint32_t>(std::max<std::int16_t>(script_.node_count().get(), 0)))
      return 0;
    const DialogueNode node(script_.nodes().get() + node_index * DialogueNode::kBytes);
    for (std::uint32_t line = node.lines().get(); line != 0; line = DialogueLine(line).next().get())
      if (DialogueLine(line).number().get() == number) return line;
    return 0;
  }

  void format_line_entry(std::uint32_t entry) {
    use_script(rd8(entry), rd8(entry + 1));
    const std::uint32_t address = find_line(rd8(entry + 2), rd8(entry + 3));
    if (address == 0) return;
    const DialogueLine line(address);
    const std::uint32_t text = line.text().get();
    cut_voice_field(text);
    if (rd8(text) != 0) {
      if (const std::uint8_t participant = rd8(entry + 4); participant < kHistoryNamedParticipants)
        make_label(kHistoryLineLabelFormat, participant);
      else
        format_label(kHistoryLineLabelFormat, kHistoryNarratorName);
      append_labelled(text);
    }
    std::uint32_t reply = line.replies().get();
    for (std::uint8_t step = rd8(entry + 5); step > 0 && reply != 0; --step)
      reply = DialogueReply(reply).next().get();
    if (reply == 0 || rd8(DialogueReply(reply).text().get()) == 0) return;
    make_label(kHistoryReplyLabelFormat, dialogue_reply_partner(line.partner().get()));
    append_labelled(DialogueReply(reply).text().get());
  }

  GuestFrame frame_;
  DialogueScriptEntry script_{frame_.address() + kOutputBytes};
  std::uint32_t label_ = frame_.address() + kOutputBytes + DialogueScriptEntry::kBytes;
};

}  // namespace

void dialogue_append_line(std::uint32_t text, std::uint32_t buffer_address,
                          std::uint32_t length_address, std::uint32_t capacity_address) {
  const std::uint32_t length = guest_text_length(text);
  game_call<GameFn::grow_array>(buffer_address, capacity_address,
                                rd32(length_address) + length + kHistoryAppendSlack, 1,
                                kNoAllocationKind);
  game_call<GameFn::strcat>(rd32(buffer_address), text);
  game_call<GameFn::strcat>(rd32(buffer_address), kHistorySeparator);
  wr32(length_address, rd32(length_address) + length + 1);
}

std::uint32_t dialogue_format_lines(std::int32_t n) {
  const std::uint32_t history = rd32(kDialogueHistory);
  if (history == 0) return 0;
  const std::uint32_t node = game_call<GameFn::list_nth>(history, n);
  if (node == 0) return 0;
  HistoryFormatter formatter;
  formatter.format_block(rd32(node + kListNodeData));
  return formatter.finish();
}
