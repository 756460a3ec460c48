/*
 * Builds the text of a .desktop file, and for uninstalling recognises such a file by its Exec
 * value. make_link and remove_link_to must quote the target in the same way, since a shortcut is
 * deleted only when the two strings match.
 */
#include "setup/core/shortcuts.h"

#include <string>

#include "setup/core/file_util.h"
#include "setup/core/game_icon.h"
#include "setup/platform/key_file.h"
#include "setup/platform/xdg_dirs.h"

namespace {

constexpr const char* kTitle = "Velmora";
constexpr const char* kGroup = "Desktop Entry";

}  // namespace

ShortcutPaths shortcut_paths() {
  const std::string file_name = std::string(kTitle) + ".desktop";
  return {user_applications_dir() / file_name, user_desktop_dir() / file_name};
}

bool make_link(const std::filesystem::path& link, const std::filesystem::path& target,
               const std::filesystem::path& working_folder) {
  KeyFileEntries entries = {{"Type", "Application"},
                            {"Version", "1.0"},
                            {"Name", kTitle},
                            {"Comment", kTitle},
                            {"Exec", quote_exec_argument(target.string())},
                            {"Path", working_folder.string()},
                            {"Terminal", "false"},
                            {"Categories", "Game;"}};
  const std::filesystem::path icon = icon_path(target, kIconSizes.back());
  // The icon file must already be there when the link is made; otherwise the entry goes without an
  // Icon line.
  if (path_exists(icon)) entries.emplace_back("Icon", icon.string());
  const std::string text = key_file_text(kGroup, entries);
  // Desktops start only entries that are executable.
  return write_file(link,
                    std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                    FileMode::executable);
}

void remove_link_to(const std::filesystem::path& link, const std::filesystem::path& target) {
  const std::optional<std::vector<std::uint8_t>> bytes = read_file(link);
  // With nothing read there is nothing to compare, so the link is left alone.
  if (!bytes) return;
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  // Only Exec decides: a shortcut whose Name or Path was changed is still removed, one that starts
  // a copy in another folder is not.
  if (key_file_value(text, kGroup, "Exec") == quote_exec_argument(target.string()))
    remove_file(link);
}
