/*
 * Recognises the game's disc by its two archives, foretells how many bytes unpacking will write
 * and replace, and does the unpacking. Measuring and installing share the same selection: the list
 * files are read through a reader, their tokens gathered into names, and those names filter
 * MERIX.ZIP, while MERIXINS.ZIP is taken whole. Measuring reads the disc itself, installing the
 * copy in the cd folder. The installation keeps a fixed order, MERIXINS.ZIP, MERIX.ZIP, then the
 * saved-games folder and the settings, and ends early when an archive yields nothing or writes are
 * stopped.
 */
#include "setup/core/game_files.h"

#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <system_error>

#include "runtime/platform/case_blind_path.h"
#include "setup/core/creation_record.h"
#include "setup/core/disc_access.h"
#include "setup/core/file_util.h"
#include "setup/core/install_layout.h"
#include "setup/core/setup_log.h"
#include "setup/core/zip_extract.h"

namespace {

constexpr std::array<std::string_view, 2> kArchives = {"MERIX.ZIP", "MERIXINS.ZIP"};
constexpr std::array<std::string_view, 5> kListFiles = {"MIN.LST", "STD1.LST", "STD2.LST", "OPTIMAL.LST",
                                                   "XTRACT.LST"};
constexpr std::size_t kMaxListedNameChars = 127;

// The lines end in CR LF and the text is written byte for byte; its size is also what
// game_files_bytes adds when no settings file exists.
constexpr std::string_view kDefaultSettings =
    "; Velmora, IBM Version.\r\n"
    "Audio=SB16\r\n"
    "Port=0x220\r\n"
    "IRQ=0x5\r\n"
    "DMA=0x1\r\n"
    "Video=HI8\r\n"
    "Sound=ON\r\n"
    "Music=ON\r\n"
    "Voices=ON\r\n"
    "Movies=ON\r\n"
    "Advice=0x0\r\n"
    "VolMusic=0x7fff\r\n"
    "VolSound=0x7fff\r\n"
    "Dialogs=ON\r\n"
    "Scale=ON\r\n"
    "DPixel=OFF\r\n"
    "Path=C:\\\r\n"
    "CD=D:\\\r\n"
    "UniVESA=OFF\r\n";

bool is_list_separator(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\0';
}

void warn_about_failures(std::string_view archive, const ZipCounts& counts) {
  if (counts.failed == 0) return;
  setup_log_failure("WARNING: %.*s: %d files could not be unpacked; the game may miss them",
            static_cast<int>(archive.size()), archive.data(), counts.failed);
}

// The names the disc's list files give, and the list files it lacks.
struct ListedNames {
  NameList names;
  // The views point into kListFiles, whose literals live as long as the program.
  std::vector<std::string_view> missing_lists;
};

// Reads a whole file of the disc by its name.
using DiscReader = std::function<std::optional<std::vector<std::uint8_t>>(std::string_view name)>;

ListedNames read_listed_names(const DiscReader& read) {
  ListedNames listed;
  for (const std::string_view list : kListFiles) {
    const std::optional<std::vector<std::uint8_t>> bytes = read(list);
    if (!bytes) {
      // A missing list is only noted: the other lists still count, and fonts need no list.
      listed.missing_lists.push_back(list);
      continue;
    }
    add_listed_names(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                     listed.names);
  }
  return listed;
}

ZipFilter want_game_files(const ListedNames& listed) {
  // The filter keeps a reference, so the ListedNames must outlive every use of it; both callers
  // hold it in a local.
  return [&listed](std::string_view file_name) { return want_listed(file_name, listed.names); };
}

// Adds what unpacking the archive's wanted entries into the hd folder writes
// and replaces; false when the archive cannot be read.
bool add_unpacked_bytes(const CdSource& source, std::string_view archive, const ZipFilter& filter,
                        const std::filesystem::path& hd_folder, UnpackedBytes& bytes,
                        std::set<std::string>& replaced_names) {
  const std::optional<DiscFile> file = cd_open_file(source, archive);
  const std::optional<std::vector<ZipEntrySize>> entries =
      file ? zip_wanted_entries(file->read, file->size, filter) : std::nullopt;
  if (!entries) return false;
  for (const ZipEntrySize& entry : *entries) {
    bytes.written += entry.size;
    const std::filesystem::path existing = hd_folder / entry.file_name;
    std::error_code error;
    // An older file counts as replaced once, even when both archives hold its name, because
    // game_files_bytes passes one set for both. With a 100-byte file in the hd folder and entries
    // of 120 and 150 bytes for it, written grows by 270 but replaced by 100.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(existing, error)) ||
        !replaced_names.insert(entry.file_name).second)
      continue;
    const std::uintmax_t size = std::filesystem::file_size(existing, error);
    // On an error file_size gives the largest value of its type, which would wrap the sum.
    if (!error) bytes.replaced += size;
  }
  return true;
}

}  // namespace

