/*
 * Plays one step of a conversation. The node's lines are scanned once: those open to the
 * participant, with a state byte that says available and a partner that does not rule them out, go
 * into a fixed table of candidates. With none the result is -1. Otherwise the speaker may first be
 * turned towards a partner, the player is asked when there are several candidates, and the chosen
 * line goes to the line playback, whose result is returned. The scan also makes waiting lines
 * available, a change that stays in the node's state bytes.
 */
#include "game/scripts/dialogue_play_node.h"

#include "game/binding/game_function.h"
#include "game/scripts/dialogue_line_playback.h"
#include "game/scripts/dialogue_records.h"
#include "game/scripts/dialogue_start.h"
#include "game/records/dialogue_state.h"
#include "game/scripts/dialogue_voice_field.h"
#include "game/shell/assertion_end.h"
#include "game/shell/memory.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr AssertionFailure kNodeOutOfRange{0x4FD97C, 0x4FD968, 0x4FD997, 0x4FD980, 119, 0x4FD9BB};
constexpr std::uint32_t kPlayNodeAssertionExitCode = 0;
// The candidate arrays of the choice hold this many lines.
constexpr std::uint32_t kMaxCandidates = 100;
constexpr std::uint32_t kChoiceListBytes = 164;
// The bit of a participant of 16 and above (or none).
constexpr std::uint32_t kOtherParticipantBit = 0x10000;
constexpr std::int32_t kNamedParticipants = 16;
// Locations where nobody's presence is asked for.
constexpr std::int32_t kDialogueNoLocation = 0;
constexpr std::int32_t kEveryoneLocation = 95;
constexpr std::uint8_t kLineWaiting = 1;
constexpr std::uint8_t kLineAvailable = 2;
constexpr std::uint32_t kPartnerPresentFlag = 0x20;
// Partner codes: '0' to '@' name objects 0 to 16 that may be absent; 16 is
// the location's own object; ' ' to '/' stand for 0 to 15.
constexpr std::int32_t kNoPartner = -1;
constexpr std::int32_t kLocationPartnerCode = 16;
constexpr std::int32_t kPartnerHigher = 15;
// A partner below the speaker's feet by more than this does not turn it.
constexpr std::int32_t kPartnerBelowMargin = 3;

// Two parallel arrays in one 800-byte guest frame: line addresses in the first 400 bytes, text
// addresses in the next 400. The choice list is given the text array and answers with an index,
// which is then used on the line array, so both must be filled together.
struct Candidates {
  GuestFrame frame{2 * 4 * kMaxCandidates};
  std::uint32_t count = 0;

  std::uint32_t lines() const { return frame.address(); }
  std::uint32_t texts() const { return frame.address() + 4 * kMaxCandidates; }
  DialogueLine line(std::uint32_t i) const { return DialogueLine(rd32(lines() + 4 * i)); }
  void add(DialogueLine line) {
    // Lines beyond the hundredth are dropped, as a write there would run past the arrays.
    if (count == kMaxCandidates) return;
    cut_voice_field(line.text().get());
    wr32(lines() + 4 * count, line.address());
    wr32(texts() + 4 * count, line.text().get());
    ++count;
  }
};

std::uint32_t location_word(std::uint32_t offset) { return rd32(current_location() + offset); }

struct Partner {
  std::uint32_t object = 0;
  bool skips_line = false;
};

// The first reading of a line's partner code: who answers, and whether an
// absent partner rules the line out.
Partner line_partner(DialogueScriptEntry entry, std::int32_t code) {
  if (code == kNoPartner) return {};
  const std::int32_t c =
      code == kLocationPartnerCode ? static_cast<std::int32_t>(location_word(kLocationActor)) : code;
  // In a script named by a character, an absent partner is waived here and the line stays: '5'
  // (53) names object 5, and if that is not placed the line goes on without a partner.
  if (c >= '0' && c <= '@') {
    const std::uint32_t object = game_call<GameFn::object_resolve>(c - '0');
    if (!dialogue_object_placed(object) && dialogue_key_names_character(entry)) return {};
    return {object, false};
  }
  const std::int32_t v = c >= ' ' && c <= '/' ? c - ' ' : c;
  const std::uint32_t object = game_call<GameFn::object_resolve>(v);
  // Only a plain code can rule the line out. With object 5 absent in a character's script, code 5
  // skips the line, while '%' (37) also gives v = 5 but fails code <= 15, so the caller's flag
  // test decides.
  const bool skips = v < kNamedParticipants && code <= kPartnerHigher &&
                     !dialogue_object_placed(object) && dialogue_key_names_character(entry);
  return {object, skips};
}

