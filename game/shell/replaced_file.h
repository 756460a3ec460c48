// Files the game rewrites (saved games, the slot directory, the settings
// file) are written under a temporary name beside them and take the place of
// the earlier file only once every write and the close succeeded, in one
// host step, so that a full disk, a failing device or merix ended at any
// moment never leaves a cut-off file, or none, where a good one was.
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
// failed), closes it, then puts it in the earlier file's place in one step.
// On a failure the earlier file stays as it was and the temporary file is
// deleted. Every failure is logged with the file's name and the reason.
FileReplacement replace_file(std::uint32_t name, std::uint32_t mode,
                             const std::function<bool(std::uint32_t stream)>& write);

// Finishes a replacement that was cut short (merix ended after a temporary
// file was written and before it took its place, or an earlier merix ended
// between deleting a file and renaming its new one): when no file has the
// name `name`, the first of the temporary names replace_file tries beside it
// whose file `complete` accepts takes the name. A temporary file that is not
// accepted stays as it is. True when a file was put back.
bool finish_cut_short_replacement(std::uint32_t name,
                                  const std::function<bool(std::uint32_t temporary)>& complete);
