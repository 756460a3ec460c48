// Loading a compiled dialogue script into the nodes of its
// `DialogueScriptEntry`: a stream of 16-bit tokens, each line (0x1128) with
// its participant list (0x1129), four state-change lists (0x1130 to 0x1133),
// replies (0x1134) and an embedded script list (0x1135), separators 0x1125.
//
// Scripts are archive data. The loader never reads past the resource's end:
// a stream that runs out simply ends there, and an item that cannot stand
// (a list before the first line, a negative node index or line number, an
// item shorter than its fields, a line of a pooled script that its pooled
// node array or state bytes have no room for) is passed over. An unknown
// token, or a wrong word after a list item, ends the game with the game's
// own texts; an embedded script list is read under the resource's bound.
#pragma once

#include <cstdint>

// Game function: reads the script named from the entry's two keys into its
// node array (grown as the lines need), each node's lines with the latest
// first; with `copy_states` non-zero, each line's initial state byte is
// stored into its node's state bytes. A missing resource leaves the entry as
// it was.
void dialogue_load_script(std::uint32_t entry, std::int32_t copy_states);
