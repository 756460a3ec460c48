/*
 * Looks for a disc to offer, drives first and then images beside the program, and returns the
 * first whose contents pass game_is_cd. A name alone is not enough.
 */
#include "setup/core/default_source.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "runtime/platform/case_blind_path.h"
#include "setup/core/cd_source.h"
#include "setup/core/game_files.h"
#include "setup/platform/optical_drives.h"
#include "setup/platform/xdg_dirs.h"

namespace {

bool holds_game_disc(const std::string& text) {
  // The source is open only for the check; the caller gets the text and has to open it again.
  const std::unique_ptr<CdSource> source = cd_open(text);
  return game_is_cd(source.get());
}

bool is_image_name(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string_view extension = std::string_view(name).substr(dot);
  return equal_case_blind(extension, ".iso") || equal_case_blind(extension, ".cue");
}

}  // namespace

std::string default_disc_source(const std::filesystem::path& program_folder) {
  for (const std::string& drive : optical_drive_roots()) {
    if (holds_game_disc(drive)) return drive;
  }
  std::vector<std::string> images;
  std::error_code error;
  std::filesystem::directory_iterator it(program_folder, error);
  const std::filesystem::directory_iterator end;
  // An error ends the listing without an exception, and the images found until then are still
  // tried.
  for (; !error && it != end; it.increment(error)) {
    if (is_image_name(it->path().filename().string())) images.push_back(it->path().string());
  }
  // A folder is listed in no particular order; sorting makes the choice the same on each run.
  std::sort(images.begin(), images.end());
  for (const std::string& image : images) {
    if (holds_game_disc(image)) return image;
  }
  return {};
}

std::filesystem::path default_install_folder() { return home_dir() / "Games" / "Velmora PC"; }
