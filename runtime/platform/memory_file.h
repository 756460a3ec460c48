// Files that live in memory only: a copy of an open file taken once, so that
// what happens to the file on disk afterwards does not reach the copy.
#pragma once

// A new descriptor on an anonymous file in memory that holds every byte of
// the file open on `descriptor`, read from its start whatever its position,
// and is positioned at its start. -1 when the file cannot be read or the copy
// cannot be made.
int copy_into_memory_file(int descriptor);
