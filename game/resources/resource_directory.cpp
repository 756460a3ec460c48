/*
 * Fills the game's resource set from the archive and from loose files, and closes it again.
 * open_resource_archive opens the archive first and then walks the location table, so that loose
 * files can take over the entries of members already present. Folder scans and single names both
 * end in register_loose_file, which packs a name and its location code into a record for the
 * resource set.
 */
#include "game/resources/resource_directory.h"

#include "game/binding/game_function.h"
#include "game/crt/directory_search.h"
#include "game/crt/file_status.h"
#include "game/crt/guest_text.h"
#include "game/resources/archive_paths.h"
#include "game/resources/loose_files.h"
#include "game/records/resource_layout.h"
#include "game/resources/resource_set.h"
#include "game/shell/assertion_end.h"
#include "game/shell/fatal_end.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kPlainFiles = 0;
// Texts and formats of the game's data.
constexpr std::uint32_t kPatternFormat = 0x4F135C;
constexpr std::uint32_t kCdFileFormat = 0x4F1362;
constexpr std::uint32_t kArchiveName = 0x4F1367;
constexpr std::uint32_t kArchivePathFormat = 0x4F1371;
constexpr std::uint32_t kNoDirectoryMessage = 0x4F134C;
constexpr std::uint32_t kNoDirectoryExitCode = 1;
constexpr AssertionFailure kNoArchive{0x4F1390, 0x4F1376, 0x4F13A6, 0x4F1394, 177, 0x4F13CA};
constexpr std::uint32_t kNoArchiveExitCode = 0;

// Tests the same installation bit as loose_file_path, so a file is later opened under the
// directory it was found in.
std::uint32_t directory_text(const LooseFileLocation& location) {
  return (location.code & kInstallationLocation) != 0 ? kInstallDirectoryText : kCdDirectoryText;
}

// Registers `name` as a loose file of the location; a name that a name
// record cannot hold is not a DOS file name and is left out.
void register_loose_file(std::uint32_t name, std::uint32_t code, std::uint32_t size) {
  if (guest_text_length(name, kNameRecordLongestName + 1) > kNameRecordLongestName) return;
  GuestFrame record(kNameRecordSize);
  game_call<GameFn::memset>(record.address(), 0u, kNameRecordSize);
  game_call<GameFn::strcpy>(record.address(), name);
  // Written after the clearing, which would otherwise wipe the code.
  wr8(record.address() + kNameRecordCode, static_cast<std::uint8_t>(code));
  game_call<GameFn::resource_register_loose_file>(kResourceSet, record.address(), size);
}

}  // namespace

void add_directory_files(std::uint32_t directory, std::uint32_t code) {
  if (directory == 0)
    call_fatal_error(GameFn::add_directory_files, kNoDirectoryExitCode, kNoDirectoryMessage);
  // One frame holds the pattern and, behind it, the find record. The search continues from that
  // record, so it must stay intact between dos_findfirst and the last dos_findnext.
  GuestFrame frame(kPathBufferSize + kFindRecordBytes);
  const std::uint32_t pattern = frame.address();
  const std::uint32_t found = pattern + kPathBufferSize;
  if (!format_path(pattern, kPatternFormat, directory)) return;
  for (std::uint32_t rc = game_call<GameFn::dos_findfirst>(pattern, kPlainFiles, found); rc == 0;
       rc = game_call<GameFn::dos_findnext>(found)) {
    const std::uint32_t size = rd32(found + kFindSize);
    // An empty file is passed over, so an archive member of the same name keeps its entry.
    if (size != 0) register_loose_file(found + kFindName, code, size);
  }
}

void add_resource_file(std::uint32_t name) {
  if (name == 0) {
    game_call<GameFn::zip_open_archive>(kResourceSet, 0u, 0u);
    game_call<GameFn::add_directory_files>(kInstallDirectoryText,
                                           std::uint32_t{kInstallationLocation});
    return;
  }
  GuestFrame frame(kPathBufferSize + kStatRecordBytes);
  const std::uint32_t path = frame.address();
  const std::uint32_t status = path + kPathBufferSize;
  if (!format_path(path, kCdFileFormat, kCdDirectoryText, name)) return;
  // A file that cannot be found is no error here; the set simply stays as it was.
  if (static_cast<std::int32_t>(game_call<GameFn::stat>(path, status)) != 0) return;
  // Unlike the folder scan, this also registers a file of 0 bytes, which then takes over the entry
  // of a member of the same name.
  register_loose_file(name, kCdLocation, rd32(status + kStatSize));
}

void open_resource_archive(std::uint32_t callback) {
  GuestFrame frame(kPathBufferSize);
  const std::uint32_t path = frame.address();
  format_path(path, kArchivePathFormat, kCdDirectoryText, kArchiveName);
  if (game_call<GameFn::zip_open_archive>(kResourceSet, path, callback) != 0) {
    fail_assertion(GameFn::open_resource_archive, kNoArchiveExitCode, kNoArchive);
  }
  for (const LooseFileLocation& location : loose_file_locations()) {
    // A scan format of 0 marks a directory itself, whose text is passed on directly. A subfolder's
    // path is first built in the path buffer, and one that cannot be built is skipped while the
    // scan goes on.
    if (location.scan_format == 0) {
      game_call<GameFn::add_directory_files>(directory_text(location),
                                             std::uint32_t{location.code});
    } else if (format_path(path, location.scan_format, directory_text(location))) {
      game_call<GameFn::add_directory_files>(path, std::uint32_t{location.code});
    }
  }
}

void close_resource_set() { game_call<GameFn::zip_close_archive>(kResourceSet); }
