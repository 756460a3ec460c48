// Putting a complete new file in the place of an older one so that a power
// cut at any moment leaves the one or the other whole. It stands alone:
// merix replaces its files with it, and setup the files it installs.
#pragma once

#include <string>

// Puts the complete file at `from` in the place of the file at `to` (a rename
// over it, made when missing) so that a power cut at any moment leaves the
// earlier file or the new one whole: the new file's bytes reach the disc
// before the rename, and the folder's entry after it. False, with nothing
// renamed, when the new file cannot be flushed or renamed (errno tells why).
bool put_file_in_place(const std::string& from, const std::string& to);

// The host's steps of put_file_in_place, unless a test puts its own in their
// place: flush a file's bytes to the disc, rename, and flush a folder's
// entries (true when done).
struct DiscSteps {
  bool (*flush_file)(const char* path);
  bool (*rename)(const char* from, const char* to);
  bool (*flush_folder)(const char* path);
};
DiscSteps& disc_steps();
