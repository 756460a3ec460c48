#include "setup/core/file_util.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "setup/core/setup_log.h"

bool path_exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

bool is_dir(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

bool make_dirs(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  return is_dir(path);
}

bool remove_file(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) return true;
  if (error || std::filesystem::is_directory(status)) return false;
  return std::filesystem::remove(path, error);
}

bool remove_empty_folder(const std::filesystem::path& folder) { return rmdir(folder.c_str()) == 0; }

bool write_file(const std::filesystem::path& path, std::span<const std::uint8_t> data,
                FileMode mode) {
  if (path.has_parent_path()) make_dirs(path.parent_path());
  const std::error_code error = write_file_atomically(path, data, mode);
  if (error) {
    setup_log("cannot write %s (error %lu)", path.c_str(),
              static_cast<unsigned long>(error.value()));
    return false;
  }
  return true;
}

std::optional<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path) {
  const std::optional<UniqueFd> fd = open_for_reading(path);
  if (!fd) return std::nullopt;
  const std::optional<std::uint64_t> size = file_size(*fd);
  if (!size || *size > kMaxWholeFileBytes) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(*size));
  if (!read_exact_at(*fd, bytes, 0)) return std::nullopt;
  return bytes;
}

bool copy_file(const std::filesystem::path& source, const std::filesystem::path& destination,
               Progress* progress) {
  if (destination.has_parent_path()) make_dirs(destination.parent_path());
  const std::optional<UniqueFd> in = open_for_reading(source);
  if (!in) {
    setup_log("cannot read %s", source.c_str());
    return false;
  }
  const std::optional<UniqueFd> out = create_for_writing(destination);
  if (!out) {
    setup_log("cannot write %s", destination.c_str());
    return false;
  }
  constexpr std::size_t kChunk = 1 << 20;
  std::vector<std::uint8_t> buffer(kChunk);
  for (;;) {
    const std::optional<std::size_t> got = read_some(*in, buffer);
    if (!got) {
      setup_log("read error in %s", source.c_str());
      return false;
    }
    if (*got == 0) return true;
    if (!write_all(*out, std::span(buffer).first(*got))) {
      setup_log("write failed: %s", destination.c_str());
      return false;
    }
    if (progress != nullptr) progress_add(*progress, *got);
  }
}
