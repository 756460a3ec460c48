/*
 * Carries out one conversation command, chosen by its first character: a text box, a text list
 * window, a remark of the partner, a reference to a dialogue script, or else a line shown in a
 * modal window. One object holds the state of the command, and a remark changes the participant
 * and location key in it before handing a reference on. A remark whose conversation said nothing
 * falls back to further commands, which go through the same entry point again with a frame of
 * their own. A second entry point shows a text for one character through the same window helpers.
 */
#include "game/scripts/dialogue_runner.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/screen/frame_globals.h"
#include "game/scripts/dialogue_line_playback.h"
#include "game/scripts/dialogue_responses.h"
#include "game/records/dialogue_state.h"
#include "game/shell/memory.h"
#include "game/shell/out_of_memory.h"
#include "game/shell/own_debug_line.h"
#include "game/records/location_record.h"
#include "game/location_objects/object_actions.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::int32_t kRunnerCentreX = 320;
// The dialog loop's mode while a conversation window is up.
constexpr std::uint32_t kRunnerWindowMode = 1;
// Voice letters of a talking line, a plain line and a remark.
constexpr std::int32_t kTalkingLineVoice = 'l';
constexpr std::int32_t kPlainLineVoice = 't';
constexpr std::int32_t kRemarkVoice = 'h';
constexpr std::int32_t kTalkStartSequence = 30;
constexpr std::int32_t kTalkEndSequence = 32;
// Remarks: the variant without a digit, the one that looks up nothing,
// the highest participant handed on.
constexpr std::int32_t kRemarkDefaultVariant = 2;
constexpr std::int32_t kRemarkNoLookup = 3;
constexpr std::int32_t kRemarkLastParticipant = 15;
// The response fallback of a remark that said nothing.
constexpr std::int32_t kRemarkResponseVerb = 5;
constexpr std::int32_t kRemarkResponseTarget = 0x4000;
constexpr std::uint32_t kReferenceFields = 3;

// The frame of one command: the remark text, the three fields of an '@'
// reference and the byte that says whether a scripted conversation said
// something. Each nested command has its own.
class CommandFrame {
 public:
  CommandFrame() : frame_(kRemarkTextBytes + kReferenceFields * kReferenceFieldBytes + 4) {}
  std::uint32_t text() const { return frame_.address(); }
  std::uint32_t field(std::uint32_t index) const {
    return frame_.address() + kRemarkTextBytes + index * kReferenceFieldBytes;
  }
  std::uint32_t said() const { return field(kReferenceFields); }

 private:
  GuestFrame frame_;
};

void set_runner_pan(std::uint32_t speaker) {
  const std::int32_t x = speaker != 0 ? rds32(speaker + kObjectX) : kRunnerCentreX;
  game_call<GameFn::sound_set_volume>(0u,
                                      static_cast<std::uint32_t>(x * kDialoguePanPerPixel + kDialoguePanOffset));
}

// Opens the conversation window centred on the screen; 0 is never
// answered, a record that cannot be had ends the game.
std::uint32_t open_runner_window(GameFn caller, std::uint32_t text, std::int32_t speaker,
                                  std::uint32_t voice, std::int32_t talk_start, std::int32_t talk_end) {
  const std::uint32_t record = mem_alloc_2_or_fail(caller, kConversationWindowBytes);
  return game_call<GameFn::open_conversation_window>(record, rds32(kScreenPitch) / 2,
                                                     rds32(kScreenHeight) / 2, text, speaker, voice,
                                                     talk_start, talk_end);
}

void close_runner_window(std::uint32_t window) {
  if (window == 0) return;
  // Closing comes first; the address that it returns is the one released.
  game_call<GameFn::mem_release>(game_call<GameFn::close_conversation_window>(window, 0));
}

bool runner_object_placed(std::uint32_t object) { return object != 0 && dialogue_object_placed(object); }

// State of one command. run_remark replaces participant_ and location_key_ before run_reference
// reads them, while speaker_ stays the object resolved from the participant that the caller gave.
class CommandRun {
 public:
  CommandRun(std::int32_t location_key, std::uint32_t partner, std::int32_t participant,
             std::uint32_t speaker)
      : location_key_(location_key), partner_(partner), participant_(participant),
        speaker_(speaker) {}

