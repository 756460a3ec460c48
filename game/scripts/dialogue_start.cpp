/*
 * Finds the script entry for a pair of keys, has it loaded and played node by node, and changes
 * the stored state of single lines. dialogue_start frames a run and hands it to
 * dialogue_run_script, which loads, plays and unloads. The nesting word decides who opens and
 * closes the shared text block and speaker state, so it is raised before the run and put back
 * before the closing steps. dialogue_set_line_state takes the same path with run 0, which makes a
 * script's nodes and states exist without playing a line.
 */
#include "game/scripts/dialogue_start.h"

#include "game/binding/game_function.h"
#include "game/records/dialogue_state.h"
#include "game/scripts/dialogue_tables.h"
#include "game/shell/memory.h"
#include "game/shell/message_end.h"
#include "game/shell/own_debug_line.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::int32_t kUnderscoreKey = 0x5F;
// The scene refreshed once at the end of an outermost conversation.
constexpr std::uint32_t kDialogueScene = 0x60FA10;
constexpr std::uint32_t kDialogueSceneMode = 2;
// Closing sequences from this number on are waited for.
constexpr std::int32_t kWaitedClosingSequence = 12;
constexpr std::uint32_t kClosingWaitMode = 4;
constexpr std::uint32_t kLineStateLocked = 4;
constexpr std::uint32_t kLineStateNodeExitCode = 0;

// Bits above the lowest byte do not count: 0x100 means no run, 0x101 means run.
bool runs(std::int32_t run) { return (static_cast<std::uint32_t>(run) & 0xFFu) != 0; }

// The entry of the keys; a new one at the end of the table when there is
// none. Its node `node` through the pointer rule.
DialogueScriptEntry find_script(std::int32_t first_key, std::int32_t second_key, std::int32_t node) {
  // The node lookup is called for its effect: for a pooled entry it renews the node array pointer
  // and, with an index in range, that node's state pointer.
  if (const std::int32_t index = dialogue_script_index(first_key, second_key); index >= 0) {
    const DialogueScriptEntry entry = dialogue_script_at(index);
    dialogue_entry_node(entry, node);
    return entry;
  }
  const std::uint32_t count = kDialogueScriptTable.count.get();
  game_call<GameFn::grow_array>(kDialogueScriptTable.block.address(),
                                kDialogueScriptTable.capacity.address(), count + 1,
                                DialogueScriptEntry::kBytes, kNoAllocationKind);
  const DialogueScriptEntry entry = dialogue_script_at(static_cast<std::int32_t>(count));
  entry.first_key().set(static_cast<std::uint8_t>(first_key));
  entry.second_key().set(static_cast<std::uint8_t>(second_key));
  // A node count of 0 is what makes dialogue_run_script load the script, whether or not it is to
  // be played.
  entry.node_count().set(0);
  entry.first_node().set(DialogueScriptEntry::kNotPooled);
  entry.nodes().set(0);
  kDialogueScriptTable.count.set(count + 1);
  return entry;
}

void reset_speaker() {
  kDialogueSpeakerSprite.set(0);
  kDialogueClosingSequence.set(-1);
  kDialogueTalkSequence.set(-1);
  kDialogueTalkSequenceEnd.set(-1);
}

// The speaker's sprite plays its closing sequence; one that lasts is waited
// for while the sprite animates.
void close_speaker_talk() {
  const std::uint32_t sprite = kDialogueSpeakerSprite.get();
  const std::int32_t sequence = kDialogueClosingSequence.get();
  if (sprite == 0 || sequence == -1) return;
  if (sequence >= kWaitedClosingSequence)
    play_dialogue_sprite_sequence(sprite, sequence, kClosingWaitMode);
  else
    game_call<GameFn::sprite_set_sequence>(sprite, sequence);
  reset_speaker();
}

// Commits what the outermost conversation recorded; a block that holds
// nothing is freed instead. False when nothing was recorded.
bool close_text_block() {
  const std::uint32_t block = kDialogueBlock.get();
  // A block no longer than its header has had no entry added. A block pointer of 0 takes the path
  // below, where the commit returns at once and the result is still true.
  if (block != 0 && kDialogueBlockUsed.get() == kDialogueBlockHeaderBytes) {
    game_call<GameFn::mem_free>(block, kNoSourceFile, kNoSourceLine);
    kDialogueBlock.set(0);
    return false;
  }
  game_call<GameFn::dialogue_text_commit>();
  return true;
}

}  // namespace

void play_dialogue_sprite_sequence(std::uint32_t sprite, std::int32_t sequence, std::uint32_t mode) {
  game_call<GameFn::sprite_set_sequence>(sprite, sequence);
  // A sprite without this flag is left after the start, since the loop below ends only when the
  // sprite reports another sequence.
  if ((game_call<GameFn::sprite_get_flags>(sprite) & kDialogueSpriteAnimates) == 0) return;
  while (static_cast<std::int32_t>(game_call<GameFn::sprite_get_sequence>(sprite)) == sequence) {
    game_call<GameFn::run_modal_dialog>(sprite, mode);
    game_call_named_entry<GameFn::N_hr_flush>();
  }
}

