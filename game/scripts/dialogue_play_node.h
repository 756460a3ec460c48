// One node of a conversation played: the lines that the participant may say
// now are found, the player picks one of them in a choice list when there
// are several, the speaker turns to its partner, and the chosen line is
// played.
#pragma once

#include <cstdint>

// Game function: plays node `node` of the entry whose address the word at
// `entry_word` holds (the word is re-pointed when nested conversations move
// the script table) for `participant` (an ObjectRef; negative: none). A
// line waiting for the caller becomes available while the i32 at `in_out`
// is non-zero; a played line sets it to 0. The next node, or -1 when no line
// could be said.
std::int32_t dialogue_play_node(std::uint32_t entry_word, std::int32_t node,
                                std::int32_t participant, std::uint32_t in_out);
