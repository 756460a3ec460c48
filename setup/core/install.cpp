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
#include "setup/core/install_space.h"
#include "setup/core/install_stop.h"
#include "setup/core/run_creations.h"
#include "setup/core/setup_log.h"
#include "setup/core/shortcuts.h"
#include "setup/core/uninstall_entry.h"
#include "setup/platform/running_program.h"

namespace {

// How the user names another disc, and installs into a game folder that is
// not an installation of ours.
std::string name_the_disc(ChoicesMadeIn choices) {
  return choices == ChoicesMadeIn::window
             ? "choose the game disc's drive, image or folder with Image... or Folder..."
             : "name the game disc's drive, image or folder with --cd";
}

std::string install_anyway(ChoicesMadeIn choices) {
  return choices == ChoicesMadeIn::window
             ? "press Install again and answer Yes to install into it, or choose another folder"
             : "add --force to install into it";
}

bool fail(const std::string& message) {
  setup_log_failure("ERROR: %s", message.c_str());
  return false;
}

// What the user can do when writing in the install folder fails with the
// system's error code.
const char* advice_for(int code) {
  switch (code) {
    case EROFS:
      return "install into a folder on a disc that can be written to";
    case ENOSPC:
    case EDQUOT:
      return "make room on that disc, or install into another folder";
    case EACCES:
    case EPERM:
      return "install into another folder, or get the rights to write in this one";
    default:
      return "install into another folder";
  }
}

// Makes a folder of the installation, the install folder or one below it;
// nothing when it is there, else why it cannot be made: the file in the way,
// or the system's reason, with the install folder as the user chose it and
// what the user can do.
std::optional<std::string> make_install_folder(const std::filesystem::path& install_folder,
                                               const std::filesystem::path& folder) {
  if (make_dirs(folder)) return std::nullopt;
  const int reason = errno;
  const std::string start =
      folder == install_folder
          ? "cannot create the install folder " + install_folder.string()
          : "cannot create the folder " + folder.lexically_relative(install_folder).string() +
                " in the install folder " + install_folder.string();
  if (const std::optional<std::filesystem::path> file = file_in_the_way(folder)) {
    return start + ": the file " + file->string() +
           " is in the way; move or rename it, or install into another folder";
  }
  return start + ": " + std::error_code(reason, std::generic_category()).message() + "; " +
         advice_for(reason);
}

// The end of an installation that a failed write stopped: the folder, the
// system's reason (or the file in the way) and what the user can do.
std::string write_failure_text(const std::filesystem::path& install_folder,
                               const FailedWrite& failure) {
  const std::string start = "the installation in " + install_folder.string() + " failed: ";
  const std::string undone = "; what it had written is removed again; ";
  const int code = failure.error.value();
  const std::optional<std::filesystem::path> file =
      code == EEXIST || code == ENOTDIR ? file_in_the_way(failure.path) : std::nullopt;
  if (file) {
    return start + "the file " + file->string() + " is in the way" + undone +
           "move or rename it, or install into another folder";
  }
  return start + failure.error.message() + " (writing " + failure.path.string() + ")" + undone +
         advice_for(code);
}

// The end of an installation that ran out of memory.
std::string out_of_memory_text(const std::filesystem::path& install_folder) {
  return "the installation in " + install_folder.string() + " failed: " + kOutOfMemory +
         "; what it had written is removed again; close other programs, or allow setup more "
         "memory, and install again";
}

std::string count_of(int count, const char* thing) {
  return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

// The end of an installation that was asked to stop: what it removed again.
std::string stopped_text(const std::filesystem::path& install_folder, const Removed& removed,
                         bool earlier_record_back) {
  return "The installation in " + install_folder.string() + " was stopped; the " +
         count_of(removed.files, "file") + " and " + count_of(removed.folders, "folder") +
         " it had made are removed again" +
         (earlier_record_back ? ", and the earlier installation's record is put back" : "");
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
  copy_file(self, uninstaller, nullptr, FileMode::executable);
}

// The writing part of one installation, from the install folder on; each
// step's failure is the text of the installation's ERROR line.
class InstallRun {
 public:
  InstallRun(const SetupOptions& options, const std::filesystem::path& install_folder,
             std::uint64_t disc_bytes, const std::optional<UninstallEntry>& earlier)
      : options_(options),
        install_folder_(install_folder),
        disc_bytes_(disc_bytes),
        earlier_(earlier),
        earlier_record_(earlier ? read_file(earlier->file) : std::nullopt),
        created_(install_folder) {}

  // Writes the installation; nothing on success. A run that fails, runs out
  // of memory or is asked to stop removes what it created, puts the earlier
  // installation's record back as it was, and gives the line that ends it.
  std::optional<std::string> run(std::unique_ptr<CdSource> source, Progress& progress);

 private:
  std::optional<std::string> write(std::unique_ptr<CdSource> source, Progress& progress);
  // The step's failure text, or the failed write's that made the step fail.
  std::string failed(std::string step_failure) const;
  // Writes the earlier installation's record back, byte for byte; true when it is back.
  bool put_back_earlier_record() const;

  const SetupOptions& options_;
  const std::filesystem::path& install_folder_;
  std::uint64_t disc_bytes_;
  const std::optional<UninstallEntry>& earlier_;
  const std::optional<std::vector<std::uint8_t>> earlier_record_;
  RunCreations created_;
};

std::optional<std::string> InstallRun::run(std::unique_ptr<CdSource> source, Progress& progress) {
  std::optional<std::string> failure;
  {
    const ScopedCreationRecorder recording(created_);
    try {
      failure = write(std::move(source), progress);
    } catch (const std::bad_alloc&) {
      failure = out_of_memory_text(install_folder_);
    }
  }
  // A stop asked for at any time before the end undoes the run, a finished
  // one too: the user has been told that it stops.
  const bool stopped = install_stop_requested();
  if (!failure && !stopped) return std::nullopt;
  setup_log("Removing what this installation wrote ...");
  const Removed removed = created_.undo();
  const bool record_back = put_back_earlier_record();
  if (stopped) return stopped_text(install_folder_, removed, record_back);
  return "ERROR: " + *failure;
}

bool InstallRun::put_back_earlier_record() const {
  return earlier_record_ && write_file(earlier_->file, *earlier_record_);
}

std::string InstallRun::failed(std::string step_failure) const {
  const std::optional<FailedWrite>& write = created_.write_failure();
  return write ? write_failure_text(install_folder_, *write) : std::move(step_failure);
}

std::optional<std::string> InstallRun::write(std::unique_ptr<CdSource> source,
                                             Progress& progress) {
  const std::filesystem::path game_folder = install_folder_ / kGameFolderName;
  const std::filesystem::path hd_folder = game_folder / kHdFolderName;
  const std::filesystem::path cd_folder = game_folder / kCdFolderName;
  if (std::optional<std::string> failure = make_install_folder(install_folder_, install_folder_))
    return failure;
  const std::unique_ptr<InstallManifest> manifest =
      InstallManifest::begin(install_folder_, disc_bytes_, earlier_);
  std::optional<ScopedCreationRecorder> recording;
  if (manifest) recording.emplace(*manifest);
  if (std::optional<std::string> failure = make_install_folder(install_folder_, hd_folder))
    return failure;

  setup_log("Copying %s ...", cd_describe(*source).c_str());
  if (!cd_copy_all(*source, cd_folder, progress)) return failed("copying the CD failed");
  source.reset();

  setup_log("Setting up the game files ...");
  if (!game_install_files(cd_folder, hd_folder)) return failed("setting up the game files failed");
  progress_add(progress, kGameFilesProgressBytes);

  const std::filesystem::path executable = install_folder_ / kGameProgramName;
  write_file(executable, carried_game_program(), FileMode::executable);
  make_game_icons(cd_folder, executable);
  copy_uninstaller(install_folder_);
  // A write that failed anywhere in the folder, a game file's included, leaves
  // an installation that would not play or not uninstall.
  if (const std::optional<FailedWrite>& write = created_.write_failure())
    return write_failure_text(install_folder_, *write);

  const ShortcutPaths links = shortcut_paths();
  if (options_.start_menu_shortcut) make_link(links.start_menu, executable, install_folder_);
  if (options_.desktop_shortcut) make_link(links.desktop, executable, install_folder_);
  return std::nullopt;
}

bool install(const SetupOptions& options, const ProgressCallback& callback,
             const FreeSpaceQuery& free_space) {
  const std::filesystem::path install_folder = install_folder_path(options.dir);
  setup_log("Install to %s", install_folder.c_str());
  if (install_folder.empty()) return fail("no install folder was chosen");
  if (!prebuilt_available()) return fail("this setup does not contain the game executable");

  const std::string name_another_disc = name_the_disc(options.choices_made_in);
  // No --cd and no drive or image beside setup that holds the game.
  if (options.cd.empty()) return fail("no disc of the game was found; " + name_another_disc);
  std::error_code unknown;
  if (!std::filesystem::exists(options.cd, unknown) && !unknown)
    return fail("the CD " + options.cd + " does not exist; " + name_another_disc);
  std::unique_ptr<CdSource> source = cd_open(options.cd);
  if (!source) {
    return fail("the CD " + options.cd + " is not a readable disc, image or folder; " +
                name_another_disc);
  }
  if (!game_is_cd(source.get())) {
    return fail(options.cd + " is not the Velmora CD (it does not hold both MERIX.ZIP and " +
                "MERIXINS.ZIP); " + name_another_disc);
  }

  const std::uint64_t disc_bytes = cd_total_bytes(*source);
  Progress progress{0, disc_bytes + kGameFilesProgressBytes + kFinishProgressBytes, callback};
  const std::filesystem::path game_folder = install_folder / kGameFolderName;
  const std::filesystem::path cd_folder = game_folder / kCdFolderName;

  // Nothing is written before these checks.
  if (cd_lies_within(*source, cd_folder)) {
    return fail("the CD " + source->path.string() + " lies in the folder it would be copied to (" +
                cd_folder.string() + "); install from the disc itself or into another folder");
  }
  const std::optional<UninstallEntry> earlier = find_uninstall_entry(install_folder);
  if (!earlier && !options.force && holds_foreign_game_folder(install_folder)) {
    return fail(game_folder.string() + " is not an installation of Velmora; " +
                install_anyway(options.choices_made_in));
  }
  if (const std::optional<std::string> no_room =
          lack_of_room(free_space, install_folder, *source, disc_bytes))
    return fail(*no_room);

  InstallRun run(options, install_folder, disc_bytes, earlier);
  if (const std::optional<std::string> end = run.run(std::move(source), progress)) {
    setup_log_failure("%s", end->c_str());
    return false;
  }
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

bool do_install(const SetupOptions& options, const ProgressCallback& callback,
                const FreeSpaceQuery& free_space) {
  const RunningInstallation running;
  try {
    return install(options, callback, free_space);
  } catch (const std::bad_alloc&) {
    return fail(kOutOfMemory);
  }
}
