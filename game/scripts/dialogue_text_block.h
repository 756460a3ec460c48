// The record of what was said: each outermost scripted conversation writes
// its lines into one open text block, and a text said outside a conversation
// becomes a block of one entry. Closed blocks go, newest first, into the
// dialogue history, which keeps the last ten.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Opens a new, empty block (its length word only). A block still open is
// not freed: callers open one only when none is open.
void dialogue_text_begin();
// Closes the open block, if any: the end mark and its length written, then
// pushed at the head of the history, whose tenth and older blocks are freed.
void dialogue_text_commit();
// Records "name: text" of the `ObjectRecord` at `speaker` while the log
// switch is on: into the open block, or else as a block of its own.
void dialogue_text_add(std::uint32_t speaker, std::uint32_t text);
// Closes the open block, frees the whole history and empties the three
// voice-name buffers.
void dialogue_text_reset();

// Grows the open block to hold `bytes` more than it uses; its new address.
std::uint32_t grow_open_dialogue_block(std::uint32_t bytes);
