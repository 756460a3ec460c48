// Entering a scripted conversation: the script found by its two keys in the
// script table (a new entry for a script seen first), loaded as needed and
// played node after node; the outermost conversation of a nest opens and
// then commits its text block, lets the speaker's sprite close its talk and
// refreshes the scene. Conversations nest: a line's effects may start
// another one, which may grow the table, so entries are looked up again by
// their keys after every run.
#pragma once

#include <cstdint>

#include "game/scripts/dialogue_records.h"

// Game functions (arguments and results as the guest sees them).

// Runs the script of the keys (key 1 of 0 is '_') from `node` for
// `participant` when the low byte of `run` is set; the byte at `said` gets 1,
// or 0 when an outermost conversation recorded nothing. The script's entry as
// the table holds it after the run.
std::uint32_t dialogue_start(std::int32_t first_key, std::int32_t second_key, std::int32_t node,
                             std::int32_t participant, std::int32_t run, std::uint32_t said);
// Loads the entry's script when its nodes or the node's lines are not loaded,
// plays from `node` while the low byte of `run` is set and the node player
// goes on, and unloads what it loaded. Always 1.
std::int32_t dialogue_run_script(std::uint32_t entry, std::int32_t node, std::int32_t participant,
                                 std::int32_t run, std::uint32_t played);
// Stores the low byte of `value` as the state of line `line` of node `node`
// of the keys' script, unless that state is 4. A node beyond the script ends
// the game; a negative node or a line out of range writes one debug line and
// changes nothing.
void dialogue_set_line_state(std::int32_t first_key, std::int32_t second_key, std::int32_t node,
                             std::int32_t line, std::int32_t value);

// The node `index` of `entry` through the pointer rule (its state pointer
// set from the pool for a pooled entry); nothing is set for an index
// outside the entry's nodes.
DialogueNode dialogue_entry_node(DialogueScriptEntry entry, std::int32_t index);

// Starts `sequence` on `sprite` and, when the sprite animates, runs passes
// of the dialog loop on it in `mode` until the sequence is over.
void play_dialogue_sprite_sequence(std::uint32_t sprite, std::int32_t sequence, std::uint32_t mode);
