/*
 * Runs whole installations from discs built in a temporary folder and compares the resulting
 * files, log lines, terminal output and exit codes with exact expected values. Tests on the
 * Install fixture get a home, a log capture and a progress record of their own; some call
 * do_install directly, others enter through setup_main with a small front end that plays the user.
 * Where a test needs a read-only mount, another user or a file size limit, the run happens in a
 * child process, so the limit does not stick to the test process. Many error messages are compared
 * word for word, so rewording one in setup means changing it here too. Steps within a test share
 * one folder, and later checks often rest on what an earlier step left there.
 */
#include "setup/core/install.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>

#include "setup/core/carried_program.h"
#include "setup/core/default_source.h"
#include "setup/core/setup_log.h"
#include "setup/core/setup_main.h"
#include "setup/core/shortcuts.h"
#include "setup/core/uninstall_entry.h"
#include "tests/setup/support/disc_images.h"
#include "tests/setup/support/game_disc.h"
#include "setup/window_model/setup_window_model.h"
#include "tests/setup/support/iso_builder.h"
#include "tests/setup/support/limited_child.h"
#include "tests/setup/support/log_capture.h"
#include "tests/setup/support/scripted_prompt.h"
#include "tests/setup/support/temp_folder.h"

namespace {

// The ends of setup's messages for a disc it cannot take.
const std::string kNameTheDisc = "name the game disc's drive, image or folder with --cd";
// Same advice as kNameTheDisc, worded for the window, where the user has buttons and no switches.
// Which of the two ends a message depends on where the choices were made.
const std::string kChooseTheDisc =
    "choose the game disc's drive, image or folder with Image... or Folder...";
// Follows directly after the path of the disc, hence the leading space. One archive alone is not
// enough: an image with just MERIX.ZIP gets this message too.
const std::string kNotTheGame =
    " is not the Velmora CD (it does not hold both MERIX.ZIP and MERIXINS.ZIP)";

// Installs into a temporary home whose XDG folders are its own.
class Install : public ::testing::Test {
 protected:
  // The body runs after all members are constructed, so temp_ already exists when its path becomes
  // the home. Every later lookup of the desktop, data or config folder then stays inside it.
  Install() { use_home(temp_ / "home"); }

  // Installs with the shortcut flags left at their defaults and records each progress report. The
  // record is cleared first, so after the call steps_ holds the reports of this run alone, and
  // stays empty if the run was refused before it reported anything.
  bool install(const std::string& cd, const std::string& dir, bool force = false) {
    SetupOptions options;
    options.cd = cd;
    options.dir = dir;
    options.force = force;
    steps_.clear();
    return do_install(options, [this](std::uint64_t done, std::uint64_t total) {
      steps_.emplace_back(done, total);
    });
  }

  TemporaryFolder temp_;
  LogCapture log_;
  // Pairs of bytes done and total, in the order reported. Pairs compare by the first value and
  // then the second, so a sorted list means that the amount done never went backwards.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> steps_;
};

}  // namespace

TEST_F(Install, EveryFormOfTheDiscInstallsTheSameTree) {
  // One ISO image is the payload of all five image forms below, so any difference between the
  // installed trees must come from how a container is read and not from the disc's content.
  const Bytes iso = game_disc_iso();
  write_game_disc_folder(temp_ / "folder", false);
  write_bytes(temp_ / "disc.iso", iso);
  write_bin_cue(temp_.path(), "mode1", iso, RawLayout::mode1, 30);
  write_bin_cue(temp_.path(), "mode2", iso, RawLayout::mode2_form1, 30);
  write_bytes(temp_ / "v1.nrg", nero_image(iso, false, 30, NeroFooter::v1_daoi));
  write_bytes(temp_ / "v2.nrg", nero_image(iso, true, 30, NeroFooter::v2_daox));

  FileList disc = game_disc_files();
  // The lists are compared element by element, so the expected files have to be in the same sorted
  // order as the tree listing.
  std::sort(disc.begin(), disc.end());
  const std::vector<std::string> sources = {"folder",    "disc.iso", "mode1.cue",
                                            "mode2.cue", "v1.nrg",   "v2.nrg"};
  for (const std::string& name : sources) {
    SCOPED_TRACE(name);
    // Each form installs into a folder of its own. Sharing one would let files left by the
    // previous form hide those that this form failed to write.
    const auto dir = temp_ / ("Games/" + name);
    ASSERT_TRUE(install((temp_ / name).string(), dir.string()));
    EXPECT_EQ(tree_files(dir / "game/cd"), disc);
    EXPECT_EQ(tree_files(dir / "game/hd"), expected_hd_files());
    EXPECT_TRUE(std::filesystem::is_directory(dir / "game/hd/SAVEGAME"));
    EXPECT_FALSE(std::filesystem::exists(dir / "game/cdaudio")) << "audio tracks are not copied";
    EXPECT_EQ(read_bytes(dir / "merix"), read_bytes(SETUP_TEST_CARRIED_PROGRAM));
    ASSERT_FALSE(steps_.empty());
    EXPECT_EQ(steps_.back().first, steps_.back().second) << "the progress ends at its total";
    EXPECT_TRUE(std::is_sorted(steps_.begin(), steps_.end()));
    EXPECT_EQ(log_.lines().back(), "Done.");
  }
}

