/*
 * Wraps the file system for setup: failures come back as results instead of exceptions, and
 * creations and failed writes go to the thread's recorders. Files are written through NewFile in
 * the order create, write, commit, and are recorded as written only after the commit. write_file
 * and copy_file run that sequence and create the parent folders first. A stop asked for by a
 * recorder takes effect at the next write or commit.
 */
#include "setup/core/file_util.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "setup/core/creation_record.h"
#include "setup/core/setup_log.h"

bool path_exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

bool is_dir(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

// A symbolic link to a folder is not a real one here, while is_dir follows the link.
bool is_real_dir(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_directory(std::filesystem::symlink_status(path, error));
}

// Tries mkdir on each leading part of the path in turn, so every folder that this call creates is
// recorded, outer ones first.
bool make_dirs(const std::filesystem::path& path) {
  std::filesystem::path partial;
  int reason = 0;
  for (const std::filesystem::path& part : path) {
    partial /= part;
    // Existing folders, the common case, fail with EEXIST: the reason only
    // when nothing else failed (a file in the way).
    if (mkdir(partial.c_str(), 0777) == 0) {
      record_folder_created(partial);
    } else if (reason == 0 || reason == EEXIST) {
      reason = errno;
    }
  }
  // The result rests on what exists now, not on the mkdir calls: an existing parent may refuse
  // mkdir for other reasons, and someone else may have made the folder meanwhile.
  if (is_dir(path)) return true;
  record_write_failed(path, std::error_code(reason, std::generic_category()));
  // Set again for the caller, since the calls in between may have changed errno.
  errno = reason;
  return false;
}

std::optional<std::filesystem::path> file_in_the_way(const std::filesystem::path& path) {
  std::filesystem::path partial;
  for (const std::filesystem::path& part : path) {
    partial /= part;
    std::error_code error;
    // Nothing can exist below a missing part, so the search ends there. Links are not followed, so
    // a link that leads nowhere is found and then returned as being in the way.
    if (std::filesystem::symlink_status(partial, error).type() ==
        std::filesystem::file_type::not_found)
      return std::nullopt;
    if (!is_dir(partial)) return partial;
  }
  return std::nullopt;
}

bool remove_file(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  // Tested before `error`, so a path already gone counts as removed even if the library reports
  // its absence as an error too.
  if (status.type() == std::filesystem::file_type::not_found) return true;
  if (error || std::filesystem::is_directory(status)) return false;
  // Removes a symbolic link itself, not what it points to.
  return std::filesystem::remove(path, error);
}

// rmdir refuses a folder that still holds something, so no contents are lost.
bool remove_empty_folder(const std::filesystem::path& folder) { return rmdir(folder.c_str()) == 0; }

// Returns a sorted copy of the listing, so the caller may change the folder while going through
// it. An error gives the entries read so far, or none.
std::vector<std::filesystem::directory_entry> list_folder(const std::filesystem::path& folder) {
  std::vector<std::filesystem::directory_entry> entries;
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  const std::filesystem::directory_iterator end;
  for (; !error && it != end; it.increment(error)) entries.push_back(*it);
  std::sort(entries.begin(), entries.end());
  return entries;
}

bool lies_within(const std::filesystem::path& inner, const std::filesystem::path& outer) {
  const std::optional<FileIdentity> outer_identity = file_identity(outer);
  if (!outer_identity) return false;
  std::error_code error;
  // Resolves links in the part that exists, so that the climb follows the real parents; `inner`
  // itself need not exist yet.
  std::filesystem::path at = std::filesystem::weakly_canonical(inner, error);
  if (error) at = std::filesystem::absolute(inner, error).lexically_normal();
  for (;;) {
    // A level without an identity cannot match, because outer_identity is known to hold a value.
    if (file_identity(at) == outer_identity) return true;
    const std::filesystem::path parent = at.parent_path();
    // The parent of the root is the root itself, which ends the climb.
    if (parent == at || parent.empty()) return false;
    at = parent;
  }
}

std::optional<NewFile> NewFile::create(const std::filesystem::path& target, FileMode mode) {
  std::error_code error;
  // Has to be asked before the file is put in place, as the target exists afterwards in any case.
  // A link that leads nowhere counts as something replaced.
  const bool replaces = std::filesystem::symlink_status(target, error).type() !=
                        std::filesystem::file_type::not_found;
  std::optional<ReplacingFile> file = ReplacingFile::create(target, mode, error);
  if (!file) {
    setup_log_failure("cannot write %s: %s", target.c_str(), error.message().c_str());
    record_write_failed(target, error);
    return std::nullopt;
  }
  return NewFile(std::move(*file), target, replaces);
}

// A write of a run that was asked to stop is refused, as a write that failed,
// without a line of its own: the run says that it stopped.
bool NewFile::refused_by_stop() const {
  if (!writes_stopped()) return false;
  record_write_failed(target_, std::make_error_code(std::errc::operation_canceled));
  return true;
}

bool NewFile::write(std::span<const std::uint8_t> data) {
  if (refused_by_stop()) return false;
  const std::error_code error = file_.write(data);
  if (error) {
    setup_log_failure("write failed: %s: %s", target_.c_str(), error.message().c_str());
    record_write_failed(target_, error);
  }
  return !error;
}

bool NewFile::commit() {
  if (refused_by_stop()) return false;
  const std::error_code error = file_.commit();
  if (error) {
    setup_log_failure("cannot write %s: %s", target_.c_str(), error.message().c_str());
    record_write_failed(target_, error);
    return false;
  }
  record_file_written(target_, replaces_);
  return true;
}

bool write_file(const std::filesystem::path& path, std::span<const std::uint8_t> data,
                FileMode mode) {
  // The result is not needed: without the folder, creating the file in it fails and is reported
  // there.
  if (path.has_parent_path()) make_dirs(path.parent_path());
  std::optional<NewFile> file = NewFile::create(path, mode);
  return file && file->write(data) && file->commit();
}

std::optional<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path) {
  const std::optional<UniqueFd> fd = open_for_reading(path);
  if (!fd) return std::nullopt;
  const std::optional<std::uint64_t> size = file_size(*fd);
  if (!size || *size > kMaxWholeFileBytes) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(*size));
  // A file that became shorter since its size was read gives nothing rather than a partial result.
  if (!read_exact_at(*fd, bytes, 0)) return std::nullopt;
  return bytes;
}

