// The conversation that an object offers an actor: its first dialogue entry
// that lists the actor and has a text, else a general reply of the
// conversation engine.
#pragma once

#include <cstdint>

// The conversation engine's flag that the general reply clears while it
// runs.
inline constexpr std::uint32_t kDialogueReplyFlag = 0x5683C0;

// Game function: runs the conversation of `object` (an `ObjectRecord`) for
// the actor code; eax as the conversation leaves it.
std::uint32_t object_start_dialogue(std::uint32_t actor_code, std::uint32_t object);
