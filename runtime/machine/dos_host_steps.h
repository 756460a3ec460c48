// What the game's own file code asks of the host beyond the DOS services:
// DOS can neither put one file over another in a single step nor keep a
// file's bytes apart from the file. Paths and handles are taken as the DOS
// services take them.
#pragma once

#include <string_view>

// Puts the file at the DOS path `from` in the place of the file at `to` in
// one host step (a rename over it), so that `to` names the earlier file or
// the new one at every moment, never neither, also after a power cut: the
// new file is flushed to the disc before the rename and the folder after it.
// `to` need not exist. Both must be on C:, and a read-only `to` stays, as DOS
// does not delete it. False when nothing changed.
bool rt_dos_replace_file(std::string_view from, std::string_view to);

// A new DOS handle on a copy of the whole file open on DOS handle `handle`,
// read once into memory and positioned at its start: what happens to the
// file afterwards does not reach the copy. -1 when the file cannot be read
// or no handle is free.
int rt_dos_open_memory_copy(unsigned handle);
