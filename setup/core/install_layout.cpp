/*
 * Makes a typed folder absolute and normalizes it by spelling alone, leaving links unresolved.
 */
#include "setup/core/install_layout.h"

#include <system_error>

#include "setup/platform/xdg_dirs.h"

std::filesystem::path install_folder_path(const std::string& text) {
  if (text.empty()) return {};
  std::error_code error;
  std::filesystem::path folder =
      std::filesystem::absolute(expand_home(text), error).lexically_normal();
  // A trailing slash leaves an empty filename, so "/a/b/" becomes its parent "/a/b"; the root "/"
  // stays.
  if (!folder.has_filename() && folder.has_parent_path() && folder != folder.root_path())
    folder = folder.parent_path();
  return folder;
}