bool copy_file(const std::filesystem::path& source, const std::filesystem::path& destination,
               Progress* progress, FileMode mode) {
  if (destination.has_parent_path()) make_dirs(destination.parent_path());
  const std::optional<UniqueFd> in = open_for_reading(source);
  if (!in) {
    setup_log_failure("cannot read %s", source.c_str());
    return false;
  }
  const std::optional<FileIdentity> source_identity = file_identity(*in);
  // Identity also catches one file reached by two names or through a link. The first test matters
  // because two absent identities would compare equal.
  if (source_identity && source_identity == file_identity(destination)) {
    setup_log_failure("cannot copy %s onto itself (%s)", source.c_str(), destination.c_str());
    return false;
  }
  std::optional<NewFile> out = NewFile::create(destination, mode);
  if (!out) return false;
  constexpr std::size_t kChunk = 1 << 20;
  std::vector<std::uint8_t> buffer(kChunk);
  for (;;) {
    const std::optional<std::size_t> got = read_some(*in, buffer);
    if (!got) {
      setup_log_failure("read error in %s", source.c_str());
      return false;
    }
    // Reading nothing means the end of the file, so an empty source still gives an empty,
    // committed copy.
    if (*got == 0) return out->commit();
    if (!out->write(std::span(buffer).first(*got))) return false;
    // Counted after the write succeeded, in steps of at most 1 MiB.
    if (progress != nullptr) progress_add(*progress, *got);
  }
}
