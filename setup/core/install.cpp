#include "setup/core/install.h"

#include <cerrno>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>

#include "runtime/platform/case_blind_path.h"
#include "setup/core/carried_program.h"
#include "setup/core/cd_source.h"
#include "setup/core/disc_access.h"
#include "setup/core/file_util.h"
#include "setup/core/game_files.h"
#include "setup/core/game_icon.h"
#include "setup/core/install_layout.h"
#include "setup/core/install_manifest.h"
#include "setup/core/setup_log.h"
#include "setup/core/shortcuts.h"
#include "setup/core/uninstall_entry.h"
#include "setup/platform/running_program.h"

namespace {

constexpr const char* kNameTheDisc = "name the game disc's drive, image or folder with --cd";

bool fail(const std::string& message) {
  setup_log_failure("ERROR: %s", message.c_str());
  return false;
}

// Makes a folder of the installation, or fails naming it, the system's
// reason and what the user can do.
bool make_install_folder(const std::filesystem::path& folder) {
  if (make_dirs(folder)) return true;
  const std::string reason = std::error_code(errno, std::generic_category()).message();
  return fail("cannot create the install folder " + folder.string() + ": " + reason +
              "; install into another folder, or get the rights to create this one");
}

// The icon step: makes the game program's icons when the disc names an emblem
// picture. Its result never matters.
void make_game_icons(const std::filesystem::path& cd_folder,
                     const std::filesystem::path& executable) {
  const std::optional<std::string> emblem = game_icon_lbm();
  if (!emblem) return;
  if (const std::optional<std::vector<std::uint8_t>> picture =
          read_file(resolve_case_blind(cd_folder, *emblem))) {
    inject_icon_lbm(executable, *picture);
  }
}

// Copies the running setup into the install folder as its uninstaller, unless
// it is running as that very file.
void copy_uninstaller(const std::filesystem::path& install_folder) {
  const std::filesystem::path self = running_program_path();
  const std::filesystem::path uninstaller = install_folder / kUninstallerName;
  std::error_code error;
  if (self.empty() || std::filesystem::equivalent(self, uninstaller, error)) return;
  if (copy_file(self, uninstaller, nullptr)) {
    std::filesystem::permissions(uninstaller,
                                 std::filesystem::perms::owner_exec |
                                     std::filesystem::perms::group_exec |
                                     std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add, error);
  }
}

bool install(const SetupOptions& options, const ProgressCallback& callback) {
  const std::filesystem::path install_folder = install_folder_path(options.dir);
  setup_log("Install to %s", install_folder.c_str());
  if (install_folder.empty()) return fail("no install folder was chosen");
  if (!prebuilt_available()) return fail("this setup does not contain the game executable");

  // No --cd and no drive or image beside setup that holds the game.
  if (options.cd.empty())
    return fail("no disc of the game was found: name its drive, image or folder with --cd");
  std::error_code unknown;
  if (!std::filesystem::exists(options.cd, unknown) && !unknown)
    return fail("the CD " + options.cd + " does not exist; " + kNameTheDisc);
  std::unique_ptr<CdSource> source = cd_open(options.cd);
  if (!source) {
    return fail("the CD " + options.cd + " is not a readable disc, image or folder; " +
                kNameTheDisc);
  }
  if (!game_is_cd(source.get())) {
    return fail(options.cd + " is not the Velmora CD (it does not hold both MERIX.ZIP and " +
                "MERIXINS.ZIP); " + kNameTheDisc);
  }

  const std::uint64_t disc_bytes = cd_total_bytes(*source);
  Progress progress{0, disc_bytes + kGameFilesProgressBytes + kFinishProgressBytes, callback};
  const std::filesystem::path game_folder = install_folder / kGameFolderName;
  const std::filesystem::path hd_folder = game_folder / kHdFolderName;
  const std::filesystem::path cd_folder = game_folder / kCdFolderName;

  // Nothing is written before these checks.
  if (cd_lies_within(*source, cd_folder)) {
    return fail("the CD " + source->path.string() + " lies in the folder it would be copied to (" +
                cd_folder.string() + "); install from the disc itself or into another folder");
  }
  const std::optional<UninstallEntry> earlier = find_uninstall_entry(install_folder);
  if (!earlier && !options.force && holds_foreign_game_folder(install_folder)) {
    return fail(game_folder.string() +
                " is not an installation of Velmora; add --force to install into it");
  }
  if (!make_install_folder(install_folder)) return false;
  const std::unique_ptr<InstallManifest> manifest =
      InstallManifest::begin(install_folder, disc_bytes, earlier);
  std::optional<ScopedCreationRecorder> recording;
  if (manifest) recording.emplace(*manifest);
  if (!make_install_folder(hd_folder)) return false;

  setup_log("Copying %s ...", cd_describe(*source).c_str());
  if (!cd_copy_all(*source, cd_folder, progress)) return fail("copying the CD failed");
  source.reset();

  setup_log("Setting up the game files ...");
  if (!game_install_files(cd_folder, hd_folder)) return false;
  progress_add(progress, kGameFilesProgressBytes);

  const std::filesystem::path executable = install_folder / kGameProgramName;
  if (!write_file(executable, carried_game_program(), FileMode::executable)) return false;

  make_game_icons(cd_folder, executable);
  copy_uninstaller(install_folder);

  const ShortcutPaths links = shortcut_paths();
  if (options.start_menu_shortcut) make_link(links.start_menu, executable, install_folder);
  if (options.desktop_shortcut) make_link(links.desktop, executable, install_folder);

  progress_add(progress, kFinishProgressBytes);
  setup_log("Done.");
  return true;
}

}  // namespace

bool holds_foreign_game_folder(const std::filesystem::path& install_folder) {
  std::error_code error;
  const std::filesystem::file_status status =
      std::filesystem::symlink_status(install_folder / kGameFolderName, error);
  return status.type() != std::filesystem::file_type::not_found &&
         !find_uninstall_entry(install_folder);
}

bool do_install(const SetupOptions& options, const ProgressCallback& callback) {
  try {
    return install(options, callback);
  } catch (const std::bad_alloc&) {
    return fail(kOutOfMemory);
  }
}
