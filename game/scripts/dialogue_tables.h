// The dialogue scripts' lasting state: a script's node array and state bytes
// move into the shared pools at its first unload, and its line records are
// freed at every unload.
#pragma once

#include <cstdint>

#include "game/scripts/dialogue_records.h"

// The pointer rule. The node array of `entry`: for a pooled entry, its
// pointer is set to the node pool + index x 12 first.
std::uint32_t dialogue_entry_nodes(DialogueScriptEntry entry);
// The state bytes of a pooled `node`: its pointer set to the state pool +
// its offset first.
std::uint32_t dialogue_pooled_node_states(DialogueNode node);

// Game function: pools the script of the `DialogueScriptEntry` at `entry`
// when it is not pooled yet (its nodes appended to the node pool, their
// state bytes to the state pool, their state pointers 0 until set again),
// then frees the line records of all its nodes.
void dialogue_unload_script(std::uint32_t entry);

// Frees everything of the entry's script that is not pooled: a script never
// pooled (its own node array and state bytes) leaves no trace in the pools.
// The entry ends not loaded (node count 0, no node array).
void dialogue_release_own_script(DialogueScriptEntry entry);

// The index in the script table of the first entry whose key bytes, read as
// signed bytes, equal the two keys; -1 when there is none.
std::int32_t dialogue_script_index(std::int32_t first_key, std::int32_t second_key);
// The script table's entry `index`.
DialogueScriptEntry dialogue_script_at(std::int32_t index);
