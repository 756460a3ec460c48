// The space module's chunk of a saved game: the player's ship systems, a
// few space flags and settings, and the mode-7 screen's scanner switch,
// framed by 32-bit section markers.
//
// Data, little-endian: the start marker 0x08080808, the panel lock and the
// scene to start; when the player's set exists, its section: the marker
// 0x0A0A0A0A, bytes +0..+29 of the set, its system count, +80, +88..+191,
// +192..+247, 18 words per system and the section's end marker 0xA0A0A0A0;
// then the marker 0x0B0B0B0B, the category-1/2 flag, the volley spread, the
// category-7 flag, the computer control of both screens, the scanner
// switch, the current profile, and the end markers 0xB0B0B0B0 and
// 0x80808080. With the player's 35 systems the chunk is 2763 bytes.
#pragma once

#include <cstdint>

// The serializer of the chunk table: writes the chunk when `size` is 0,
// else reads a chunk of `size` bytes. 1, or -1 for a failed write or a
// chunk refused.
std::int32_t space_state_serializer(std::uint32_t stream, std::uint32_t size);
// Writes the chunk with one `fwrite` per row or value; 1, or -1 when a
// write fails.
std::int32_t space_state_write(std::uint32_t stream);
// Reads a chunk of `size` bytes whole and checks it before anything of the
// running game changes: a chunk cut short, one that does not end at its
// last marker, one whose profile is not 0 to 4, a wrong marker or a system
// count other than the player's 35 is refused with -1 and changes nothing
// (a wrong marker, and the count, with the debug line of the marker's
// check). While a load checks its chunks that is all; otherwise the chunk
// replaces the player's set, the flags and settings, and its profile is
// selected with feedback. Computer control follows the game's setting, not
// the chunk.
std::int32_t space_state_read(std::uint32_t stream, std::uint32_t size);