DialogueNode dialogue_entry_node(DialogueScriptEntry entry, std::int32_t index) {
  const DialogueNode node(dialogue_entry_nodes(entry) +
                          static_cast<std::uint32_t>(index) * DialogueNode::kBytes);
  // The address is computed for an index out of range too, so callers that read the node check the
  // range first.
  if (entry.first_node().get() != DialogueScriptEntry::kNotPooled && index >= 0 &&
      index < entry.node_count().get())
    dialogue_pooled_node_states(node);
  return node;
}

std::uint32_t dialogue_start(std::int32_t first_key, std::int32_t second_key, std::int32_t node,
                             std::int32_t participant, std::int32_t run, std::uint32_t said) {
  if (first_key == 0) first_key = kUnderscoreKey;
  const std::int32_t outer_nesting = kDialogueNesting.get();
  const bool outermost = runs(run) && outer_nesting == 0;
  if (outermost) {
    reset_speaker();
    game_call<GameFn::dialogue_text_begin>();
  }
  // An inner dialogue_start sees 1, so it neither resets the speaker nor replaces the text block
  // the outer one has open.
  kDialogueNesting.set(1);
  const DialogueScriptEntry entry = find_script(first_key, second_key, node);
  {
    GuestFrame played(4);
    wr32(played.address(), 1);
    game_call<GameFn::dialogue_run_script>(entry.address(), node, participant, run,
                                           played.address());
  }
  // Putting back the saved value, not 0, keeps the end of an inner conversation from marking the
  // outer one as over.
  kDialogueNesting.set(outer_nesting);
  wr8(said, 1);
  if (outermost) {
    if (!close_text_block()) wr8(said, 0);
    close_speaker_talk();
    game_call<GameFn::scene_update>(kDialogueScene, kDialogueSceneMode);
  }
  return find_script(first_key, second_key, node).address();
}

std::int32_t dialogue_run_script(std::uint32_t entry_address, std::int32_t node,
                                 std::int32_t participant, std::int32_t run, std::uint32_t played) {
  GuestFrame entry_word(4);
  // The node player receives this cell by address and can rewrite it, so the unload reads the
  // entry's address from here and not from the parameter.
  wr32(entry_word.address(), entry_address);
  const DialogueScriptEntry entry(entry_address);
  bool loaded = false;
  if (entry.node_count().get() <= 0) {
    game_call<GameFn::dialogue_load_script>(entry_address, 1);
    loaded = true;
  } else if (runs(run) && node >= 0 && node < entry.node_count().get() &&
             dialogue_entry_node(entry, node).lines().get() == 0) {
    // The node records exist from an earlier load, but this node has no lines, which is how an
    // unload leaves it.
    game_call<GameFn::dialogue_load_script>(entry_address, 0);
    loaded = true;
  }
  while (runs(run)) {
    node = static_cast<std::int32_t>(game_call<GameFn::dialogue_play_node>(
        entry_word.address(), node, participant, played));
    if (node < 0) run = 0;
  }
  // A nested run that finds the lines loaded leaves them alone; the run that loaded them frees
  // them at its own end.
  if (loaded) game_call<GameFn::dialogue_unload_script>(rd32(entry_word.address()));
  return 1;
}

void dialogue_set_line_state(std::int32_t first_key, std::int32_t second_key, std::int32_t node,
                             std::int32_t line, std::int32_t value) {
  std::uint32_t entry_address = 0;
  {
    GuestFrame said(4);
    // Run 0 plays nothing, yet a script not loaded before is loaded and unloaded, which leaves its
    // state bytes in the pool, where the change below outlasts this call.
    entry_address = game_call<GameFn::dialogue_start>(first_key, second_key, node, 0, 0,
                                                      said.address());
  }
  const DialogueScriptEntry entry(entry_address);
  if (node < 0) {
    debug_line_of_own_format("dialogue %d,%d: no node %d\n", first_key, second_key, node);
    return;
  }
  if (node >= entry.node_count().get())
    fail_with_message(GameFn::dialogue_set_line_state, "Dialogue node out of range",
                      "%s: node %d\n", static_cast<std::uint32_t>(node), kLineStateNodeExitCode);
  const DialogueNode at = dialogue_entry_node(entry, node);
  if (line < 0 || line >= at.state_count().get()) {
    debug_line_of_own_format("dialogue %d,%d node %d: no line %d\n", first_key, second_key, node, line);
    return;
  }
  const std::uint32_t state = at.states().get() + static_cast<std::uint32_t>(line);
  // The low byte is stored, so 258 becomes 2 and 260 becomes 4, which locks the line against later
  // calls.
  if (rd8(state) != kLineStateLocked) wr8(state, static_cast<std::uint8_t>(value));
}
