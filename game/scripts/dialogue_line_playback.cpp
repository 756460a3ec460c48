/*
 * Plays one dialogue line to its end: the speaker's turn or voice, the text in a conversation
 * window, the history entry, a reply, then state changes and scripts. LinePlayback::run takes
 * these steps in order and returns the line's next node. Talk sequences and the speaker's sprite
 * travel between steps in global dialogue fields. The history entry is written before the reply is
 * chosen and patched afterwards. Effects may start another conversation and move the script table,
 * so the caller's entry word is pointed anew after them.
 */
#include "game/scripts/dialogue_line_playback.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/records/ui_control.h"
#include "game/scripts/dialogue_start.h"
#include "game/records/dialogue_state.h"
#include "game/scripts/dialogue_tables.h"
#include "game/scripts/dialogue_text_block.h"
#include "game/scripts/dialogue_voice_field.h"
#include "game/records/script_context.h"
#include "game/shell/guest_texts.h"
#include "game/shell/memory.h"
#include "game/records/location_record.h"
#include "game/location_objects/object_actions.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Debug lines of the game's data: a voice code 253 without its field, and a
// reply without a partner (with the line's number); the format reading a
// voice field's group.
constexpr std::uint32_t kNoVoiceFieldLine = 0x4FD9EE;
constexpr std::uint32_t kNoPartnerLine = 0x4FDA35;
constexpr std::uint32_t kVoiceFieldGroupFormat = 0x4FD9E6;
constexpr std::uint32_t kVoiceGroupCharacters = 3;

constexpr std::int32_t kRightTurnCode = 251;
constexpr std::int32_t kLeftTurnCode = 252;
constexpr std::int32_t kVoiceFieldCode = 253;
constexpr std::uint32_t kReplyBufferBytes = 512;
// A first reply longer than this whose character at kVoiceFieldClose is
// kReplyJoinMark goes on in the second reply.
constexpr std::uint32_t kReplyJoinLength = 252;
constexpr std::uint8_t kReplyJoinMark = '>';
// The value each state-change list gives its lines, in list order.
constexpr std::array<std::int32_t, DialogueLine::kStateChangeLists> kStateChangeValues{3, 1, 2, 4};

// All three values at -1 stand for a line without a voice.
struct Voice {
  std::int32_t code = -1, value_1 = -1, value_2 = -1;
};

// The sequences a sprite takes while its text is shown and when it ends; -1 for both where a
// partner gets none.
struct Talk {
  std::int32_t start, end;
};

// A turn of the speaker before a line that carries no voice.
struct SpeakerTurn {
  std::int32_t sequence, closing;
  Talk talk;
};
constexpr SpeakerTurn kRightTurn{41, 33, {37, 36}};
constexpr SpeakerTurn kLeftTurn{42, 27, {47, 46}};

// The record keeps value_1 at +0, the code at +4 and value_2 as a signed 16-bit number at +8, so
// the reads do not follow the field order.
Voice voice_of(std::uint32_t voice) {
  return {rds32(voice + 4), rds32(voice), static_cast<std::int32_t>(rds16(voice + 8))};
}

// Leaves the new talk pair in the global fields, where run() picks it up for this line's window.
// The participant's sprite becomes the speaker's only if none is set yet.
void turn_speaker(std::uint32_t participant_object, const SpeakerTurn& turn) {
  kDialogueTalkSequence.set(turn.talk.start);
  kDialogueTalkSequenceEnd.set(turn.talk.end);
  kDialogueClosingSequence.set(turn.closing);
  if (kDialogueSpeakerSprite.get() == 0 && participant_object != 0)
    kDialogueSpeakerSprite.set(rd32(participant_object + kObjectSprite));
  if (const std::uint32_t sprite = kDialogueSpeakerSprite.get(); sprite != 0)
    play_dialogue_sprite_sequence(sprite, turn.sequence, kDialoguePassMode);
}

