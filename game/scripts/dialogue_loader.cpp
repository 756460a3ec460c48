#include "game/scripts/dialogue_loader.h"

#include <algorithm>
#include <optional>
#include <string>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/scripts/dialogue_records.h"
#include "game/scripts/dialogue_tables.h"
#include "game/shell/assertion_end.h"
#include "game/shell/guest_format.h"
#include "game/shell/memory.h"
#include "game/shell/out_of_memory.h"
#include "game/location_objects/token_reader.h"
#include "game/location_objects/world_resources.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The script's resource name: a format of the game's data with the two key
// bytes, in a buffer of this size.
constexpr std::uint32_t kDialogueNameFormat = 0x4FDA75;
constexpr std::uint32_t kDialogueNameBytes = 256;

constexpr std::uint16_t kSeparatorToken = 0x1125;
constexpr std::uint16_t kLineToken = 0x1128;
constexpr std::uint16_t kParticipantToken = 0x1129;
constexpr std::uint16_t kFirstStateChangeToken = 0x1130;
constexpr std::uint16_t kReplyToken = 0x1134;
constexpr std::uint16_t kScriptListToken = 0x1135;

// The line data block behind a line's node index.
constexpr std::uint32_t kLineDataBytes = 310;
constexpr std::uint32_t kLineNumber = 0;
constexpr std::uint32_t kLineText = 2;
constexpr std::uint32_t kLineTextBytes = 255;
constexpr std::uint32_t kLineInitialState = 257;
constexpr std::uint32_t kLineValue = 262;
constexpr std::uint32_t kLineNextNode = 264;
constexpr std::uint32_t kLinePartner = 286;
constexpr std::uint32_t kLineSecondValue = 290;
constexpr std::uint32_t kLineVoice = 300;
// The fields read of the list items.
constexpr std::uint32_t kParticipantItemBytes = 4;
constexpr std::uint32_t kStateChangeItemBytes = 4;
constexpr std::uint32_t kReplyTextBytes = 259;
constexpr std::uint32_t kReplyVoice = 259;
constexpr std::uint32_t kReplyItemBytes = kReplyVoice + kDialogueVoiceBytes;

constexpr std::uint32_t kDialogueAssertionExitCode = 0;
constexpr AssertionFailure kUnknownDialogueToken{0x4FDC61, 0x4FDC52, 0x4FDC7C,
                                                 0x4FDC65, 816,      0x4FDCA0};
constexpr AssertionFailure kBadParticipantSeparator{0x4FDAF3, 0x4FDAE0, 0x4FDB0E,
                                                    0x4FDAF7, 722,      0x4FDB32};
constexpr AssertionFailure kBadStateChangeSeparator{0x4FDB6F, 0x4FDB5C, 0x4FDB8A,
                                                    0x4FDB73, 771,      0x4FDBAE};
constexpr AssertionFailure kBadReplySeparator{0x4FDC01, 0x4FDBEF, 0x4FDC1C,
                                              0x4FDC05, 808,      0x4FDC40};

// A zeroed block; the game cannot go on without it.
std::uint32_t new_dialogue_block(std::uint32_t bytes) {
  const std::uint32_t block =
      game_call<GameFn::mem_alloc_3>(bytes, kNoAllocationKind, kNoSourceFile, kNoSourceLine);
  if (block == 0) fail_out_of_memory(GameFn::dialogue_load_script, bytes);
  return block;
}

// A block of its own holding the text of the field at `field`, cut at the
// field's end when it holds no terminator.
std::uint32_t copy_dialogue_text(std::uint32_t field, std::uint32_t field_bytes) {
  const std::string text = read_guest_text(field, field_bytes);
  const std::uint32_t block = new_dialogue_block(static_cast<std::uint32_t>(text.size()) + 1);
  write_guest_text(block, text);
  return block;
}

// The own block at `*block` of `old_count` elements made `new_count` long: a
// new zeroed block with the old elements copied in; the old one released.
void grow_own_block(GuestField<std::uint32_t> block, std::uint32_t old_count,
                    std::uint32_t new_count, std::uint32_t element_bytes) {
  const std::uint32_t grown = game_call<GameFn::mem_alloc_2>(
      new_count * element_bytes, kNoAllocationKind, kNoSourceFile, kNoSourceLine);
  if (grown == 0) fail_out_of_memory(GameFn::dialogue_load_script, new_count * element_bytes);
  if (const std::uint32_t old = block.get(); old != 0) {
    game_call<GameFn::memcpy>(grown, old, old_count * element_bytes);
    game_call<GameFn::mem_release>(old);
  }
  block.set(grown);
}

// A cursor over the resource that never passes its end: a read that would
// finds nothing, which ends the stream.
class DialogueStream {
 public:
  DialogueStream(std::uint32_t position, std::uint32_t end) : position_(position), end_(end) {}