  void run(std::uint32_t p, std::int32_t voice_code, std::int32_t voice_1, std::int32_t voice_2) {
    const std::uint8_t first = rd8(p);
    const std::uint32_t location = current_location();
    switch (first) {
      case '^':
        game_call<GameFn::draw_location_text_box>(rds32(location + kLocationNumber),
                                                  rds32(location + kLocationScene),
                                                  game_call<GameFn::atoi>(p + 1));
        wr32(location + kLocationConversationTexts,
             game_call<GameFn::list_append>(rd32(location + kLocationConversationTexts),
                                            game_call<GameFn::string_duplicate>(p)));
        return;
      case '~':
        game_call<GameFn::run_text_list_window>(rds32(location + kLocationNumber),
                                                game_call<GameFn::atoi>(p + 1));
        return;
      case '!':
        // For a bare "!" the second character is the closing NUL, which is no digit and so gives
        // the default variant 2.
        run_remark(rd8(p + 1));
        return;
      case '@':
        run_reference(p, false, 0);
        return;
      default:
        show_line(first == '|' ? p + 1 : p, first == '|', voice_code, voice_1, voice_2);
    }
  }

 private:
  void show_line(std::uint32_t text, bool talking, std::int32_t voice_code, std::int32_t voice_1,
                 std::int32_t voice_2) {
    set_runner_pan(speaker_);
    const std::uint32_t voice = game_call<GameFn::dialogue_voice_name>(
        talking ? kTalkingLineVoice : kPlainLineVoice, participant_, voice_code, voice_1, voice_2);
    const std::uint32_t window =
        open_runner_window(GameFn::dialogue_run, text, participant_, voice,
                            talking ? kTalkStartSequence : -1, talking ? kTalkEndSequence : -1);
    game_call<GameFn::run_modal_dialog>(window, kRunnerWindowMode);
    // A speaker that was not resolved still has its line shown, with the pan at the centre; just
    // this step is left out.
    if (speaker_ != 0) game_call<GameFn::dialogue_text_add>(speaker_, text);
    close_runner_window(window);
  }

  void run_remark(std::uint8_t second) {
    // Also ends a fallback response that is itself a remark, since run_remark_fallback passes
    // partner 0 with it.
    if (partner_ == 0) return;
    const auto entry = static_cast<std::int32_t>(game_call<GameFn::get_location_text_entry>());
    const std::int32_t variant =
        game_call<GameFn::isdigit>(second) != 0 ? second - '0' : kRemarkDefaultVariant;
    // Object ids above 15 share participant 15, so object 40 speaks as 15. The new number also
    // goes to a conversation started from this remark.
    participant_ = std::min(rds32(partner_ + kObjectId), kRemarkLastParticipant);
    debug_line_of_own_format("Remark entry %d variant %d participant %d\n", entry, variant,
                             participant_);
    const std::int32_t location_number = current_location_number();
    std::uint32_t text = 0;
    // Variant 3 or an entry of -1 leaves text at 0, which leads to the default reference below.
    if (variant != kRemarkNoLookup && entry != -1) {
      GuestFrame words(8);
      text = game_call<GameFn::parse_location_text_entry>(participant_, variant, words.address(),
                                                          words.address() + 4);
      if (text != 0) {
        // The first word is taken as the text's length, and the copy is cut so that the closing
        // NUL still fits in the frame.
        const std::uint32_t length = std::min(rd32(words.address()), kRemarkTextBytes - 1);
        for (std::uint32_t i = 0; i < length; ++i) wr8(frame_.text() + i, rd8(text + i));
        wr8(frame_.text() + length, 0);
      }
    }
    std::uint32_t reference = frame_.text();
    // Plain text is spoken by the partner and ends the remark. A text with '@' is parsed where it
    // lies in the frame; the fields have their own space behind it, so the parse does not
    // overwrite its source.
    if (text != 0 && rd8(frame_.text()) != '@') {
      const std::uint32_t voice = game_call<GameFn::dialogue_voice_name>(
          kRemarkVoice, participant_, location_number, variant, entry);
      game_call<GameFn::dialogue_say_text>(partner_, frame_.text(), voice);
      return;
    }
    if (text == 0) {
      if (!runner_object_placed(partner_)) return;
      reference = kRemarkDefaultReference;
    }
    // A remark's reference without a first key means the current location, whatever key the
    // command was given.
    location_key_ = location_number;
    run_reference(reference, true, second);
  }

