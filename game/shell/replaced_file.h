// Files the game rewrites (saved games, the slot directory, the settings
// file) are written under a temporary name beside them and take the place of
// the earlier file only once every write and the close succeeded, in one
// host step that is flushed to the disc, so that a full disk, a failing
// device, a power cut or merix ended at any moment never leaves a cut-off
// file, or none, where a good one was.
//
// A temporary name is the file's name with its last character replaced by a
// mark that is neither a digit nor a letter ($ # ~ ! _, the first whose name
// no file has), so that it is never the name of another file that the game
// numbers or names alike.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
//
// When files hold every temporary name (writes cut short leave them), the
// first that `own_left_over` takes for one of those left-overs of this very
// file is written over instead, which the log tells; any other file under a
// temporary name stays as it is. Without `own_left_over` none is taken, and
// the write fails.
FileReplacement replace_file(std::uint32_t name, std::uint32_t mode,
                             const std::function<bool(std::uint32_t stream)>& write,
                             const std::function<bool(std::uint32_t temporary)>& own_left_over = {});

// Whether the file named `name` begins with the `count` bytes at `bytes`, as
// far as it holds any (an empty file does too): what any write that puts
// those bytes first leaves, also one cut short. False when it cannot be read.
bool begins_as(std::uint32_t name, std::uint32_t bytes, std::uint32_t count);

// The DOS names of the files the game keeps and rewrites, each of which the
// routines below never take for a temporary file.
using KeptFileNames = std::vector<std::string>;

// Finishes a replacement that was cut short (merix ended after a temporary
// file was written and before it took its place, or an earlier merix ended
// between deleting a file and renaming its new one): when no file has the
// name `name`, the first of its temporary names whose file `complete`
// accepts takes the name. A file with a name of `kept` is never taken, and
// nothing is when another name of `kept` has the same temporary names (it
// differs from `name` in its last character only), as it cannot be told
// whose new file it is: remove_left_over_temporaries deals with those. A
// temporary file that is not taken stays as it is. True when a file was put
// back.
bool finish_cut_short_replacement(std::uint32_t name, const KeptFileNames& kept,
                                  const std::function<bool(std::uint32_t temporary)>& complete);

// Once every name had its chance to take its new file back, deletes the files
// under the temporary names of `name` that replacements cut short left
// behind: those that `left_over` takes for a cut-off or complete new file of
// `name`, when `name`'s file is whole (`whole` accepts it).
//
// Where other names of `kept` share those temporary names, none of those
// goes while one of the sharing names has no whole file, as it may be the
// only copy of that one's write, unless it is a copy of nothing: cut off
// (`whole` refuses it) or the same bytes as the file of a sharing name. Each
// complete one that stays is told to the user, in the log and on the
// terminal, with its path on the host, the names without a whole file and
// how to get it back: once, by the first of the sharing names in `kept`.
//
// A file with a name of `kept`, and every other file, stays. Each deletion is
// logged.
void remove_left_over_temporaries(std::uint32_t name, const KeptFileNames& kept,
                                  const std::function<bool(std::uint32_t)>& whole,
                                  const std::function<bool(std::uint32_t)>& left_over);