bool game_is_cd(const CdSource* source) {
  return source != nullptr && std::all_of(kArchives.begin(), kArchives.end(), [&](std::string_view name) {
           return cd_exists(*source, name);
         });
}

bool want_all(std::string_view) { return true; }

bool want_listed(std::string_view file_name, const NameList& names) {
  const std::size_t dot = file_name.rfind('.');
  if (dot != std::string_view::npos && equal_case_blind(file_name.substr(dot), ".fon")) return true;
  return std::any_of(names.begin(), names.end(),
                     [&](const std::string& name) { return equal_case_blind(name, file_name); });
}

// From "@DISK1 PLAY.EXE README" only PLAY.EXE is added: the first token starts with '@' and the
// last has no dot. Separators at the end of the text leave an empty token, which is dropped too.
void add_listed_names(std::string_view list_text, NameList& names) {
  std::size_t start = 0;
  while (start < list_text.size()) {
    while (start < list_text.size() && is_list_separator(list_text[start])) ++start;
    std::size_t end = start;
    while (end < list_text.size() && !is_list_separator(list_text[end])) ++end;
    const std::string_view token =
        list_text.substr(start, std::min(end - start, kMaxListedNameChars));
    // The search goes on after the whole token, not after its cut end, so the tail of an overlong
    // one is not taken for another name.
    start = end;
    if (token.empty() || token.front() == '@' || token.find('.') == std::string_view::npos)
      continue;
    // Copied, because list_text may view a buffer that read_listed_names drops after each list.
    names.emplace_back(token);
  }
}

std::optional<std::string> game_icon_lbm() { return std::nullopt; }

std::string_view default_settings_text() { return kDefaultSettings; }

std::optional<UnpackedBytes> game_files_bytes(const CdSource& source,
                                              const std::filesystem::path& hd_folder) {
  const ListedNames listed =
      read_listed_names([&source](std::string_view name) { return cd_read(source, name); });
  UnpackedBytes bytes;
  std::set<std::string> replaced_names;
  if (!add_unpacked_bytes(source, "MERIXINS.ZIP", want_all, hd_folder, bytes, replaced_names) ||
      !add_unpacked_bytes(source, "MERIX.ZIP", want_game_files(listed), hd_folder, bytes,
                          replaced_names))
    return std::nullopt;
  if (!path_exists(resolve_case_blind(hd_folder, kGameSettingsName)))
    bytes.written += kDefaultSettings.size();
  return bytes;
}

bool game_install_files(const std::filesystem::path& cd_folder,
                        const std::filesystem::path& hd_folder) {
  const ListedNames listed = read_listed_names([&cd_folder](std::string_view name) {
    return read_file(resolve_case_blind(cd_folder, name));
  });
  const ZipFilter want_game = want_game_files(listed);

  const std::optional<ZipCounts> installer =
      zip_extract(resolve_case_blind(cd_folder, "MERIXINS.ZIP"), hd_folder, want_all, nullptr);
  // Asked before the counts are judged, so that a stop is not reported as an archive that could
  // not be unpacked.
  if (writes_stopped()) return false;  // The installation says why.
  setup_log("MERIXINS.ZIP: %d files", installer ? installer->written : -1);
  // Having written some files is not enough here: MERIX.OVL has to be in the hd folder too, in
  // whatever case its name is spelt.
  if (!installer || installer->written <= 0 ||
      !path_exists(resolve_case_blind(hd_folder, "MERIX.OVL"))) {
    setup_log_failure("MERIXINS.ZIP could not be unpacked");
    return false;
  }
  warn_about_failures("MERIXINS.ZIP", *installer);

  for (const std::string_view list : listed.missing_lists)
    setup_log("no %.*s on the CD", static_cast<int>(list.size()), list.data());
  const std::optional<ZipCounts> game =
      zip_extract(resolve_case_blind(cd_folder, "MERIX.ZIP"), hd_folder, want_game, nullptr);
  if (writes_stopped()) return false;
  setup_log("MERIX.ZIP: %d of %d listed files (+ fonts)", game ? game->written : -1,
            static_cast<int>(listed.names.size()));
  if (!game || game->written <= 0) {
    setup_log_failure("MERIX.ZIP could not be unpacked");
    return false;
  }
  warn_about_failures("MERIX.ZIP", *game);

  make_dirs(resolve_case_blind(hd_folder, kSavedGamesFolderName));
  // Looked for only after unpacking, so a settings file that an archive brought or an earlier
  // installation left is kept.
  if (!path_exists(resolve_case_blind(hd_folder, kGameSettingsName))) {
    const std::string_view text = default_settings_text();
    write_file(hd_folder / kGameSettingsName,
               std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }
  return true;
}