  // The reference at `p` (its '@' first); a remark's reference goes on with
  // the fallbacks when the conversation said nothing.
  void run_reference(std::uint32_t p, bool remark, std::uint8_t second) {
    // "@5" gives the fields "5" and "-1", "@5,2" gives "5" and "2", and "@12,5,2" gives all three.
    // Each copy returns where it stopped, and a comma there means that another field follows.
    const std::uint32_t end_1 = copy_reference_field(p + 1, frame_.field(0), ",");
    std::uint32_t fields = 1;
    if (rd8(end_1) == ',') {
      const std::uint32_t end_2 = copy_reference_field(end_1 + 1, frame_.field(1), ", ");
      fields = 2;
      if (rd8(end_2) == ',') {
        copy_reference_field(end_2 + 1, frame_.field(2), " ");
        fields = 3;
      }
    } else {
      write_guest_text(frame_.field(1), "-1");
      fields = 2;
    }
    // With two fields the location key supplies the first key: under location key 7, "@5,2" starts
    // script 7, 5 at node 2, while "@12,5,2" starts script 12, 5 at node 2.
    std::int32_t first_key = location_key_;
    std::uint32_t node_text = frame_.field(1);
    std::int32_t second_key = 0;
    if (fields == 3) {
      first_key = static_cast<std::int32_t>(game_call<GameFn::atoi>(frame_.field(0)));
      second_key = static_cast<std::int32_t>(game_call<GameFn::atoi>(frame_.field(1)));
      node_text = frame_.field(2);
    } else {
      second_key = static_cast<std::int32_t>(game_call<GameFn::atoi>(frame_.field(0)));
    }
    const std::int32_t node = reference_node(node_text);

    // Set only while it is 0, so a nested command keeps the object of the outer one. The old value
    // comes back after the fallback, whose commands therefore still run under the same object.
    const std::uint32_t saved_starter = kOutermostObject.get();
    if (saved_starter == 0) kOutermostObject.set(speaker_);
    // Starts at 1, so the fallback runs only if the conversation has cleared it.
    wr8(frame_.said(), 1);
    game_call<GameFn::dialogue_start>(first_key, second_key, node, participant_, 1,
                                      frame_.said());
    if (remark && rd8(frame_.said()) == 0) run_remark_fallback(second);
    kOutermostObject.set(saved_starter);
  }

  // A node field "?N" draws a node from 0 to N (N below 0 counts as 0).
  static std::int32_t reference_node(std::uint32_t node_text) {
    if (rd8(node_text) != '?') return static_cast<std::int32_t>(game_call<GameFn::atoi>(node_text));
    // For "?3" a rand() of 41 gives 41 >> 2 = 10, and 10 % 4 = 2. The test for a negative N comes
    // before the division because N = -1 would divide by 0.
    const auto highest = static_cast<std::int32_t>(game_call<GameFn::atoi>(node_text + 1));
    const auto drawn = static_cast<std::int32_t>(game_call<GameFn::rand>()) >> 2;
    return highest < 0 ? 0 : drawn % (highest + 1);
  }

  void run_remark_fallback(std::uint8_t second) {
    // A placed partner settles the matter: the second default runs unless the command was "!0",
    // and the response table is not consulted either way.
    if (runner_object_placed(partner_)) {
      if (second != '0')
        game_call<GameFn::dialogue_run>(location_key_, partner_, rds32(partner_ + kObjectId),
                                        kRemarkSecondDefault, -1, -1, -1);
      return;
    }
    if (speaker_ == 0) return;
    const std::int32_t speaker_id = rds32(speaker_ + kObjectId);
    // The switch is 0 for the lookup and the response command, and is then set to 1 whatever it
    // held before.
    kDialogueLogSwitch.set(0);
    // The target 0x4000 has neither the no-response bit 0x8000 nor the class bit 0x80000, so the
    // lookup compares it unchanged.
    if (const std::uint32_t response = game_call<GameFn::dialogue_find_response>(
            kRemarkResponseVerb, speaker_id, kRemarkResponseTarget);
        response != 0)
      game_call<GameFn::dialogue_run>(location_key_, 0u, speaker_id, response, -1, -1, -1);
    kDialogueLogSwitch.set(1);
  }

  std::int32_t location_key_;
  std::uint32_t partner_;
  std::int32_t participant_;
  std::uint32_t speaker_;
  CommandFrame frame_;
};

}  // namespace

void dialogue_run(std::int32_t location_key, std::uint32_t partner, std::int32_t participant,
                  std::uint32_t command, std::int32_t voice_code, std::int32_t voice_1,
                  std::int32_t voice_2) {
  if (command == 0 || rd8(current_location() + kLocationRebuildPending) != 0) return;
  const std::uint32_t speaker = game_call<GameFn::object_resolve>(participant);
  std::uint32_t p = command;
  // One leading '1' asks for a log line and is not part of the command: "11" shows the text "1".
  if (rd8(p) == '1') {
    debug_line_of_own_format("Conversation command %s\n", command);
    ++p;
  }
  CommandRun(location_key, partner, participant, speaker).run(p, voice_code, voice_1, voice_2);
}

// Shows nothing unless bit 0x20 of the character's flags is set. Unlike show_line it makes no call
// to dialogue_text_add, and its window gets no talk sequences.
void dialogue_say_text(std::uint32_t character, std::uint32_t text, std::uint32_t voice) {
  if (character == 0 || text == 0 || (rd8(character + kObjectFlags) & 0x20) == 0) return;
  set_runner_pan(character);
  const std::uint32_t window =
      open_runner_window(GameFn::dialogue_say_text, text, rds32(character + kObjectId), voice, -1, -1);
  game_call<GameFn::run_modal_dialog>(window, kRunnerWindowMode);
  close_runner_window(window);
}