TEST_F(Install, WritesTheProgramTheUninstallerTheEntryAndTheShortcuts) {
  write_game_disc_folder(temp_ / "disc", true);
  const auto dir = temp_ / "home/Games/Velmora PC";
  // The folder is given with a tilde and a trailing slash, while dir is the plain absolute path.
  // The checks below, down to the first log line, hold only if setup expands the one and drops the
  // other.
  ASSERT_TRUE(install((temp_ / "disc").string(), "~/Games/Velmora PC/"));

  struct stat info {};
  ASSERT_EQ(stat((dir / "merix").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  ASSERT_EQ(stat((dir / "uninstall").c_str(), &info), 0);
  EXPECT_NE(info.st_mode & S_IXUSR, 0u);
  // The uninstaller is a copy of the program that is running. Here that is the test binary itself,
  // so it is compared with /proc/self/exe.
  EXPECT_EQ(read_bytes(dir / "uninstall"), read_bytes("/proc/self/exe"));

  // The size in the record is worked out from the bytes of the disc's copy alone, so they are
  // summed from the installed tree and handed to uninstall_entry_text to get the expected values.
  std::uint64_t copied = 0;
  for (const auto& [path, data] : tree_files(dir / "game/cd")) copied += data.size();
  const Bytes record = read_bytes(uninstall_entry_path(dir));
  const Bytes values = bytes_of(uninstall_entry_text(dir, copied) + "\n[Manifest]\n");
  ASSERT_GE(record.size(), values.size());
  // Compares only the front of the record, up to and including the manifest heading. What follows
  // the heading depends on the files made and is checked through find_uninstall_entry in a later
  // test.
  EXPECT_EQ(Bytes(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(values.size())),
            values);

  const std::string link =
      "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Velmora\nComment=Velmora\n"
      "Exec=\"" +
      (dir / "merix").string() + "\"\nPath=" + dir.string() +
      "\nTerminal=false\nCategories=Game;\n";
  // The menu and the desktop get the same bytes, so one expected text serves for both.
  EXPECT_EQ(read_bytes(temp_ / "home/data/applications/Velmora.desktop"), bytes_of(link));
  EXPECT_EQ(read_bytes(temp_ / "home/Desktop/Velmora.desktop"), bytes_of(link));
  EXPECT_EQ(log_.lines()[0], "Install to " + dir.string());
  EXPECT_EQ(log_.lines()[1], "Copying folder " + (temp_ / "disc").string() + " ...");
}

TEST_F(Install, ShortcutsFollowTheirFlagsAndTheUserDirsFile) {
  write_game_disc_folder(temp_ / "disc", false);
  // Moves the desktop away from the default name. A link in home/Schreibtisch proves that the file
  // was read, its comment line skipped and $HOME replaced by the temporary home.
  write_bytes(temp_ / "home/config/user-dirs.dirs",
              bytes_of("# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"));
  // The two flags at the end are the desktop link and the menu link, in this order, as the two
  // checks after the installation show. Swapping them would turn both results round.
  SetupOptions options{(temp_ / "disc").string(), (temp_ / "one").string(), true, false};
  ASSERT_TRUE(do_install(options, nullptr));
  EXPECT_TRUE(std::filesystem::exists(temp_ / "home/Schreibtisch/Velmora.desktop"));
  EXPECT_FALSE(std::filesystem::exists(temp_ / "home/data/applications/Velmora.desktop"));

  // Without this the link of the first run would still be there, and the check that the second run
  // makes none would fail for the wrong reason.
  std::filesystem::remove(temp_ / "home/Schreibtisch/Velmora.desktop");
  options = {(temp_ / "disc").string(), (temp_ / "two").string(), false, false};
  ASSERT_TRUE(do_install(options, nullptr));
  EXPECT_FALSE(std::filesystem::exists(temp_ / "home/Schreibtisch/Velmora.desktop"));
  // Checks the folder and not just the link in it: with the menu link switched off, not even the
  // applications folder is created.
  EXPECT_FALSE(std::filesystem::exists(temp_ / "home/data/applications"));
}

TEST_F(Install, ReportsWhyItFails) {
  write_bytes(temp_ / "other.iso",
              IsoBuilder().file("MERIX.ZIP", bytes_of("only one of the archives")).build());
  const std::string game = (temp_ / "disc").string();
  write_game_disc_folder(temp_ / "disc", false);
  // Puts a file where the folder for the disc's copy belongs. The same folder serves two cases:
  // without force it is refused as a foreign game folder, and with force the installation starts
  // and then meets this file.
  write_bytes(temp_ / "blocked/game/cd", bytes_of("a file where the copy goes"));
  write_bytes(temp_ / "file", bytes_of("a file where the install folder goes"));
  write_bytes(temp_ / "game file/game", bytes_of("a file where the game folder goes"));
  // A link to nothing counts as something in the way although an existence check that follows
  // links would call it absent. The expected message names the link itself.
  std::filesystem::create_symlink(temp_ / "nothing", temp_ / "dangling");
  // Builds the message from the folder that was asked for and the file that blocks it. They differ
  // when a parent is the obstacle: for file/Velmora the message names file as the one to move.
  const auto in_the_way = [](const std::filesystem::path& folder, const std::filesystem::path& file) {
    return "ERROR: cannot create the install folder " + folder.string() + ": the file " +
           file.string() + " is in the way; move or rename it, or install into another folder";
  };
  struct Case {
    std::string cd;
    std::string dir;
    bool force;
    std::string error;
  };
  // The cases run in order in one temporary folder. Every one of them must fail and leave the
  // prepared files alone, or a later case would start from a different state.
  const Case cases[] = {
      {"", (temp_ / "a").string(), false,
       "ERROR: no disc of the game was found; " + kNameTheDisc},
      {(temp_ / "nothing.iso").string(), (temp_ / "a").string(), false,
       "ERROR: the CD " + (temp_ / "nothing.iso").string() + " does not exist; " + kNameTheDisc},
      {(temp_ / "file").string(), (temp_ / "a").string(), false,
       "ERROR: the CD " + (temp_ / "file").string() + " is not a readable disc, image or folder; " +
           kNameTheDisc},
      {(temp_ / "other.iso").string(), (temp_ / "a").string(), false,
       "ERROR: " + (temp_ / "other.iso").string() + kNotTheGame + "; " + kNameTheDisc},
      {game, "", false, "ERROR: no install folder was chosen"},
      {game, (temp_ / "file").string(), false, in_the_way(temp_ / "file", temp_ / "file")},
      {game, (temp_ / "file/Velmora").string(), false,
       in_the_way(temp_ / "file/Velmora", temp_ / "file")},
      {game, (temp_ / "dangling/Velmora").string(), false,
       in_the_way(temp_ / "dangling/Velmora", temp_ / "dangling")},
      {game, (temp_ / "game file").string(), true,
       "ERROR: cannot create the folder game/hd in the install folder " +
           (temp_ / "game file").string() + ": the file " + (temp_ / "game file/game").string() +
           " is in the way; move or rename it, or install into another folder"},
      {game, (temp_ / "blocked").string(), false,
       "ERROR: " + (temp_ / "blocked/game").string() +
           " is not an installation of Velmora; add --force to install into it"},
      {game, (temp_ / "blocked").string(), true,
       "ERROR: the installation in " + (temp_ / "blocked").string() + " failed: the file " +
           (temp_ / "blocked/game/cd").string() +
           " is in the way; what it had written is removed again; move or rename it, or install "
           "into another folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cd + " -> " + c.dir);
    EXPECT_FALSE(install(c.cd, c.dir, c.force));
    // The log grows over all the cases, so the last line belongs to the run just made. It also
    // shows that nothing is logged after the error.
    EXPECT_EQ(log_.lines().back(), c.error);
  }
  // The forced run failed on this file and removed what it had written. The file was there before,
  // so the cleanup must leave it as it was.
  EXPECT_EQ(read_bytes(temp_ / "blocked/game/cd"), bytes_of("a file where the copy goes"));

  // The same refusal as for the case without force, but with the choices marked as made in the
  // window. Only the advice after the semicolon changes, since a window user cannot add --force.
  SetupOptions in_window{game, (temp_ / "blocked").string()};
  in_window.choices_made_in = ChoicesMadeIn::window;
  EXPECT_FALSE(do_install(in_window, nullptr));
  EXPECT_EQ(log_.lines().back(),
            "ERROR: " + (temp_ / "blocked/game").string() +
                " is not an installation of Velmora; press Install again and answer Yes to "
                "install into it, or choose another folder");
}

// A folder on a read-only disc (a read-only file system mounted in a child of
// its own) and one in a folder the user may not write in (the child runs as
// another user when the test runs as root, whom rights do not stop).
TEST_F(Install, AFolderThatCannotBeCreatedIsRefusedWithTheSystemsReasonForTheChosenFolder) {
  write_game_disc_folder(temp_ / "disc", false);
  namespace fs = std::filesystem;
  constexpr fs::perms kReadAndEnter = fs::perms::owner_read | fs::perms::owner_exec |
                                      fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec;
  // The child may run as another user, who has to pass through the temporary folder to reach the
  // disc and the target. Without read and enter rights for others, that user would fail on the way
  // and not at the folder under test.
  fs::permissions(temp_.path(), kReadAndEnter | fs::perms::owner_write);
  fs::create_directory(temp_ / "read-only");
  fs::create_directory(temp_ / "locked");
  // Nobody may write here, not even the owner, so the case works for an ordinary user without a
  // change of user.
  fs::permissions(temp_ / "locked", kReadAndEnter);
  ChildLimits read_only;
  read_only.read_only_folder = temp_ / "read-only";
  ChildLimits not_allowed;
  constexpr uid_t kNobody = 65534;
  // Rights do not hold root back, so a root run needs the change of user to see a refusal at all.
  // For any other user the limits stay empty.
  if (geteuid() == 0) not_allowed.user = kNobody;

  const std::string on_read_only_disc =
      ": Read-only file system; install into a folder on a disc that can be written to";
  const std::string without_rights =
      ": Permission denied; install into another folder, or get the rights to write in this one";
  // Used where the chosen folder does not exist yet and its creation fails. Where it does exist,
  // the first thing that fails is game/hd inside it, and the next function gives that wording.
  const auto install_folder = [](const fs::path& dir) {
    return "ERROR: cannot create the install folder " + dir.string();
  };
  const auto game_folders = [](const fs::path& dir) {
    return "ERROR: cannot create the folder game/hd in the install folder " + dir.string();
  };
  struct Case {
    const char* what;
    // A reference and not a copy, so both limit objects have to be complete before the table is
    // built and have to outlive it.
    const ChildLimits& limits;
    fs::path dir;
    std::string error;
  };
  const Case cases[] = {
      {"a new folder on a read-only disc", read_only, temp_ / "read-only/Velmora PC",
       install_folder(temp_ / "read-only/Velmora PC") + on_read_only_disc},
      {"a read-only disc chosen as the folder", read_only, temp_ / "read-only",
       game_folders(temp_ / "read-only") + on_read_only_disc},
      {"a new folder in one the user may not write in", not_allowed, temp_ / "locked/Velmora PC",
       install_folder(temp_ / "locked/Velmora PC") + without_rights},
      {"a folder the user may not write in", not_allowed, temp_ / "locked",
       game_folders(temp_ / "locked") + without_rights},
  };
  // Collects the cases that the system does not let the child set up. They are reported only at
  // the end, so one missing permission does not keep the remaining cases from being checked.
  std::vector<std::string> not_permitted;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::testing::internal::CaptureStderr();
    // Success becomes exit code 0 and a refusal 1. The child's log lines do not reach the parent's
    // log_, which is why the message is read from the captured standard error.
    const int exit_code = run_in_limited_child(
        c.limits, [&] { return install((temp_ / "disc").string(), c.dir.string()) ? 0 : 1; });
    const std::string terminal = ::testing::internal::GetCapturedStderr();
    if (exit_code == kLimitNotPermitted) {
      not_permitted.emplace_back(c.what);
      continue;
    }
    EXPECT_EQ(exit_code, 1);
    // The error must be a whole last line: either it is the entire output or a line break comes
    // right before it. A plain suffix test would also accept it in the middle of a line.
    EXPECT_TRUE(terminal.ends_with("\n" + c.error + "\n") || terminal == c.error + "\n")
        << terminal;
    // The first and the last place of the word are the same only if it occurs once.
    EXPECT_EQ(terminal.find("ERROR"), terminal.rfind("ERROR")) << "one ERROR line";
  }
  // Looks from the parent, outside the child's mount. A run that had created a folder before
  // noticing the refusal would leave it here.
  EXPECT_TRUE(tree_entries(temp_ / "locked").empty());
  EXPECT_TRUE(tree_entries(temp_ / "read-only").empty());
  if (!not_permitted.empty()) {
    GTEST_SKIP() << "this system permits no private read-only mount or change of user for: "
                 << ::testing::PrintToString(not_permitted);
  }
}

TEST_F(Install, RefusesADiscThatLiesInTheFolderItWouldBeCopiedTo) {
  const auto dir = temp_ / "Velmora PC";
  write_game_disc_folder(temp_ / "disc", false);
  ASSERT_TRUE(install((temp_ / "disc").string(), dir.string()));
  // Puts a second disc folder and an image into the finished copy. Both are complete game discs,
  // so a refusal can only come from where they lie.
  write_game_disc_folder(dir / "game/cd/backup", false);
  write_bytes(dir / "game/cd/velmora.iso", game_disc_iso());
  std::filesystem::create_directory_symlink(dir / "game/cd", temp_ / "link to the copy");
  // Taken after the extra discs were added, with the bytes of every file, so each refused run can
  // be checked for having changed, added or removed nothing.
  const auto files = tree_files(dir);

  // The copy itself, the same with a trailing slash, a folder and an image inside it, and a link
  // to it from elsewhere. The last one requires comparing where a path leads and not how it is
  // spelled.
  for (const std::filesystem::path& disc :
       {dir / "game/cd", dir / "game/cd/", dir / "game/cd/backup", dir / "game/cd/velmora.iso",
        temp_ / "link to the copy"}) {
    SCOPED_TRACE(disc);
    EXPECT_FALSE(install(disc.string(), dir.string()));
    EXPECT_NE(log_.lines().back().find("lies in the folder it would be copied to"),
              std::string::npos)
        << log_.lines().back();
    EXPECT_EQ(tree_files(dir), files) << "every byte of the copy and of the user's files stays";
  }
}

// A display whose window fails for want of memory.
class MemoryStarvedFrontEnd final : public SetupFrontEnd {
 public:
  bool open_display() override { return true; }
  UserPrompt& message_boxes() override { return prompt_; }
  // Throws straight through run_window, so the test shows that setup_main catches it and turns it
  // into a message and an exit code.
  int run_window(const SetupOptions&) override { throw std::bad_alloc(); }

 private:
  ScriptedPrompt prompt_{false};
};

TEST_F(Install, RunningOutOfMemoryEndsSetupWithAClearErrorAndExitCode1) {
  MemoryStarvedFrontEnd front_end;
  std::string program = "setup";
  char* argv[] = {program.data(), nullptr};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(setup_main(1, argv, front_end), 1);
  // The message goes to the terminal and, as the next check shows, to the log file. Nothing else
  // may be printed before it.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ERROR: out of memory\n");
  const Bytes log = read_bytes(setup_log_path());
  EXPECT_TRUE(std::string(log.begin(), log.end()).ends_with("\nERROR: out of memory\n"));
}

// The window's model over real installations, its messages taken on the
// test's thread as the window's main loop takes them.
class WindowOnTestThread {
 public:
  WindowOnTestThread(const SetupOptions& defaults, UserPrompt& prompt,
                     FreeSpaceQuery free_space = free_disc_space)
      : model_(defaults, prompt,
               {[free_space](const SetupOptions& options, const ProgressCallback& progress) {
                  return do_install(options, progress, free_space);
                },
                [](const std::filesystem::path&, const std::filesystem::path&) { return false; }}) {
    // Called when the model has messages waiting, possibly from its worker thread. It only wakes
    // the waiting test thread; the messages themselves are taken in install.
    model_.set_wake([this] {
      const std::lock_guard lock(mutex_);
      woken_.notify_all();
    });
  }

  // Presses Install with the fields and waits until the installation it
  // started, if any, has ended.
  void install(const SetupFields& fields) {
    model_.press_install(fields);
    // If the press was refused, the button is still enabled and the loop is not entered. Otherwise
    // the button comes back only through messages taken here, so the loop has to keep taking them.
    while (!model_.install_enabled()) {
      std::unique_lock lock(mutex_);
      // The wait has a time limit because a wake can arrive between the check of the button and
      // the wait, and nothing records it. Such a wake costs at most 50 ms and does not hang the
      // test.
      woken_.wait_for(lock, std::chrono::milliseconds(50));
      // Unlocked before the messages are taken, since the wake callback locks the same mutex and
      // could otherwise be held up, or deadlock if it were called from this thread.
      lock.unlock();
      model_.take_messages();
    }
  }

  SetupWindowModel& model() { return model_; }

 private:
  std::mutex mutex_;
  std::condition_variable woken_;
  // Declared last so that it is destroyed first: its wake callback uses the mutex and the
  // condition variable, which have to outlive it.
  SetupWindowModel model_;
};

// A display whose window installs at once with the choices it opened with, as
// a user who presses Install and then closes the window.
class InstallingFrontEnd final : public SetupFrontEnd {
 public:
  bool open_display() override { return true; }
  UserPrompt& message_boxes() override { return prompt_; }
  int run_window(const SetupOptions& choices) override {
    WindowOnTestThread window(choices, prompt_);
    // Passes the fields back as the window first shows them, so the command line's choices make
    // the whole trip through the model before they reach do_install.
    window.install(window.model().initial_fields());
    return window.model().exit_code();
  }

 private:
  ScriptedPrompt prompt_{false};
};

TEST_F(Install, SetupTellsWhyItFailsOnTheTerminalAsInItsLogWithTheWindowAndWithout) {
  write_bytes(temp_ / "other/README.TXT", bytes_of("a folder of another disc"));
  write_bytes(temp_ / "empty.iso", IsoBuilder().build());
  write_bytes(temp_ / "text.iso", bytes_of("not an image at all"));
  struct Case {
    std::vector<std::string> disc;  // the switch and its argument, or nothing
    std::string error;              // without the advice
  };
  const Case cases[] = {
      {{"--cd", (temp_ / "other").string()}, (temp_ / "other").string() + kNotTheGame},
      {{"--cd", (temp_ / "empty.iso").string()}, (temp_ / "empty.iso").string() + kNotTheGame},
      {{"--cd", (temp_ / "nowhere").string()},
       "the CD " + (temp_ / "nowhere").string() + " does not exist"},
      {{"--cd", (temp_ / "text.iso").string()},
       "the CD " + (temp_ / "text.iso").string() + " is not a readable disc, image or folder"},
      {{}, "no disc of the game was found"},
  };
  // Every case runs twice, once with --silent and once through the window. The cause must read the
  // same in both; only the advice at the end differs.
  for (const bool silent : {true, false}) {
    for (const Case& c : cases) {
      std::vector<std::string> arguments = {"setup", "--dir", (temp_ / "out").string()};
      arguments.insert(arguments.end(), c.disc.begin(), c.disc.end());
      if (silent) arguments.emplace_back("--silent");
      SCOPED_TRACE(::testing::PrintToString(arguments));
      std::vector<char*> argv;
      // The pointers lead into the strings of arguments, so this may only happen once the last
      // argument has been added. Growing the vector later could move the strings.
      for (std::string& argument : arguments) argv.push_back(argument.data());
      argv.push_back(nullptr);
      InstallingFrontEnd front_end;

      ::testing::internal::CaptureStderr();
      // The argument count leaves out the closing null pointer, as for a real main.
      const int exit_code = setup_main(static_cast<int>(arguments.size()), argv.data(), front_end);
      const std::string terminal = ::testing::internal::GetCapturedStderr();

      // The window's empty disc field is refused before anything runs.
      if (!silent && c.disc.empty()) {
        EXPECT_EQ(exit_code, 0) << "nothing failed";
        EXPECT_EQ(terminal, "");
        continue;
      }
      const std::string error =
          "ERROR: " + c.error + "; " + (silent ? kNameTheDisc : kChooseTheDisc);
      EXPECT_EQ(exit_code, 1);
      EXPECT_EQ(terminal, error + "\n");
      const Bytes log = read_bytes(setup_log_path());
      EXPECT_TRUE(std::string(log.begin(), log.end()).ends_with("\n" + error + "\n"));
    }
  }
  // None of the ten runs may create the target folder, because a disc problem is found before the
  // folder is touched.
  EXPECT_FALSE(std::filesystem::exists(temp_ / "out"));
}

TEST_F(Install, TheRecordListsWhatTheInstallationMadeInItsFolder) {
  write_game_disc_folder(temp_ / "disc", false);
  const auto dir = temp_ / "Velmora PC";
  // Creates the install folder before setup runs, so it holds something that is not setup's.
  // Neither this file nor anything else from before may appear in the record.
  write_bytes(dir / "notes.txt", bytes_of("the user's own, there before"));
  ASSERT_TRUE(install((temp_ / "disc").string(), dir.string()));

  const std::optional<UninstallEntry> entry = find_uninstall_entry(dir);
  ASSERT_TRUE(entry.has_value());
  ASSERT_TRUE(entry->created.has_value());
  std::vector<std::string> recorded;
  // The tree listing marks folders with a trailing slash, so the recorded folders get one too
  // before the two lists are compared.
  for (const auto& folder : entry->created->folders) recorded.push_back(folder.string() + "/");
  for (const auto& file : entry->created->files) recorded.push_back(file.string());
  std::sort(recorded.begin(), recorded.end());
  std::vector<std::string> present = tree_entries(dir);
  std::erase(present, "notes.txt");
  // Equality works both ways: an entry missing from the record would be left behind by an
  // uninstall, and one too many would name something that setup did not make.
  EXPECT_EQ(recorded, present);
}

namespace {

std::uint64_t bytes_below(const std::filesystem::path& folder) {
  std::uint64_t bytes = 0;
  for (const auto& [path, data] : tree_files(folder)) bytes += data.size();
  return bytes;
}

// A disc that holds `budget` bytes, of which the files below `folder` take their share.
FreeSpaceQuery disc_of(std::uint64_t budget, const std::filesystem::path& folder) {
  // Counts the files anew on each call, so the free space shrinks as the installation writes. Both
  // values are captured by copy because the function outlives this call.
  return [budget, folder](const std::filesystem::path&) -> std::optional<std::uint64_t> {
    // The smaller of the two is taken off, so a folder larger than the budget gives 0 and not a
    // huge number from unsigned wraparound.
    return budget - std::min(budget, bytes_below(folder));
  };
}

// Megabytes with one decimal, from tenths of a megabyte.
std::string megabytes(std::uint64_t tenths) {
  // For example, 123 tenths become "12.3 MB" and 5 tenths "0.5 MB".
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MB";
}

}  // namespace

// One check before anything is written, with the whole figure: the disc's
// copy, the programs and the game's files unpacked, less the files of an
// earlier installation that the new one replaces (never saved games).
TEST_F(Install, TooLittleRoomIsRefusedBeforeAnythingIsWrittenWithWhatTheWholeInstallationNeeds) {
  write_game_disc_folder(temp_ / "disc", false);
  write_bytes(temp_ / "velmora.iso", game_disc_iso());
  const auto dir = temp_ / "Velmora PC";
  write_bytes(dir / "notes.txt", bytes_of("the user's own, there before"));
  std::filesystem::create_directory(dir / "mods");
  const std::vector<std::string> before = tree_entries(temp_.path());

  std::uint64_t hd_bytes = 0;
  for (const auto& [name, data] : expected_hd_files()) hd_bytes += data.size();
  // Two programs are written: the carried game program and the uninstaller, which is a copy of the
  // running binary and so has the size of /proc/self/exe.
  const std::uint64_t programs = read_bytes(SETUP_TEST_CARRIED_PROGRAM).size() +
                                 std::filesystem::file_size("/proc/self/exe");
  const std::uint64_t disc = bytes_below(temp_ / "disc");
  const std::uint64_t whole = disc + programs + hd_bytes;
  const std::uint64_t users = bytes_below(dir);
  const auto refusal = [&](std::uint64_t needed, std::uint64_t free) {
    // The need is rounded up and the free space down to tenths of a megabyte. With 1,234,567 bytes
    // needed and 1,199,999 free this gives 1.3 MB, 1.1 MB and 0.2 MB more to make. The shortfall
    // shown is never below the real one, and is at least 0.1 MB even when a single byte is
    // lacking.
    const std::uint64_t needed_tenths = (needed + 99'999) / 100'000;
    const std::uint64_t free_tenths = free / 100'000;
    return "ERROR: not enough free space for " + dir.string() + ": installing needs " +
           megabytes(needed_tenths) + " and " + megabytes(free_tenths) + " are free; make " +
           megabytes(needed_tenths - free_tenths) +
           " more room on that disc, or install into another folder";
  };
  struct Case {
    const char* what;
    std::filesystem::path cd;
    std::uint64_t free;  // Beyond the user's files in the folder.
    std::string error;   // Empty: it installs.
  };
  // The case that succeeds must stay last, since it fills the folder and the others compare the
  // tree with its state before any installation. The image case expects the same need as the
  // folder, so the files in the image count and not the size of the image.
  const Case cases[] = {
      {"a small disc", temp_ / "disc", disc / 2, refusal(whole, disc / 2)},
      {"room for the copy but not the unpacking", temp_ / "disc", disc + programs + hd_bytes / 2,
       refusal(whole, disc + programs + hd_bytes / 2)},
      {"the same from an image", temp_ / "velmora.iso", whole - 1, refusal(whole, whole - 1)},
      {"just enough", temp_ / "disc", whole, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetupOptions options{c.cd.string(), dir.string(), false, false};
    // The budget includes the user's files, which disc_of takes off again, so setup sees exactly
    // the free space the case names.
    const bool installed = do_install(options, nullptr, disc_of(users + c.free, dir));
    EXPECT_EQ(installed, c.error.empty());
    if (installed) continue;
    EXPECT_EQ(log_.lines().back(), c.error);
    EXPECT_EQ(tree_entries(temp_.path()), before) << "nothing was written";
    EXPECT_FALSE(find_uninstall_entry(dir).has_value());
  }

  // A reinstall over an installation whose game files are gone but whose saved
  // games, larger than those files, stay: unpacking replaces none of them.
  const Bytes saved_game(hd_bytes * 2, 0x5A);
  write_bytes(dir / "game/hd/SAVEGAME/SAVE1.GAM", saved_game);
  for (const auto& [name, data] : expected_hd_files()) std::filesystem::remove(dir / "game/hd" / name);
  const std::vector<std::string> earlier = tree_entries(temp_.path());
  const std::uint64_t present = bytes_below(dir);
  SetupOptions options{(temp_ / "disc").string(), dir.string(), false, false};
  // The disc's copy and the programs are still present and will be replaced, so they cancel out.
  // What remains is the size of the unpacked files, and this budget leaves one byte less than
  // that.
  EXPECT_FALSE(do_install(options, nullptr, disc_of(present + hd_bytes - 1, dir)));
  EXPECT_EQ(log_.lines().back(), refusal(hd_bytes, hd_bytes - 1));
  EXPECT_EQ(tree_entries(temp_.path()), earlier);
  EXPECT_TRUE(do_install(options, nullptr, disc_of(present + hd_bytes, dir)));
  EXPECT_EQ(read_bytes(dir / "game/hd/SAVEGAME/SAVE1.GAM"), saved_game);
  EXPECT_EQ(read_bytes(dir / "notes.txt"), bytes_of("the user's own, there before"));
}

// The disc's largest file cannot be written: a real write fails, in a child
// whose files may not grow that large.
TEST_F(Install, AWriteThatFailsEndsWithOneErrorAndRemovesWhatTheRunMadeButNothingElse) {
  write_game_disc_folder(temp_ / "disc", false);
  // A finished installation with a saved game, which the second round installs over. It shows that
  // a failed reinstall leaves the old installation complete and not half replaced.
  const auto earlier = temp_ / "Earlier";
  ASSERT_TRUE(install((temp_ / "disc").string(), earlier.string()));
  write_bytes(earlier / "game/hd/SAVEGAME/SAVE1.GAM", bytes_of("a saved game"));
  const std::optional<UninstallEntry> earlier_entry = find_uninstall_entry(earlier);
  ASSERT_TRUE(earlier_entry.has_value());
  const auto fresh = temp_ / "Games/Velmora PC";
  write_bytes(fresh / "notes.txt", bytes_of("the user's own, there before"));
  std::filesystem::create_directory(fresh / "mods");
  const auto games = fresh.parent_path();
  const std::vector<std::string> games_before = tree_entries(games);
  const auto earlier_files = tree_files(earlier);

  // The first round fails in a folder with only the user's things in it, the second over a working
  // installation. Both trees are compared after each round.
  for (const auto& dir : {fresh, earlier}) {
    SCOPED_TRACE(dir);
    ChildLimits limits;
    limits.file_size_bytes = 50'000;
    const int exit_code = run_in_limited_child(limits, [&] {
      std::vector<std::string> arguments = {"setup", "--silent", "--cd",
                                            (temp_ / "disc").string(), "--dir", dir.string()};
      std::vector<char*> argv;
      for (std::string& argument : arguments) argv.push_back(argument.data());
      InstallingFrontEnd front_end;
      return setup_main(static_cast<int>(argv.size()), argv.data(), front_end);
    });
    EXPECT_EQ(exit_code, 1);

    const Bytes log = read_bytes(setup_log_path());
    const std::string text(log.begin(), log.end());
    // The error names the very file whose write failed and gives the system's reason, and it is
    // the last line even though the cleanup runs after the failure.
    EXPECT_TRUE(text.ends_with(
        "\nERROR: the installation in " + dir.string() + " failed: File too large (writing " +
        (dir / "game/cd/DATA/MOVIES/INTRO.FVF").string() +
        "); what it had written is removed again; install into another folder\n"))
        << text;
    EXPECT_EQ(text.find("ERROR"), text.rfind("ERROR")) << "one ERROR line";
    EXPECT_EQ(tree_entries(games), games_before)
        << "the files and folders the run made are gone, none that were there before";
    EXPECT_EQ(tree_files(earlier), earlier_files);
  }
  // The new folder gets no uninstall record, since nothing was left to remove. The earlier
  // installation keeps its own, with the same folders and files listed as before.
  EXPECT_FALSE(find_uninstall_entry(fresh).has_value());
  const std::optional<UninstallEntry> kept = find_uninstall_entry(earlier);
  ASSERT_TRUE(kept.has_value());
  ASSERT_TRUE(kept->created.has_value());
  EXPECT_EQ(kept->created->folders, earlier_entry->created->folders);
  EXPECT_EQ(kept->created->files, earlier_entry->created->files);
}

// The window runs the same installation on its worker: its lines end alike.
TEST_F(Install, TheWindowShowsTheFailureAsSetupLogsIt) {
  write_game_disc_folder(temp_ / "disc", false);
  const auto dir = temp_ / "Velmora PC";
  ScriptedPrompt prompt(true);
  // Reports 1000 free bytes for every path, far too few, so the run is refused on any machine
  // whatever its real disc holds.
  WindowOnTestThread window(SetupOptions{}, prompt, [](const std::filesystem::path&) {
    return std::optional<std::uint64_t>(1000);
  });
  window.install({(temp_ / "disc").string(), dir.string(), false, false});
  const SetupWindowModel& model = window.model();
  ASSERT_FALSE(model.log_lines().empty());
  // Only the start is compared, because the figures that follow depend on the sizes of the
  // programs built for this run.
  EXPECT_TRUE(model.log_lines().back().starts_with("ERROR: not enough free space for " +
                                                   dir.string()))
      << model.log_lines().back();
  EXPECT_EQ(model.status(), "The installation did not finish - see the messages below.");
  EXPECT_EQ(model.exit_code(), 1);
  EXPECT_FALSE(std::filesystem::exists(dir));
}

TEST(UninstallEntry, HoldsTheValuesOfTheInstallation) {
  const std::string text = uninstall_entry_text("/home/u/Games/Velmora PC", 600'000'000);
  // The size is given in units of 1024 bytes: 600,000,000 bytes make 585,937 whole units, and the
  // expected 606,417 is 20,480 more than that.
  EXPECT_EQ(text,
            "[Velmora_Korvel]\n"
            "DisplayName=Velmora (Korvel)\n"
            "UninstallString=\"/home/u/Games/Velmora PC/uninstall\" /uninstall\n"
            "DisplayIcon=/home/u/Games/Velmora PC/merix\n"
            "InstallLocation=/home/u/Games/Velmora PC\n"
            "Publisher=Korvel port (fan project)\n"
            "EstimatedSize=606417\n"
            "NoModify=1\n"
            "NoRepair=1\n");
  // The break is written as a backslash and the letter n, so the value stays on its line and the
  // real NoRepair=1 stays the only line of that key.
  EXPECT_NE(
      uninstall_entry_text("/tmp/a\nNoRepair=0", 0).find("InstallLocation=/tmp/a\\nNoRepair=0\n"),
      std::string::npos)
      << "a line break in a folder name cannot start a line";
}

TEST(Shortcut, QuotesTheProgramForTheDesktop) {
  TemporaryFolder temp;
  setenv("XDG_DATA_HOME", (temp / "data").c_str(), 1);
  ASSERT_TRUE(make_link(temp / "link.desktop", "/games/100% \"$fun\"/merix", "/games"));
  const Bytes text = read_bytes(temp / "link.desktop");
  const std::string s(text.begin(), text.end());
  // A percent sign is doubled, as it would otherwise start a field code. Quotes and dollar signs
  // get a backslash for the quoted argument, and that backslash is doubled again because the
  // desktop file format unescapes the value once before the command is split.
  EXPECT_NE(s.find("Exec=\"/games/100%% \\\\\"\\\\$fun\\\\\"/merix\"\n"), std::string::npos) << s;
}

TEST(DefaultSource, TakesTheFirstImageBesideTheProgramThatHoldsTheGame) {
  TemporaryFolder temp;
  write_bytes(temp / "a.iso", IsoBuilder().file("README.TXT", bytes_of("another disc")).build());
  write_bytes(temp / "b.ISO", game_disc_iso());
  write_bytes(temp / "c.iso", game_disc_iso());
  write_bytes(temp / "0.bin", game_disc_iso());  // Images without a sheet are not tried.
  // a.iso comes first by name but lacks the game's archives. b.ISO is next, which also shows that
  // the case of the extension does not matter, and it wins over c.iso, which holds the game as
  // well.
  EXPECT_EQ(default_disc_source(temp.path()), (temp / "b.ISO").string());
  // A folder that does not exist gives an empty string and no error, just as if no disc had been
  // found.
  EXPECT_EQ(default_disc_source(temp / "nowhere"), "");
}
