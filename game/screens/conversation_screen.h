// The conversation screen of game modes 2 and 4: a fixed backdrop, one
// conversation through the dialogue engine (the pending request's or one
// object's), and the next game mode it leads to.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// With `request` set runs the pending request's conversation, else the
// conversation of `object`; puts back the conversation window's position
// and the palette shadow, resets the conversation and choice-list layouts
// and answers the next game mode: 1 for request code 9, 7 for codes 10 and
// 16 (handing the request's object word to the space flight), else 0.
std::uint32_t mode2_4_screen_run(std::uint32_t request, std::int32_t object);
// The sprite file name of a conversation's speaker (the buffer of
// `sprite_file_name`), 0 when there is none to be had.
std::uint32_t conversation_sprite_name(std::int32_t object);
// The conversation of the pending request, which it clears first.
void run_request_conversation(std::uint32_t unused);
// The conversation of one object; a fixed text when it does not resolve.
void run_object_conversation(std::int32_t object);
