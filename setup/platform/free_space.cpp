/*
 * Measures the space at a path that need not exist yet by climbing to its nearest existing parent.
 */
#include "setup/platform/free_space.h"

#include <sys/statvfs.h>

#include <system_error>

std::optional<std::uint64_t> free_disc_space(const std::filesystem::path& path) {
  std::filesystem::path at = std::filesystem::absolute(path).lexically_normal();
  for (;;) {
    struct statvfs info {};
    if (statvfs(at.c_str(), &info) == 0)
      return std::uint64_t{info.f_bavail} * std::uint64_t{info.f_frsize};
    std::error_code error;
    const bool missing = std::filesystem::symlink_status(at, error).type() ==
                         std::filesystem::file_type::not_found;
    // Only a missing path is climbed from, and the root, having no relative part, ends the loop.
    if (!missing || !at.has_relative_path()) return std::nullopt;
    at = at.parent_path();
  }
}
