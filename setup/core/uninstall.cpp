#include "setup/core/uninstall.h"

#include <system_error>

#include "setup/core/file_util.h"
#include "setup/core/folder_tree.h"
#include "setup/core/game_icon.h"
#include "setup/core/install_layout.h"
#include "setup/core/shortcuts.h"
#include "setup/core/uninstall_entry.h"

namespace {

bool is_plain_file(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error));
}

}  // namespace

std::optional<Installation> find_installation(const std::filesystem::path& folder) {
  const std::optional<std::filesystem::path> recorded = recorded_install_location();
  std::error_code error;
  if (!recorded || !std::filesystem::equivalent(folder, *recorded, error)) return std::nullopt;
  if (!is_plain_file(*recorded / kGameProgramName) || !is_plain_file(*recorded / kUninstallerName))
    return std::nullopt;
  return Installation(*recorded);
}

void do_uninstall(const Installation& installation) {
  const std::filesystem::path& folder = installation.folder();
  const std::filesystem::path program = folder / kGameProgramName;
  const ShortcutPaths links = shortcut_paths();
  remove_link_to(links.start_menu, program);
  remove_link_to(links.desktop, program);
  remove_uninstall_entry();

  delete_tree(folder / kGameFolderName);
  remove_file(program);
  remove_file(folder / kUninstallerName);
  for (const char* name : kGameWrittenFileNames) remove_file(folder / name);
  for (const int size : kIconSizes) remove_file(icon_path(program, size));
  remove_empty_folder(icon_path(program, kIconSizes.front()).parent_path());
  remove_empty_folder(folder);
}
