#include "setup/core/uninstall.h"

#include <algorithm>
#include <set>
#include <system_error>
#include <vector>

#include "runtime/platform/case_blind_path.h"
#include "setup/core/file_util.h"
#include "setup/core/game_icon.h"
#include "setup/core/install_layout.h"
#include "setup/core/setup_log.h"
#include "setup/core/shortcuts.h"

namespace {

namespace fs = std::filesystem;

bool is_plain_file(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(fs::symlink_status(path, error));
}

// Whether every folder between the install folder and the path is a real
// folder, so that acting on the path stays inside the install folder.
bool reached_without_links(const fs::path& folder, const fs::path& relative) {
  fs::path at = folder;
  for (const fs::path& part : relative.parent_path()) {
    at /= part;
    if (!is_real_dir(at)) return false;
  }
  return true;
}

// The path is a real folder reached without links.
bool is_real_folder_inside(const fs::path& folder, const fs::path& relative) {
  return reached_without_links(folder, relative) && is_real_dir(folder / relative);
}

// Removes a file or link inside the install folder, reached without links.
void remove_inside(const fs::path& folder, const fs::path& relative) {
  if (reached_without_links(folder, relative)) remove_file(folder / relative);
}

// Removes the files that an interrupted setup left under their temporary
// names in a real folder inside the install folder.
void remove_setup_temporaries(const fs::path& folder, const fs::path& relative) {
  if (!is_real_folder_inside(folder, relative)) return;
  for (const fs::directory_entry& entry : list_folder(folder / relative)) {
    if (is_replacing_file_temporary_name(entry.path().filename().string()) &&
        is_plain_file(entry.path()))
      remove_file(entry.path());
  }
}

class Removal {
 public:
  Removal(const fs::path& folder, const CreatedPaths& created)
      : folder_(folder), created_(created) {}

  void run();

 private:
  bool made(const fs::path& relative) const {
    return std::find(created_.folders.begin(), created_.folders.end(), relative) !=
           created_.folders.end();
  }
  void remove_saved_games(const fs::path& relative);

  const fs::path& folder_;
  const CreatedPaths& created_;
};

void Removal::run() {
  // The installation's folders may have been made read-only since: open
  // them up so that what is inside can be removed.
  for (const fs::path& relative : created_.folders) {
    if (!is_real_folder_inside(folder_, relative)) continue;
    std::error_code error;
    fs::permissions(folder_ / relative, fs::perms::owner_all, fs::perm_options::add, error);
  }
  for (auto file = created_.files.rbegin(); file != created_.files.rend(); ++file)
    remove_inside(folder_, *file);
  // Where the installation wrote, a write cut short may have left its file.
  std::set<fs::path> written_in = {fs::path()};
  written_in.insert(created_.folders.begin(), created_.folders.end());
  for (const fs::path& file : created_.files) written_in.insert(file.parent_path());
  for (const fs::path& relative : written_in) remove_setup_temporaries(folder_, relative);
  for (const char* name : kProgramWrittenFileNames) remove_inside(folder_, name);
  // The game's settings and saved games, in the game's drive C: when the
  // installation made it.
  const fs::path hd = fs::path(kGameFolderName) / kHdFolderName;
  if (made(hd) && is_real_folder_inside(folder_, hd))
    remove_file(resolve_case_blind(folder_ / hd, kGameSettingsName));
  if (made(hd / kSavedGamesFolderName)) remove_saved_games(hd / kSavedGamesFolderName);

  std::vector<fs::path> folders = created_.folders;
  std::stable_sort(folders.begin(), folders.end(), [](const fs::path& a, const fs::path& b) {
    return std::distance(a.begin(), a.end()) > std::distance(b.begin(), b.end());
  });
  for (const fs::path& relative : folders) {
    if (reached_without_links(folder_, relative)) remove_empty_folder(folder_ / relative);
  }
}

void Removal::remove_saved_games(const fs::path& relative) {
  if (!is_real_folder_inside(folder_, relative)) return;
  for (const fs::directory_entry& entry : list_folder(folder_ / relative)) {
    std::error_code error;
    if (!entry.is_directory(error) || entry.is_symlink(error)) remove_file(entry.path());
  }
}

// An installation whose record has no manifest: only the known names beside
// the programs.
void remove_known_names(const fs::path& folder) {
  const fs::path program = folder / kGameProgramName;
  for (const int size : kIconSizes)
    remove_inside(folder, icon_path(program, size).lexically_relative(folder));
  remove_empty_folder(icon_path(program, kIconSizes.front()).parent_path());
  remove_file(program);
  remove_file(folder / kUninstallerName);
  for (const char* name : kProgramWrittenFileNames) remove_file(folder / name);
  remove_setup_temporaries(folder, fs::path());
}

// Logs every entry left in the install folder and in the folders the
// installation made, but for those folders themselves.
void log_kept(const fs::path& folder, const std::vector<fs::path>& made) {
  std::set<fs::path> layout = {folder};
  for (const fs::path& relative : made) {
    for (fs::path at = relative; !at.empty(); at = at.parent_path()) layout.insert(folder / at);
  }
  for (const fs::path& place : layout) {
    if (!is_real_dir(place)) continue;
    for (const fs::directory_entry& entry : list_folder(place)) {
      if (!layout.contains(entry.path())) setup_log("kept %s", entry.path().c_str());
    }
  }
}

}  // namespace

std::optional<Installation> find_installation(const fs::path& folder) {
  std::optional<UninstallEntry> entry = find_uninstall_entry(folder);
  if (!entry) return std::nullopt;
  // A record with a manifest names what to remove, also of an installation
  // that stopped before it wrote the programs.
  if (!entry->created && (!is_plain_file(entry->install_location / kGameProgramName) ||
                          !is_plain_file(entry->install_location / kUninstallerName)))
    return std::nullopt;
  return Installation(std::move(*entry));
}

void do_uninstall(const Installation& installation) {
  const fs::path& folder = installation.folder();
  setup_log("Uninstall %s", folder.c_str());
  const fs::path program = folder / kGameProgramName;
  const ShortcutPaths links = shortcut_paths();
  remove_link_to(links.start_menu, program);
  remove_link_to(links.desktop, program);
  remove_uninstall_entry(installation.entry());

  const std::optional<CreatedPaths>& created = installation.entry().created;
  if (created) {
    Removal(folder, *created).run();
  } else {
    remove_known_names(folder);
  }
  remove_empty_folder(folder);
  log_kept(folder, created ? created->folders : std::vector<fs::path>{});
}