// The participant's group of the voice field behind `text`: voice code 254
// and the two values its three characters give.
Voice voice_from_field(std::uint32_t text, std::int32_t participant) {
  Voice voice;
  if (rd8(text + kVoiceFieldClose) != kVoiceFieldMark || rd8(text + kVoiceFieldClose + 1) != 0) {
    game_call<GameFn::debug_printf>(kNoVoiceFieldLine);
    return voice;
  }
  const std::uint8_t first_group_digit = rd8(text + kVoiceFieldClose - 4);
  if (first_group_digit < '0' || first_group_digit > '9') return voice;
  // Groups of a digit and three characters are searched backwards from the closing mark. With C
  // for kVoiceFieldClose and participant 2: if C-4 holds '1', q drops to C-4, and a '2' at C-8
  // selects the characters C-7 to C-5.
  std::uint32_t q = kVoiceFieldClose;
  while (static_cast<std::int32_t>(rd8(text + q - 4)) != participant + '0') {
    q -= 4;
    // q is unsigned, so the test for q < 4 must come before the read and ends the search before q
    // - 4 could wrap.
    if (q < 4 || rd8(text + q - 1) == kVoiceFieldMark) return voice;
  }
  // Matters only when the first group tried matches, since the loop has made this test for the
  // later ones.
  if (rd8(text + q - 1) == kVoiceFieldMark) return voice;
  GuestFrame scan(16);
  const std::uint32_t group = scan.address();
  const std::uint32_t values = scan.address() + 8;
  // More text follows the group directly; the bounded copy ends the scan after its three
  // characters.
  copy_guest_text_bounded(group, text + q - kVoiceGroupCharacters, kVoiceGroupCharacters + 1);
  // sscanf leaves a value it cannot read untouched, so both start at -1.
  wr32(values, static_cast<std::uint32_t>(-1));
  wr32(values + 4, static_cast<std::uint32_t>(-1));
  game_call<GameFn::sscanf>(group, kVoiceFieldGroupFormat, values, values + 4);
  voice.code = kVoiceFieldGroupCode;
  voice.value_2 = rds32(values);
  voice.value_1 = rds32(values + 4);
  return voice;
}

// Codes 251 and 252 act as commands and give an empty voice, while 253 takes the voice from the
// text itself. Any other code comes from the line's own voice record.
Voice line_voice(const DialoguePlay& play, DialogueLine line) {
  switch (line.voice_code().get()) {
    case kRightTurnCode:
      turn_speaker(play.participant_object, kRightTurn);
      return {};
    case kLeftTurnCode:
      turn_speaker(play.participant_object, kLeftTurn);
      return {};
    case kVoiceFieldCode:
      return voice_from_field(line.text().get(), play.participant);
    default:
      return voice_of(line.voice());
  }
}

// A pass of the dialog loop, then the conversation window for `text` said
// by `speaker` in `voice`, run until it is done. Without a record for the
// window, the window and its wait are left out.
void show_text(std::uint32_t speaker_object, std::uint32_t text, std::int32_t speaker,
               const Voice& voice, Talk talk) {
  if (speaker_object != 0)
    game_call<GameFn::sound_set_volume>(
        0u, static_cast<std::uint32_t>(rds32(speaker_object + kObjectX) * kDialoguePanPerPixel + kDialoguePanOffset));
  game_call<GameFn::run_modal_dialog>(kScreenRoot, kDialoguePassMode);
  const std::uint32_t window =
      game_call<GameFn::mem_alloc_2>(kConversationWindowBytes, kNoSourceFile, kNoSourceLine);
  if (window == 0) return;
  // value_2 goes before value_1 here, the reverse of their order in Voice.
  const std::uint32_t name =
      game_call<GameFn::dialogue_voice_name>(0, speaker, voice.code, voice.value_2, voice.value_1);
  game_call<GameFn::open_conversation_window>(window, kDialogueWindowX, kDialogueWindowY, text,
                                              speaker, name, talk.start, talk.end);
  game_call<GameFn::run_modal_dialog>(window, kDialogueWindowMode);
  // The address to release is what the closing call returns, so the window must be closed first
  // and not used afterwards.
  game_call<GameFn::mem_release>(game_call<GameFn::close_conversation_window>(window));
}

// The talk sequences of a partner's sprite while it answers.
Talk partner_talk(std::uint32_t partner) {
  const std::uint32_t sprite = rd32(partner + kObjectSprite);
  if (sprite == 0 || rds32(partner + kObjectSpriteState) != 1) return {-1, -1};
  const std::uint32_t flags = game_call<GameFn::sprite_get_state_flags>(sprite);
  // Flags are tested in order and the first match wins: 0x06 gives {2, 3}, not {2, 1}.
  if ((flags & 0x02) != 0) return {2, 3};
  if ((flags & 0x04) != 0) return {2, 1};
  if ((flags & 0x10) == 0) return {2, 0};
  const auto sequence = static_cast<std::int32_t>(game_call<GameFn::sprite_get_sequence>(sprite));
  // With flag 0x10, sequence 8 or 13 lets the partner talk, 9 to 12 do not.
  if (!((sequence >= 4 && sequence <= 8) || sequence > 12)) return {-1, -1};
  if (const std::uint32_t speaker = kDialogueSpeakerSprite.get(); speaker != 0) {
    const std::uint32_t place = game_call<GameFn::sprite_get_linked_record>(speaker);
    if (place != 0 && rd32(place) == rd32(partner + kObjectId)) return {-1, -1};
  }
  return {30, 32};
}

