/*
 * Keeps the parts of dialogue scripts that outlast a run in two growing pools and frees the rest.
 * At the first unload a script's nodes and state bytes are copied to the pools, and from then on
 * an index in the entry and an offset in the node stand for their places. The pointers beside them
 * are mere caches, since a pool can move when it grows; dialogue_entry_nodes and
 * dialogue_pooled_node_states renew them before use. dialogue_release_own_script is the other way
 * out, for a script that has not been pooled.
 */
#include "game/scripts/dialogue_tables.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/shell/memory.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Grows `table` to hold `needed` elements of `element_bytes`; it may move.
void grow_dialogue_table(const DialogueTable& table, std::uint32_t needed,
                         std::uint32_t element_bytes) {
  game_call<GameFn::grow_array>(table.block.address(), table.capacity.address(), needed,
                                element_bytes, kNoAllocationKind);
}

// Copies `bytes` from the own block at `source` (0: none, nothing to copy) to
// the end of the used part of `table`, which must have room, releases the
// block and counts the bytes as used.
void move_into_table(const DialogueTable& table, std::uint32_t destination, std::uint32_t source,
                     std::uint32_t bytes, std::uint32_t elements) {
  if (source != 0) {
    game_call<GameFn::memcpy>(destination, source, bytes);
    game_call<GameFn::mem_release>(source);
  }
  // The count is in the table's own units: three nodes of 12 bytes copy 36 bytes and add 3, while
  // state bytes add their own number. It rises even when source is 0 and nothing was copied.
  table.count.set(table.count.get() + elements);
}

// The first unload: the entry's node array joins the node pool and each
// node's state bytes the state pool; the entry and its nodes keep the index
// and the offsets.
void pool_script(DialogueScriptEntry entry) {
  const std::uint32_t node_count =
      static_cast<std::uint32_t>(std::max<std::int16_t>(entry.node_count().get(), 0));
  const std::uint32_t first = kDialogueNodePool.count.get();
  // With 40 nodes pooled, a script of three gets index 40, its array starts 480 bytes into the
  // block, and the count becomes 43.
  entry.first_node().set(static_cast<std::int16_t>(first));
  grow_dialogue_table(kDialogueNodePool, first + node_count, DialogueNode::kBytes);
  // The block's address is read after the growth, which may have moved it.
  const std::uint32_t pooled = kDialogueNodePool.block.get() + first * DialogueNode::kBytes;
  move_into_table(kDialogueNodePool, pooled, entry.nodes().get(), node_count * DialogueNode::kBytes,
                  node_count);
  entry.nodes().set(pooled);

  for (std::uint32_t i = 0; i < node_count; ++i) {
    // The copied node still carries its old state and line pointers, so its own state block can be
    // moved from here and its lines freed later.
    const DialogueNode node(pooled + i * DialogueNode::kBytes);
    const std::uint32_t offset = kDialogueStatePool.count.get();
    node.state_offset().set(static_cast<std::int16_t>(offset));
    if (const std::int16_t states = node.state_count().get(); states > 0) {
      const auto bytes = static_cast<std::uint32_t>(states);
      grow_dialogue_table(kDialogueStatePool, offset + bytes, 1);
      move_into_table(kDialogueStatePool, kDialogueStatePool.block.get() + offset,
                      node.states().get(), bytes, bytes);
    }
    // The own block is gone and the pool may move with the next node's growth, so the pointer
    // stays 0 until dialogue_pooled_node_states sets it.
    node.states().set(0);
  }
}

void release_if_set(std::uint32_t block) {
  if (block != 0) game_call<GameFn::mem_release>(block);
}

