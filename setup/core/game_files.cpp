#include "setup/core/game_files.h"

#include <algorithm>
#include <array>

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
  std::vector<std::string_view> missing_lists;
};

ListedNames read_listed_names(const std::filesystem::path& cd_folder) {
  ListedNames listed;
  for (const std::string_view list : kListFiles) {
    const std::optional<std::vector<std::uint8_t>> bytes =
        read_file(resolve_case_blind(cd_folder, list));
    if (!bytes) {
      listed.missing_lists.push_back(list);
      continue;
    }
    add_listed_names(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                     listed.names);
  }
  return listed;
}

// The bytes that unpacking both archives and writing the settings takes;
// nothing when an archive cannot be read (unpacking it then fails and says why).
std::optional<std::uint64_t> unpacked_bytes(const std::filesystem::path& cd_folder,
                                            const ZipFilter& want_game) {
  const std::optional<std::uint64_t> installer =
      zip_wanted_bytes(resolve_case_blind(cd_folder, "MERIXINS.ZIP"), want_all);
  const std::optional<std::uint64_t> game =
      zip_wanted_bytes(resolve_case_blind(cd_folder, "MERIX.ZIP"), want_game);
  if (!installer || !game) return std::nullopt;
  return *installer + *game + kDefaultSettings.size();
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

void add_listed_names(std::string_view list_text, NameList& names) {
  std::size_t start = 0;
  while (start < list_text.size()) {
    while (start < list_text.size() && is_list_separator(list_text[start])) ++start;
    std::size_t end = start;
    while (end < list_text.size() && !is_list_separator(list_text[end])) ++end;
    const std::string_view token =
        list_text.substr(start, std::min(end - start, kMaxListedNameChars));
    start = end;
    if (token.empty() || token.front() == '@' || token.find('.') == std::string_view::npos)
      continue;
    names.emplace_back(token);
  }
}

std::optional<std::string> game_icon_lbm() { return std::nullopt; }

std::string_view default_settings_text() { return kDefaultSettings; }

bool game_install_files(const std::filesystem::path& cd_folder,
                        const std::filesystem::path& hd_folder, const RoomQuestion& has_room) {
  const ListedNames listed = read_listed_names(cd_folder);
  const ZipFilter want_game = [&listed](std::string_view file_name) {
    return want_listed(file_name, listed.names);
  };
  if (has_room) {
    const std::optional<std::uint64_t> bytes = unpacked_bytes(cd_folder, want_game);
    if (bytes && !has_room(*bytes)) return false;
  }

  const std::optional<ZipCounts> installer =
      zip_extract(resolve_case_blind(cd_folder, "MERIXINS.ZIP"), hd_folder, want_all, nullptr);
  if (writes_stopped()) return false;  // The installation says why.
  setup_log("MERIXINS.ZIP: %d files", installer ? installer->written : -1);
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
  if (!path_exists(resolve_case_blind(hd_folder, kGameSettingsName))) {
    const std::string_view text = default_settings_text();
    write_file(hd_folder / kGameSettingsName,
               std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }
  return true;
}