  std::uint32_t position() const { return position_; }
  std::uint32_t end() const { return end_; }
  void move_to(std::uint32_t position) { position_ = position; }

  std::optional<std::uint16_t> peek_word() const {
    if (!fits(2)) return std::nullopt;
    return rd16(position_);
  }
  std::optional<std::uint16_t> word() {
    const std::optional<std::uint16_t> value = peek_word();
    if (value) position_ += 2;
    return value;
  }
  // Steps over `bytes` bytes and gives the address of the first.
  std::optional<std::uint32_t> take(std::uint32_t bytes) {
    if (!fits(bytes)) return std::nullopt;
    const std::uint32_t at = position_;
    position_ += bytes;
    return at;
  }
  // An item of a list: its signed length and its bytes; a negative length
  // ends the stream.
  struct Item {
    std::uint32_t address, bytes;
  };
  std::optional<Item> item() {
    const std::optional<std::uint16_t> length = word();
    if (!length || static_cast<std::int16_t>(*length) < 0) return std::nullopt;
    const std::optional<std::uint32_t> address = take(*length);
    if (!address) return std::nullopt;
    return Item{*address, *length};
  }

 private:
  bool fits(std::uint64_t bytes) const { return position_ <= end_ && bytes <= end_ - position_; }

  std::uint32_t position_;
  std::uint32_t end_;
};

class DialogueScriptLoad {
 public:
  DialogueScriptLoad(DialogueScriptEntry entry, bool copy_states, LoadedResource resource,
                     std::uint32_t name)
      : entry_(entry),
        copy_states_(copy_states),
        in_(resource.block, resource.end),
        name_(name) {}

  // Reads the tokens until the stream ends.
  void run() {
    while (const std::optional<std::uint16_t> token = in_.word()) {
      const auto state_list = static_cast<std::uint16_t>(*token - kFirstStateChangeToken);
      bool more = true;
      if (*token == kLineToken) {
        more = read_line();
      } else if (*token == kParticipantToken) {
        more = read_list(kParticipantToken, kBadParticipantSeparator,
                         [this](DialogueStream::Item item) { add_participant(item); });
      } else if (state_list < DialogueLine::kStateChangeLists) {
        more = read_list(*token, kBadStateChangeSeparator, [this, state_list](auto item) {
          add_state_change(state_list, item);
        });
      } else if (*token == kReplyToken) {
        more = read_list(kReplyToken, kBadReplySeparator,
                         [this](DialogueStream::Item item) { add_reply(item); });
      } else if (*token == kScriptListToken) {
        read_script_list();
      } else if (*token == kSeparatorToken) {
        const std::optional<std::uint16_t> next = in_.peek_word();
        more = next && *next != kSeparatorToken;
      } else {
        fail_assertion(GameFn::dialogue_load_script, kDialogueAssertionExitCode,
                       kUnknownDialogueToken);
      }
      if (!more) return;
    }
  }

 private:
  // A line: its node index and data block. False when the stream ended.
  bool read_line() {
    const std::optional<std::uint16_t> index = in_.word();
    const std::optional<std::uint32_t> data = in_.take(kLineDataBytes);
    if (!index || !data) return false;
    line_ = std::nullopt;
    const auto node_index = static_cast<std::int16_t>(*index);
    const std::int16_t number = rds16(*data + kLineNumber);
    if (node_index < 0 || number < 0) return true;
    const std::optional<std::uint32_t> states = node_states_for(node_index, number);
    if (!states) return true;
    const DialogueNode node(entry_.nodes().get() +
                            static_cast<std::uint32_t>(node_index) * DialogueNode::kBytes);
    if (copy_states_) wr8(*states + static_cast<std::uint32_t>(number), rd8(*data + kLineInitialState));

    const DialogueLine line(new_dialogue_block(DialogueLine::kBytes));
    line.number().set(number);
    line.text().set(copy_dialogue_text(*data + kLineText, kLineTextBytes));
    game_call<GameFn::memcpy>(line.voice(), *data + kLineVoice, kDialogueVoiceBytes);
    line.participants().set(0);
    line.value().set(rds16(*data + kLineValue));
    line.next_node().set(rds16(*data + kLineNextNode));
    line.partner().set(rds32(*data + kLinePartner));
    line.second_value().set(rds16(*data + kLineSecondValue));
    for (int list = 0; list < DialogueLine::kStateChangeLists; ++list) line.state_changes(list).set(0);
    line.scripts().set(0);
    line.replies().set(0);
    line.next().set(node.lines().get());
    node.lines().set(line.address());
    line_ = line;
    return true;
  }