void free_line(DialogueLine line) {
  release_if_set(line.text().get());
  for (int list = 0; list < DialogueLine::kStateChangeLists; ++list) {
    for (std::uint32_t change = line.state_changes(list).get(); change != 0;) {
      // The link is read before the record that holds it is released; the loops over replies and
      // lines do the same.
      const std::uint32_t next = DialogueStateChange(change).next().get();
      game_call<GameFn::mem_release>(change);
      change = next;
    }
  }
  if (const std::uint32_t scripts = line.scripts().get(); scripts != 0)
    game_call<GameFn::script_records_free>(scripts);
  for (std::uint32_t reply = line.replies().get(); reply != 0;) {
    const DialogueReply record(reply);
    const std::uint32_t next = record.next().get();
    release_if_set(record.text().get());
    game_call<GameFn::mem_release>(reply);
    reply = next;
  }
  game_call<GameFn::mem_release>(line.address());
}

// Frees the line records of every node of the node array at `nodes`.
void free_script_lines(DialogueScriptEntry entry, std::uint32_t nodes) {
  const std::int16_t node_count = entry.node_count().get();
  for (std::int32_t i = 0; i < node_count; ++i) {
    const DialogueNode node(nodes + static_cast<std::uint32_t>(i) * DialogueNode::kBytes);
    for (std::uint32_t line = node.lines().get(); line != 0;) {
      const std::uint32_t next = DialogueLine(line).next().get();
      free_line(DialogueLine(line));
      line = next;
    }
    // The 0 tells dialogue_run_script that this node's lines must be loaded again.
    node.lines().set(0);
  }
}

}  // namespace

std::uint32_t dialogue_entry_nodes(DialogueScriptEntry entry) {
  const std::int16_t index = entry.first_node().get();
  if (index != DialogueScriptEntry::kNotPooled)
    entry.nodes().set(kDialogueNodePool.block.get() +
                      static_cast<std::uint32_t>(std::int32_t{index}) * DialogueNode::kBytes);
  return entry.nodes().get();
}

std::uint32_t dialogue_pooled_node_states(DialogueNode node) {
  // The node must be pooled, or the pointer to its own state block would be overwritten here.
  const std::uint32_t states = kDialogueStatePool.block.get() +
                               static_cast<std::uint32_t>(std::int32_t{node.state_offset().get()});
  node.states().set(states);
  return states;
}

void dialogue_unload_script(std::uint32_t entry_address) {
  const DialogueScriptEntry entry(entry_address);
  // Later unloads skip the pooling, so state bytes changed since the first one remain.
  if (entry.first_node().get() == DialogueScriptEntry::kNotPooled) pool_script(entry);
  free_script_lines(entry, dialogue_entry_nodes(entry));
}

void dialogue_release_own_script(DialogueScriptEntry entry) {
  // The entry must not be pooled, because the pointers released below would then lie inside the
  // shared pools.
  const std::uint32_t nodes = entry.nodes().get();
  free_script_lines(entry, nodes);
  for (std::int32_t i = 0; i < entry.node_count().get(); ++i)
    release_if_set(DialogueNode(nodes + static_cast<std::uint32_t>(i) * DialogueNode::kBytes)
                       .states()
                       .get());
  release_if_set(nodes);
  entry.node_count().set(0);
  entry.nodes().set(0);
}

std::int32_t dialogue_script_index(std::int32_t first_key, std::int32_t second_key) {
  const auto count = static_cast<std::int32_t>(kDialogueScriptTable.count.get());
  for (std::int32_t i = 0; i < count; ++i) {
    const DialogueScriptEntry entry = dialogue_script_at(i);
    // A stored byte 0xFF matches the key -1, not 255.
    if (static_cast<std::int8_t>(entry.first_key().get()) == first_key &&
        static_cast<std::int8_t>(entry.second_key().get()) == second_key)
      return i;
  }
  return -1;
}

DialogueScriptEntry dialogue_script_at(std::int32_t index) {
  // The address holds until the table grows, and the index is not checked.
  return DialogueScriptEntry(kDialogueScriptTable.block.get() +
                             static_cast<std::uint32_t>(index) * DialogueScriptEntry::kBytes);
}
