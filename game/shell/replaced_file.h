// Files the game rewrites (saved games, the slot directory, the settings
// file) are written under a temporary name beside them and take the place of
// the earlier file only once every write and the close succeeded, so that a
// full disk or a failing device never leaves a cut-off file where a good one
// was.
#pragma once

#include <cstdint>
#include <functional>

enum class FileReplacement {
  done,
  not_created,   // no temporary name was free, or the file could not be opened
  not_written,   // a write of the writer failed
  not_closed,    // the close could not write what the stream still held
  not_replaced,  // the complete file could not take the earlier one's place
};

// Writes the file named by the guest text `name`: opens a temporary file
// beside it, under a name that no file has yet, with the open mode text
// `mode`, lets `write` fill it through the stream (false when a write
// failed), closes it, then deletes the earlier file and renames the new one
// to its name. On a failure the earlier file stays as it was and the
// temporary file is deleted, with one exception: when the earlier file is
// already gone and the rename fails, the new file stays under the temporary
// name, as the only copy. Every failure is logged with the file's name and
// the reason.
FileReplacement replace_file(std::uint32_t name, std::uint32_t mode,
                             const std::function<bool(std::uint32_t stream)>& write);
