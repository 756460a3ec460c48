/*
 * Gives the process one uniquely named scratch folder, made on first use and deleted with its
 * contents at normal exit; a folder or file that cannot be written aborts the process.
 */
#include "fuzz/scratch_files.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace {

std::filesystem::path make_folder() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                        "/merix_fuzz_XXXXXX";
  // mkdtemp replaces the six X's in place, so the pattern must be writable and afterwards holds
  // the folder's real path.
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("merix fuzz: cannot make a scratch folder");
    std::abort();
  }
  return pattern;
}

void remove_folder() {
  // At exit nothing could act on a failed removal.
  std::error_code ignored;
  std::filesystem::remove_all(scratch_folder(), ignored);
}

}  // namespace

const std::filesystem::path& scratch_folder() {
  static const std::filesystem::path folder = make_folder();
  // Registered after the folder's path, so it runs while the path still lives.
  [[maybe_unused]] static const bool removed_at_exit = std::atexit(&remove_folder) == 0;
  return folder;
}

void write_scratch_file(const std::filesystem::path& path, const std::uint8_t* data,
                        std::size_t size) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!file) {
    std::perror(("merix fuzz: cannot write " + path.string()).c_str());
    std::abort();
  }
}