// The frame holds the reply text in its first 512 bytes and the script context behind it. The
// DialoguePlay is kept by reference and must outlive the playback.
class LinePlayback {
 public:
  LinePlayback(const DialoguePlay& play, DialogueLine line)
      : play_(play), line_(line), frame_(kReplyBufferBytes + kScriptContextBytes) {}

  std::int32_t run() {
    const std::uint32_t text = line_.text().get();
    // Must run before the talk sequences are read below, as a turn code changes them.
    const Voice voice = line_voice(play_, line_);
    const bool shown = rd8(text) != 0;
    if (shown)
      show_text(play_.participant_object, text, play_.participant, voice,
                {kDialogueTalkSequence.get(), kDialogueTalkSequenceEnd.get()});
    record_line(shown);
    if (line_.replies().get() != 0) play_reply();
    run_effects();
    // The line's record is read once more after the effects, so it has to survive them.
    return line_.next_node().get();
  }

 private:
  // Read through the caller's word each time, because repoint() may have changed it.
  DialogueScriptEntry entry() const { return DialogueScriptEntry(rd32(play_.entry_word)); }

  void record_line(bool shown) {
    if (kDialogueBlock.get() == 0) return;
    const std::uint32_t used = kDialogueBlockUsed.get();
    // Growing may move the block, so its address is taken from this call and the entry's place is
    // kept as an offset.
    const std::uint32_t block = grow_open_dialogue_block(kDialogueLineEntryBytes);
    const std::uint32_t first_reply = line_.replies().get();
    const bool reply_said = first_reply != 0 && rd8(DialogueReply(first_reply).text().get()) != 0;
    // A reply with text gets the line recorded even with the log switch off or the line's own text
    // empty.
    if (!((kDialogueLogSwitch.get() != 0 && shown) || reply_said)) return;
    const std::uint32_t at = block + used;
    wr8(at, entry().first_key().get());
    wr8(at + 1, entry().second_key().get());
    wr8(at + 2, static_cast<std::uint8_t>(play_.node));
    wr8(at + 3, static_cast<std::uint8_t>(line_.number().get()));
    wr8(at + 4, play_.participant < 16 ? static_cast<std::uint8_t>(play_.participant) : 0xFF);
    wr8(at + 5, 0);
    kDialogueBlockUsed.set(used + kDialogueLineEntryBytes);
    entry_offset_ = used;
  }

  void play_reply() {
    const std::uint32_t buffer = frame_.address();
    std::uint32_t replies = 0;
    for (std::uint32_t r = line_.replies().get(); r != 0; r = DialogueReply(r).next().get()) ++replies;
    DialogueReply reply(line_.replies().get());
    // A single reply gives 0 and a joined pair gives 1; a random pick below replaces the value.
    std::uint32_t reply_byte = replies - 1;
    copy_guest_text_bounded(buffer, reply.text().get(), kReplyBufferBytes);
    const std::uint32_t length = guest_text_length(buffer);
    if (length > kReplyJoinLength && rd8(buffer + kVoiceFieldClose) == kReplyJoinMark) {
      // The second text overwrites the first one's last character: with length 253 it starts at
      // offset 252 and has 260 bytes of room.
      if (const std::uint32_t second = reply.next().get(); second != 0)
        copy_guest_text_bounded(buffer + length - 1, DialogueReply(second).text().get(),
                                kReplyBufferBytes - (length - 1));
    } else if (replies > 1) {
      // A random value of 50 becomes 6 after the shift, and with four replies 6 % 4 picks index 2,
      // the third.
      const std::uint32_t pick = (game_call<GameFn::rand>() >> 3) % replies;
      for (std::uint32_t i = 0; i < pick; ++i) reply = DialogueReply(reply.next().get());
      copy_guest_text_bounded(buffer, reply.text().get(), kReplyBufferBytes);
      reply_byte = pick;
    }
    if (rd8(buffer) == 0) return;
    // An offset of -1 means no entry was written, so there is no reply byte to patch.
    if (kDialogueLogSwitch.get() != 0 && entry_offset_ >= 0)
      wr8(kDialogueBlock.get() + static_cast<std::uint32_t>(entry_offset_) + 5,
          static_cast<std::uint8_t>(reply_byte));

    const std::int32_t code = line_.partner().get();
    const std::int32_t partner_number = dialogue_reply_partner(code);
    if (partner_number == -1) {
      game_call<GameFn::debug_printf>(kNoPartnerLine, line_.number().get());
      return;
    }
    std::uint32_t partner = game_call<GameFn::object_resolve>(partner_number);
    // Partner codes 49 to 64 require a placed object, but only in scripts whose first key is 1 to
    // 15; elsewhere an unplaced partner still answers.
    if (code >= 49 && code <= 64 && !dialogue_object_placed(partner) &&
        dialogue_key_names_character(entry()))
      partner = 0;
    if (partner == 0) return;
    show_text(partner, buffer, partner_number, voice_of(reply.voice()), partner_talk(partner));
  }

