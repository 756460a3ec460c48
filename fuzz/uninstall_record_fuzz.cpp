// An uninstall record among the records of the user's data folder, looked up
// for the install folder it names. The install folder is the root folder, so
// that a record can name it. A record may be passed over, but one that is
// found is the record written, and its manifest keeps only plain paths inside
// the install folder.
// Input: the record.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "fuzz/fuzz_target.h"
#include "fuzz/scratch_files.h"
#include "setup/core/uninstall_entry.h"

namespace {

[[noreturn]] void fail(const char* what, const std::filesystem::path& path) {
  std::fprintf(stderr, "merix fuzz: %s (%s)\n", what, path.c_str());
  std::abort();
}

void check_plain(const std::filesystem::path& path) {
  if (path.empty() || path.has_root_path()) fail("a manifest path outside the folder", path);
  for (const std::filesystem::path& part : path)
    if (part.empty() || part == "." || part == "..") fail("a manifest path that climbs", path);
}

}  // namespace

FUZZ_TARGET(uninstall_record_fuzz)(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path record = [] {
    const std::filesystem::path data_home = scratch_folder() / "data";
    setenv("XDG_DATA_HOME", data_home.c_str(), 1);
    return uninstall_entry_path("/");
  }();
  write_scratch_file(record, data, size);

  const std::optional<UninstallEntry> entry = find_uninstall_entry("/");
  if (!entry) return 0;
  if (entry->file != record) fail("another record found", entry->file);
  if (!entry->install_location.is_absolute()) fail("a relative location", entry->install_location);
  if (entry->created) {
    for (const std::filesystem::path& folder : entry->created->folders) check_plain(folder);
    for (const std::filesystem::path& file : entry->created->files) check_plain(file);
  }
  return 0;
}
