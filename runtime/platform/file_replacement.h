// Writing a whole file so that a reader never sees it half written: the text
// goes into a temporary file beside it, which then takes its name.
#pragma once

#include <string>
#include <string_view>

// Replaces the file at `path` (made when missing) with `text`. False when it
// cannot be written; the file is then as it was. A file we may not write, or
// one that is read-only for everyone, stays as it is; a replaced file keeps
// its permissions.
bool replace_file(const std::string& path, std::string_view text);

// Puts the complete file at `from` in the place of the file at `to` (a rename
// over it, made when missing) so that a power cut at any moment leaves the
// earlier file or the new one whole: the new file's bytes reach the disc
// before the rename, and the folder's entry after it. False, with nothing
// renamed, when the new file cannot be flushed or renamed.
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
