/*
 * Builds the log of spoken text as blocks of marked entries that hold a formatted name and text.
 * At most one block is open, described by shared pointer, capacity and used-count words: begin
 * sets them up, entries extend the used part, and commit closes the block and hands it to the
 * history list. Because growth may move the block, its address is taken from the growing call.
 */
#include "game/scripts/dialogue_text_block.h"

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/scripts/dialogue_chunk.h"
#include "game/records/dialogue_state.h"
#include "game/shell/guest_format.h"
#include "game/shell/memory.h"
#include "game/shell/node_pool.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

// "name: text" into the open block and into a block of its own.
constexpr std::uint32_t kDialogueTextInBlockFormat = 0x4FDD8B;
constexpr std::uint32_t kDialogueTextAloneFormat = 0x4FDD7D;
// What a text entry needs beyond the name and the text: its two marks, the
// terminator and the two characters the formats add.
constexpr std::uint32_t kDialogueTextEntryExtraBytes = 5;
constexpr std::uint32_t kDialogueTextEntryMarkBytes = 2;
constexpr std::uint32_t kDialogueEndMarkBytes = 2;

void add_text_entry(std::uint32_t format, std::uint32_t speaker, std::uint32_t text) {
  GuestFrame name(kObjectNameBytes + 1);
  write_guest_text(name.address(),
                   speaker != 0 ? read_guest_text(speaker + kObjectName, kObjectNameBytes) : "");
  // "Bob" with "Hello" gives 3 + 5 + 5 = 13 bytes: two marks, the ten characters of "Bob: Hello"
  // and the terminator.
  const std::uint32_t length =
      guest_text_length(name.address()) + guest_text_length(text) + kDialogueTextEntryExtraBytes;
  const std::uint32_t entry = grow_open_dialogue_block(length) + kDialogueBlockUsed.get();
  wr8(entry, 0);
  wr8(entry + 1, kDialogueBlockMark);
  format_guest_words_into(entry + kDialogueTextEntryMarkBytes, length - kDialogueTextEntryMarkBytes,
                          format, name.address(), text);
  kDialogueBlockUsed.set(kDialogueBlockUsed.get() + length);
}

}  // namespace

std::uint32_t grow_open_dialogue_block(std::uint32_t bytes) {
  game_call<GameFn::grow_array>(kDialogueBlock.address(), kDialogueBlockCapacity.address(),
                                kDialogueBlockUsed.get() + bytes, 1, kNoAllocationKind);
  return kDialogueBlock.get();
}

void dialogue_text_begin() {
  // A commit leaves the old capacity behind, which the growth could take for room in a block no
  // longer held.
  kDialogueBlockCapacity.set(0);
  kDialogueBlockUsed.set(0);
  kDialogueBlock.set(0);
  grow_open_dialogue_block(kDialogueBlockHeaderBytes);
  kDialogueBlockUsed.set(kDialogueBlockHeaderBytes);
}

void dialogue_text_commit() {
  if (kDialogueBlock.get() == 0) return;
  const std::uint32_t block = grow_open_dialogue_block(kDialogueEndMarkBytes);
  const std::uint32_t used = kDialogueBlockUsed.get();
  wr8(block + used, kDialogueBlockMark);
  wr8(block + used + 1, kDialogueBlockMark);
  kDialogueBlockUsed.set(used + kDialogueEndMarkBytes);
  // With 17 bytes used, the marks go to offsets 17 and 18 and the stored length is 19, end mark
  // included.
  wr32(block, used + kDialogueEndMarkBytes);

  // Blocks are dropped until the last allowed place is empty, so the push below brings the history
  // to its limit at most.
  while (const std::uint32_t oldest =
             game_call<GameFn::list_nth>(rd32(kDialogueHistory), kDialogueHistoryBlocks - 1)) {
    const std::uint32_t dropped = rd32(oldest + kListNodeData);
    wr32(kDialogueHistory, game_call<GameFn::list_remove>(rd32(kDialogueHistory), dropped));
    game_call<GameFn::mem_free>(dropped, kNoSourceFile, kNoSourceLine);
  }
  wr32(kDialogueHistory, game_call<GameFn::list_push>(rd32(kDialogueHistory), block));
  // The history holds the block now; with the pointer at 0 a second commit returns at once.
  kDialogueBlock.set(0);
}

void dialogue_text_add(std::uint32_t speaker, std::uint32_t text) {
  if (kDialogueLogSwitch.get() == 0) return;
  if (kDialogueBlock.get() != 0) {
    add_text_entry(kDialogueTextInBlockFormat, speaker, text);
    return;
  }
  game_call<GameFn::dialogue_text_begin>();
  add_text_entry(kDialogueTextAloneFormat, speaker, text);
  game_call<GameFn::dialogue_text_commit>();
}

void dialogue_text_reset() {
  // Committing first puts an open block into the history, so that it is freed along with the
  // others.
  game_call<GameFn::dialogue_text_commit>();
  game_call<GameFn::list_destroy>(rd32(kDialogueHistory), guest_address_of(GameFn::mem_free));
  wr32(kDialogueHistory, 0);
  for (std::uint32_t i = 0; i < kVoiceNameCount; ++i)
    if (const std::uint32_t buffer = rd32(kVoiceNameTable + 4 * i); buffer != 0) wr8(buffer, 0);
}