// The participant turns its sprite towards the partner before it speaks.
void turn_to_partner(DialogueScriptEntry entry, std::uint32_t participant_object,
                     std::uint32_t partner) {
  if (!dialogue_key_names_character(entry)) {
    kDialogueClosingSequence.set(0);
    kDialogueTalkSequence.set(2);
    kDialogueTalkSequenceEnd.set(1);
    return;
  }
  if (partner == 0 || static_cast<std::int32_t>(static_cast<std::int8_t>(rd8(partner + kObjectScene))) !=
                          static_cast<std::int32_t>(location_word(kLocationScene)))
    return;
  const std::uint32_t sprite = rd32(participant_object + kObjectSprite);
  // Stored before the flag test, so a sprite that does not animate is recorded too, and the caller
  // tries no further turn while the value stays non-zero.
  kDialogueSpeakerSprite.set(sprite);
  if (sprite == 0 || (game_call<GameFn::sprite_get_flags>(sprite) & kDialogueSpriteAnimates) == 0)
    return;
  // Without a position record there is nothing to turn from.
  const std::uint32_t place = game_call<GameFn::sprite_get_linked_record>(sprite);
  if (place == 0) return;
  // With the speaker at y 100, a partner at 103 still turns it (100 > 100 fails), one at 104 does
  // not.
  if (rds32(partner + kObjectY) - kPartnerBelowMargin > rds32(place + kObjectY)) {
    kDialogueClosingSequence.set(77);
    kDialogueTalkSequence.set(30);
    kDialogueTalkSequenceEnd.set(32);
    return;
  }
  const bool partner_left = rds32(place + kObjectX) >= rds32(partner + kObjectX);
  kDialogueClosingSequence.set(partner_left ? 27 : 33);
  kDialogueTalkSequence.set(partner_left ? 47 : 37);
  kDialogueTalkSequenceEnd.set(partner_left ? 46 : 36);
  play_dialogue_sprite_sequence(sprite, partner_left ? 42 : 41, kDialoguePassMode);
}

// The candidate the player picks in the choice list; the first when the
// list cannot be had or answers no shown line.
std::uint32_t choose(const Candidates& candidates) {
  // The caller has already left on an empty table, so index 0 is valid here and for the fallbacks
  // below.
  if (candidates.count == 1) return 0;
  const std::uint32_t list =
      game_call<GameFn::mem_alloc_2>(kChoiceListBytes, kNoSourceFile, kNoSourceLine);
  if (list == 0) return 0;
  game_call<GameFn::open_choice_list>(list, kDialogueWindowX, kDialogueWindowY, candidates.texts(),
                                      candidates.count);
  // The low 16 bits count as a signed number: 0xFFFF becomes -1 and falls back to candidate 0.
  const auto answer = static_cast<std::int16_t>(
      game_call<GameFn::run_modal_dialog>(list, kDialogueWindowMode));
  game_call<GameFn::mem_release>(game_call<GameFn::close_choice_list>(list));
  return answer >= 0 && static_cast<std::uint32_t>(answer) < candidates.count
             ? static_cast<std::uint32_t>(answer)
             : 0;
}

}  // namespace

std::int32_t dialogue_play_node(std::uint32_t entry_word, std::int32_t node,
                                std::int32_t participant, std::uint32_t in_out) {
  if (rd8(current_location() + kLocationRebuildPending) != 0) return -1;
  const DialogueScriptEntry entry(rd32(entry_word));
  if (node < 0 || node >= entry.node_count().get())
    fail_assertion(GameFn::dialogue_play_node, kPlayNodeAssertionExitCode, kNodeOutOfRange);
  // Participant 3 gives the bit 8; participant 16 and -1 both give 0x10000.
  const std::uint32_t participant_bit =
      participant < kNamedParticipants && participant != -1
          ? 1u << (static_cast<std::uint32_t>(participant) & 31u)
          : kOtherParticipantBit;
  const DialogueNode at = dialogue_entry_node(entry, node);

  std::uint32_t participant_object = 0;
  bool present = true;
  if (participant >= 0) {
    participant_object = game_call<GameFn::object_resolve>(participant);
    present = dialogue_object_placed(participant_object);
  }
  const auto location = static_cast<std::int32_t>(location_word(kLocationNumber));
  const bool presence_counts = location != kDialogueNoLocation && location != kEveryoneLocation;

  Candidates candidates;
  std::uint32_t last_partner = 0;
  for (std::uint32_t address = at.lines().get(); address != 0;
       address = DialogueLine(address).next().get()) {
    const DialogueLine line(address);
    const std::uint8_t first = rd8(line.text().get());
    // An all-ones mask alone is not enough: a line with ordinary text passes the participant bit
    // but can still be dropped for absence. Empty text or a leading space bypasses both tests.
    const bool open_to_all = line.participants().get() == 0xFFFFFFFFu && (first == 0 || first == ' ');
    if (!open_to_all && ((line.participants().get() & participant_bit) == 0 ||
                         (presence_counts && participant <= kNamedParticipants && !present)))
      continue;
    // A line numbered outside the node's state bytes (damaged saved data)
    // has no state: it is never available, but its partner still counts.
    const std::int32_t number = line.number().get();
    const bool has_state = number >= 0 && number < at.state_count().get();
    const std::uint32_t state = at.states().get() + static_cast<std::uint32_t>(number);
    // Written before the partner tests, so a line that is skipped this time is already available
    // at a later visit.
    if (has_state && rd8(state) == kLineWaiting && rds32(in_out) != 0) wr8(state, kLineAvailable);
    const Partner partner = line_partner(entry, line.partner().get());
    // Overwritten by each line that gets this far, also with 0. The turn comes before the choice,
    // when the chosen line is not yet known, so it uses the partner of the last line scanned.
    last_partner = partner.object;
    if (partner.skips_line) continue;
    if (has_state && rd8(state) == kLineAvailable &&
        (partner.object == 0 || (rd8(partner.object + kObjectFlags) & kPartnerPresentFlag) != 0))
      candidates.add(line);
  }
  if (candidates.count == 0) return -1;

  if (participant_object != 0 && kDialogueSpeakerSprite.get() == 0 &&
      (candidates.count > 1 || rd8(candidates.line(0).text().get()) != 0))
    turn_to_partner(entry, participant_object, last_partner);

  const DialogueLine chosen = candidates.line(choose(candidates));
  // Passes the address of the word and not the entry read from it above, because nested
  // conversations may move the script table and re-point that word.
  return play_dialogue_line({entry_word, node, participant, participant_object, in_out}, chosen);
}