  // The state bytes of node `node_index`, which has line `number`: for a
  // script with its own blocks the node array and the state bytes grow as
  // needed; the pooled arrays cannot grow, so a line outside them is passed
  // over (nothing).
  std::optional<std::uint32_t> node_states_for(std::int16_t node_index, std::int16_t number) {
    const bool pooled = entry_.first_node().get() != DialogueScriptEntry::kNotPooled;
    const std::int16_t node_count = entry_.node_count().get();
    if (node_index >= node_count) {
      if (pooled) return std::nullopt;
      grow_own_block(entry_.nodes(), static_cast<std::uint32_t>(std::max<std::int16_t>(node_count, 0)),
                     static_cast<std::uint32_t>(node_index) + 1, DialogueNode::kBytes);
      entry_.node_count().set(static_cast<std::int16_t>(node_index + 1));
    }
    const DialogueNode node(dialogue_entry_nodes(entry_) +
                            static_cast<std::uint32_t>(node_index) * DialogueNode::kBytes);
    const std::int16_t state_count = node.state_count().get();
    if (pooled) {
      if (number >= state_count) return std::nullopt;
      return dialogue_pooled_node_states(node);
    }
    if (number >= state_count) {
      grow_own_block(node.states(), static_cast<std::uint32_t>(std::max<std::int16_t>(state_count, 0)),
                     static_cast<std::uint32_t>(number) + 1, 1);
      node.state_count().set(static_cast<std::int16_t>(number + 1));
    }
    return node.states().get();
  }

  // The items of a list up to its closing separator; `token` between them.
  // False when the stream ended.
  template <typename AddItem>
  bool read_list(std::uint16_t token, const AssertionFailure& bad_separator, AddItem add_item) {
    for (;;) {
      const std::optional<DialogueStream::Item> item = in_.item();
      if (!item) return false;
      add_item(*item);
      const std::optional<std::uint16_t> next = in_.word();
      if (!next) return false;
      if (*next == kSeparatorToken) return true;
      if (*next != token)
        fail_assertion(GameFn::dialogue_load_script, kDialogueAssertionExitCode, bad_separator);
    }
  }

  void add_participant(DialogueStream::Item item) {
    if (!line_ || item.bytes < kParticipantItemBytes) return;
    const std::int32_t participant = rds32(item.address);
    const GuestField<std::uint32_t> mask = line_->participants();
    if (participant == DialogueLine::kEveryParticipant)
      mask.set(0xFFFFFFFF);
    else
      mask.set(mask.get() | (1u << (static_cast<std::uint32_t>(participant) & 31)));
  }

  void add_state_change(int list, DialogueStream::Item item) {
    if (!line_ || item.bytes < kStateChangeItemBytes) return;
    const DialogueStateChange change(new_dialogue_block(DialogueStateChange::kBytes));
    change.node().set(rds16(item.address));
    change.line().set(rds16(item.address + 2));
    const GuestField<std::uint32_t> head = line_->state_changes(list);
    change.next().set(head.get());
    head.set(change.address());
  }

  void add_reply(DialogueStream::Item item) {
    if (!line_ || item.bytes < kReplyItemBytes) return;
    const DialogueReply reply(new_dialogue_block(DialogueReply::kBytes));
    reply.text().set(copy_dialogue_text(item.address, kReplyTextBytes));
    game_call<GameFn::memcpy>(reply.voice(), item.address + kReplyVoice, kDialogueVoiceBytes);
    reply.next().set(0);
    GuestField<std::uint32_t> link = line_->replies();
    while (link.get() != 0) link = DialogueReply(link.get()).next();
    link.set(reply.address());
  }

  // The embedded script list, read by the object world's parser under the
  // resource's bound; a line holds the last list given to it.
  void read_script_list() {
    GuestFrame cursor(4);
    wr32(cursor.address(), in_.position());
    std::uint32_t scripts = 0;
    {
      const ScopedResourceBound bound({in_.end(), name_});
      scripts = game_call<GameFn::object_desc_parse>(cursor.address());
    }
    in_.move_to(rd32(cursor.address()));
    std::uint32_t replaced = scripts;
    if (line_) {
      replaced = line_->scripts().get();
      line_->scripts().set(scripts);
    }
    if (replaced != 0) game_call<GameFn::script_records_free>(replaced);
  }

  DialogueScriptEntry entry_;
  bool copy_states_;
  DialogueStream in_;
  std::uint32_t name_;
  // The line that list tokens attach to; none before the first line and
  // after a line that was passed over.
  std::optional<DialogueLine> line_;
};

}  // namespace

void dialogue_load_script(std::uint32_t entry_address, std::int32_t copy_states) {
  const DialogueScriptEntry entry(entry_address);
  GuestFrame name(kDialogueNameBytes);
  format_guest_words_into(name.address(), kDialogueNameBytes, kDialogueNameFormat,
                          static_cast<std::int32_t>(static_cast<std::int8_t>(entry.first_key().get())),
                          static_cast<std::int32_t>(static_cast<std::int8_t>(entry.second_key().get())));
  const std::optional<LoadedResource> resource = load_world_resource(name.address());
  if (!resource) return;
  DialogueScriptLoad(entry, copy_states != 0, *resource, name.address()).run();
  game_call<GameFn::release_resource>(resource->block);
}
