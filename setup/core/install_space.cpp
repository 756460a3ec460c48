#include "setup/core/install_space.h"

#include <algorithm>
#include <system_error>

#include "setup/core/carried_program.h"
#include "setup/core/disc_access.h"
#include "setup/core/game_files.h"
#include "setup/core/install_layout.h"
#include "setup/platform/running_program.h"

namespace {

// Tenths of a megabyte (a million bytes).
constexpr std::uint64_t kTenth = 100'000;

std::string megabytes(std::uint64_t tenths) {
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MB";
}

// The size of a regular file at the path (not through a link); 0 for
// anything else.
std::uint64_t file_bytes(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error))) return 0;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

// The bytes of the programs that setup writes: the game program and the
// uninstaller, a copy of setup itself.
std::uint64_t program_bytes() {
  return carried_game_program().size() + file_bytes(running_program_path());
}

// The files of an earlier copy in the cd folder that copying the disc again
// replaces: those the disc holds too. Files of the folder that are not on
// the disc stay.
std::uint64_t replaced_by_copy(const CdSource& source, const std::filesystem::path& cd_folder) {
  std::uint64_t bytes = 0;
  std::error_code error;
  std::filesystem::recursive_directory_iterator it(cd_folder, error);
  for (const std::filesystem::recursive_directory_iterator end; !error && it != end;
       it.increment(error)) {
    const std::uint64_t size = file_bytes(it->path());
    if (size != 0 && cd_exists(source, it->path().lexically_relative(cd_folder).generic_string()))
      bytes += size;
  }
  return bytes;
}

}  // namespace

std::optional<std::string> lack_of_room(const FreeSpaceQuery& free_space,
                                        const std::filesystem::path& install_folder,
                                        const CdSource& source, std::uint64_t disc_bytes) {
  const std::filesystem::path game_folder = install_folder / kGameFolderName;
  const std::optional<UnpackedBytes> unpacked =
      game_files_bytes(source, game_folder / kHdFolderName);
  const std::uint64_t written = disc_bytes + program_bytes() + (unpacked ? unpacked->written : 0);
  const std::uint64_t replaced =
      replaced_by_copy(source, game_folder / kCdFolderName) + (unpacked ? unpacked->replaced : 0) +
      file_bytes(install_folder / kGameProgramName) + file_bytes(install_folder / kUninstallerName);
  const std::uint64_t needed = written - std::min(written, replaced);
  const std::optional<std::uint64_t> free = free_space(install_folder);
  if (!free || *free >= needed) return std::nullopt;
  // What is needed rounded up and what is free rounded down, so that making
  // the difference's room is always enough.
  const std::uint64_t needed_tenths = (needed + kTenth - 1) / kTenth;
  const std::uint64_t free_tenths = *free / kTenth;
  return "not enough free space for " + install_folder.string() + ": installing needs " +
         megabytes(needed_tenths) + " and " + megabytes(free_tenths) + " are free; make " +
         megabytes(needed_tenths - free_tenths) +
         " more room on that disc, or install into another folder";
}