  // The entry at `index` of the table, and the node being played, after a
  // call that may have started another conversation.
  void repoint(std::int32_t index) {
    if (index < 0) return;
    const DialogueScriptEntry moved = dialogue_script_at(index);
    wr32(play_.entry_word, moved.address());
    dialogue_entry_node(moved, play_.node);
  }

  void run_effects() {
    // Keys and index are copied before any call, because they stay usable when the table moves and
    // the entry's address does not. The cast turns a key of 0xFF into -1.
    const std::int32_t first_key = static_cast<std::int8_t>(entry().first_key().get());
    const std::int32_t second_key = static_cast<std::int8_t>(entry().second_key().get());
    const std::int32_t index = dialogue_script_index(first_key, second_key);
    for (int list = 0; list < DialogueLine::kStateChangeLists; ++list) {
      for (std::uint32_t change = line_.state_changes(list).get(); change != 0;) {
        const DialogueStateChange item(change);
        const std::int32_t node = item.node().get();
        const std::int32_t line = item.line().get();
        // The link is followed before the state is set, so nothing is read from this item after
        // the call.
        change = item.next().get();
        game_call<GameFn::dialogue_set_line_state>(first_key, second_key, node, line,
                                                   kStateChangeValues[static_cast<std::size_t>(list)]);
        repoint(index);
      }
    }
    if (const std::uint32_t scripts = line_.scripts().get(); scripts != 0) {
      const std::uint32_t context = frame_.address() + kReplyBufferBytes;
      wr32(context + kContextAction, 0);
      const std::uint32_t acting = kOutermostObject.get();
      // The outermost object, when there is one, takes precedence over the participant as the
      // scripts' object.
      wr32(context + kContextObject, acting != 0 ? acting : play_.participant_object);
      wr32(context + kContextOther, static_cast<std::uint32_t>(kNoObject));
      wr32(context + kContextActing, static_cast<std::uint32_t>(play_.participant));
      wr32(context + kContextFirstArgument, static_cast<std::uint32_t>(-1));
      wr32(context + kContextSecondArgument, static_cast<std::uint32_t>(-1));
      game_call<GameFn::object_run_scripts>(context, scripts);
      repoint(index);
    }
    game_call<GameFn::run_modal_dialog>(kScreenRoot, kDialoguePassMode);
    game_call_named_entry<GameFn::N_hr_flush>();
    // Cleared on every playback, even for a line without state changes or scripts.
    wr32(play_.in_out, 0);
  }

  const DialoguePlay& play_;
  DialogueLine line_;
  GuestFrame frame_;
  std::int32_t entry_offset_ = -1;
};

}  // namespace

// Searches the current location's placed list, so a character that object_inactivate moved to the
// waiting list does not count.
bool dialogue_object_placed(std::uint32_t object) {
  return game_call<GameFn::list_find>(rd32(current_location() + location_list(LocationList::placed)),
                                      object) != 0;
}

// The key is compared unsigned: 0, 16 and 0xFF all fail.
bool dialogue_key_names_character(DialogueScriptEntry entry) {
  const std::uint8_t key = entry.first_key().get();
  return key >= 1 && key <= 15;
}

// On return the caller's entry word may name a different address than before, so an entry fetched
// earlier must be read again.
std::int32_t play_dialogue_line(const DialoguePlay& play, DialogueLine line) {
  return LinePlayback(play, line).run();
}
