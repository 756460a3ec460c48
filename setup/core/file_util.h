// The installer's file operations. Those that write report their failures in
// the setup log, with the system's reason, and tell the thread's creation
// record what they create.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "setup/core/progress.h"
#include "setup/platform/posix_file.h"

// The largest file read whole into memory: no file of a game disc comes near it.
inline constexpr std::uint64_t kMaxWholeFileBytes = 1ull << 30;

// True when the path names anything (a file, a folder, a device).
bool path_exists(const std::filesystem::path& path);

bool is_dir(const std::filesystem::path& path);

// True when the path itself is a folder, not a link to one.
bool is_real_dir(const std::filesystem::path& path);

// Creates the folder and its missing parents; true when it is a folder
// afterwards (false, for example, when a parent is a file, with errno telling
// why, and told to the creation record as a failed write).
bool make_dirs(const std::filesystem::path& path);

// The first of the path's leading parts, the whole path last, that names
// something other than a folder (a file, a link to one or a dangling link),
// so that make_dirs cannot create the path; nothing when there is none.
std::optional<std::filesystem::path> file_in_the_way(const std::filesystem::path& path);

// Removes a file or a link (never what the link names); a folder stays. True
// when nothing is left at the path.
bool remove_file(const std::filesystem::path& path);

// Removes the folder when it is empty; a link to a folder stays. True when it
// was removed.
bool remove_empty_folder(const std::filesystem::path& folder);

// The entries of a folder, sorted by name; empty when it cannot be listed.
std::vector<std::filesystem::directory_entry> list_folder(const std::filesystem::path& folder);

// True when `inner` is the folder `outer` or lies anywhere below it, judged by
// identity, so that links and other names of the folder count too; false
// when `outer` names nothing.
bool lies_within(const std::filesystem::path& inner, const std::filesystem::path& outer);

// A file written under a temporary name in its target's folder and put in the
// target's place only by commit(): a failed or interrupted write leaves the
// older target as it was. Each failure is also told to the creation record,
// and once a recorder of the thread says that its writes are to stop, every
// write and commit fails (with ECANCELED, logged by no one).
class NewFile {
 public:
  // Nothing (logged "cannot write <path>: <reason>") when it cannot be started.
  static std::optional<NewFile> create(const std::filesystem::path& target,
                                       FileMode mode = FileMode::regular);

  // Appends the bytes; false (logged "write failed: <path>: <reason>") on failure.
  bool write(std::span<const std::uint8_t> data);

  // Puts the file in the target's place; false (logged) on failure.
  bool commit();

 private:
  NewFile(ReplacingFile file, std::filesystem::path target, bool replaces)
      : file_(std::move(file)), target_(std::move(target)), replaces_(replaces) {}

  bool refused_by_stop() const;

  ReplacingFile file_;
  std::filesystem::path target_;
  bool replaces_;  // Something had the target's name when the file was started.
};

// Writes a whole file, creating its folder first and replacing an older file.
bool write_file(const std::filesystem::path& path, std::span<const std::uint8_t> data,
                FileMode mode = FileMode::regular);

// Reads a whole file; nothing when it is missing, unreadable or larger than
// kMaxWholeFileBytes. Logs nothing.
std::optional<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path);

// Copies a file in 1 MiB chunks, adding each chunk to the progress when one is
// given. A destination that is the source itself (under any name) is refused;
// a failed copy leaves an older destination as it was.
bool copy_file(const std::filesystem::path& source, const std::filesystem::path& destination,
               Progress* progress, FileMode mode = FileMode::regular);
