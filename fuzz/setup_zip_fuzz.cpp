// setup's ZIP extraction: the end record, the central directory, the local
// headers and the entries, stored or deflated, written into a folder.
// Input: the archive.
#include <cstdint>
#include <string_view>
#include <system_error>

#include "fuzz/fuzz_target.h"
#include "fuzz/scratch_files.h"
#include "setup/core/zip_extract.h"

FUZZ_TARGET(setup_zip_fuzz)(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path archive = scratch_folder() / "archive.zip";
  static const std::filesystem::path folder = scratch_folder() / "unzipped";
  write_scratch_file(archive, data, size);
  std::filesystem::create_directories(folder);
  zip_extract(
      archive, folder, [](std::string_view) { return true; }, [](std::uint64_t) {});
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
