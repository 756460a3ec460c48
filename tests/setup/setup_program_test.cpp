// The setup program run as a user runs it: its command line, exit code and log.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <cstring>

#include "tests/setup/support/game_disc.h"
#include "tests/setup/support/iso_builder.h"
#include "tests/setup/support/temp_folder.h"

namespace {

// Runs within one test share temp_, so a later run finds what an earlier one installed or logged.
// Most tests use run(); the signal test calls start() and exit_code_of() separately, because it
// has to act on the process in between.
class SetupProgram : public ::testing::Test {
 protected:
  // Runs setup (or a copy of it) with the arguments in a home of the test's
  // own, without a display or a terminal; the exit code.
  int run(const std::vector<std::string>& arguments,
          const std::filesystem::path& program = SETUP_EXECUTABLE) {
    const pid_t pid = start(arguments, program);
    return pid > 0 ? exit_code_of(pid) : -1;
  }

  // Starts setup so; its process id, or -1.
  pid_t start(const std::vector<std::string>& arguments,
              const std::filesystem::path& program = SETUP_EXECUTABLE) {
    // argv points into these strings, so the list has to be complete before the first pointer is
    // taken: a later insertion could move the strings. It also has to live until posix_spawn
    // returns. The first entry is the program's path, which serves both as argv[0] and as the file
    // to run.
    std::vector<std::string> strings = {program.string()};
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    // The child gets this list in place of the test's own environment, so a variable set for the
    // test run reaches setup only if home_environment passes it on.
    std::vector<std::string> environment = home_environment(temp_ / "home");
    environment.emplace_back("PATH=/usr/bin:/bin");
    std::vector<char*> envp;
    for (std::string& s : environment) envp.push_back(s.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Reading standard input meets end of file at once, so a question from setup cannot hang the
    // test. Standard output stays the test's own.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // O_TRUNC empties the file at each start, so error_output() tells of the latest run alone.
    posix_spawn_file_actions_addopen(&actions, 2, (temp_ / "stderr").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
  }

  // Waits for the process to end; its exit code, or -1 when a signal ended it.
  static int exit_code_of(pid_t pid) {
    int status = 0;
    // This also reaps the process. Its id may be reused afterwards, so callers must not signal it
    // or wait for it again.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string error_output() const {
    const Bytes text = read_bytes(temp_ / "stderr");
    return std::string(text.begin(), text.end());
  }

  // Splits the log at its newlines. Text after the last newline is dropped: a line counts once it
  // has been ended.
  std::vector<std::string> log_lines() const {
    const Bytes text = read_bytes(temp_ / "home/state/merix_setup.log");
    std::vector<std::string> lines;
    std::string line;
    for (const std::uint8_t c : text) {
      if (c == '\n') {
        lines.push_back(line);
        line.clear();
      } else {
        line.push_back(static_cast<char>(c));
      }
    }
    return lines;
  }

  TemporaryFolder temp_;
};

}  // namespace

TEST_F(SetupProgram, SilentInstallationFromADiscImage) {
  write_bytes(temp_ / "velmora.iso", game_disc_iso());
  const auto dir = temp_ / "Velmora PC";
  ASSERT_EQ(run({"--silent", "--cd", (temp_ / "velmora.iso").string(), "--dir", dir.string()}), 0);

  EXPECT_EQ(read_bytes(dir / "merix"), read_bytes(MERIX_EXECUTABLE))
      << "the carried game program, byte for byte";
  struct stat info {};
  ASSERT_EQ(stat((dir / "merix").c_str(), &info), 0);
  EXPECT_NE(info.st_mode & S_IXUSR, 0u);
  // The uninstaller is a copy of setup itself, which is why other tests run it with setup's own
  // switches.
  EXPECT_EQ(read_bytes(dir / "uninstall"), read_bytes(SETUP_EXECUTABLE));
  EXPECT_EQ(tree_files(dir / "game/hd"), expected_hd_files());
  EXPECT_TRUE(std::filesystem::exists(temp_ / "home/data/applications/Velmora.desktop"));
  const std::vector<std::string> records = tree_entries(temp_ / "home/data/uninstall");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(records[0].starts_with("Velmora_Korvel-")) << records[0];

  const std::vector<std::string> lines = log_lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "setup started");
  EXPECT_EQ(lines[1], "defaults: cd '' dir '" + (temp_ / "home/Games/Velmora PC").string() + "'");
  EXPECT_EQ(lines[2], "Install to " + dir.string());
  EXPECT_EQ(lines.back(), "Done.");
}

TEST_F(SetupProgram, ADiscThatIsNotTheGamesFailsWithExitCode1) {
  write_bytes(temp_ / "other.iso",
              IsoBuilder().file("README.TXT", bytes_of("another disc")).build());
  EXPECT_EQ(
      run({"/SILENT", "/CD", (temp_ / "other.iso").string(), "/DIR", (temp_ / "out").string()}), 1);
  // back() on an empty list is undefined, so an empty log has to end the test here.
  ASSERT_FALSE(log_lines().empty());
  const std::string not_the_game =
      "ERROR: " + (temp_ / "other.iso").string() +
      " is not the Velmora CD (it does not hold both MERIX.ZIP and MERIXINS.ZIP); name the game "
      "disc's drive, image or folder with --cd";
  EXPECT_EQ(log_lines().back(), not_the_game);
  EXPECT_EQ(error_output(), not_the_game + "\n") << "the log's reason, on stderr";
  EXPECT_FALSE(std::filesystem::exists(temp_ / "out"));
}

TEST_F(SetupProgram, AMistypedSwitchIsNamedWithTheUsageAndEndsSetupBeforeItWritesAnything) {
  write_bytes(temp_ / "velmora.iso", game_disc_iso());
  const std::string disc = (temp_ / "velmora.iso").string();
  const std::string dir = (temp_ / "Velmora PC").string();
  struct Case {
    std::vector<std::string> arguments;
    std::string refusal;
  };
  // A value that is itself a switch is refused instead of being taken: in the last case '--cd'
  // does not become the folder. An absolute path also begins with '/', but is accepted as a value,
  // as after '/CD' in the third case, where the complaint is about the path that no switch
  // introduces.
  const Case cases[] = {
      {{"--silent", "--cd", disc, "--dri", dir}, "unknown argument '--dri'"},
      {{"--bogus"}, "unknown argument '--bogus'"},
      {{"/SILENT", "/CD", disc, dir}, "unknown argument '" + dir + "'"},
      // An uninstall with its folder forgotten, or a switch in its place.
      {{"--uninstall2"}, "'--uninstall2' needs a value after it"},
      {{"--silent", "--cd", disc, "/uninstall2"}, "'/uninstall2' needs a value after it"},
      {{"--uninstall2", "--quiet"}, "'--uninstall2' needs a value after it"},
      {{"--silent", "--dir", "--cd", disc}, "'--dir' needs a value after it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    EXPECT_EQ(run(c.arguments), 2);
    EXPECT_TRUE(error_output().starts_with("setup: " + c.refusal + "\n\nUsage:"))
        << error_output();
    // The file stderr comes from start(), which opens it for the child. The home folder is missing
    // from the list, so setup has not even made the folder for its log.
    EXPECT_EQ(tree_entries(temp_.path()), (std::vector<std::string>{"stderr", "velmora.iso"}))
        << "no log, no install folder, no record";
  }
}

TEST_F(SetupProgram, WithoutADisplayItInstallsAsWithSilentAndSaysSo) {
  write_bytes(temp_ / "velmora.iso", game_disc_iso());
  const auto dir = temp_ / "Velmora PC";
  EXPECT_EQ(run({"--cd", (temp_ / "velmora.iso").string(), "--dir", dir.string(), "--nodesktop"}),
            0);
  EXPECT_NE(error_output().find("no display"), std::string::npos) << error_output();
  EXPECT_TRUE(std::filesystem::exists(dir / "merix"));
  EXPECT_FALSE(std::filesystem::exists(temp_ / "home/Desktop/Velmora.desktop"));
  EXPECT_EQ(run({"--cd", "/nowhere"}), 1);
  EXPECT_EQ(run({"--help"}), 0);
}

TEST_F(SetupProgram, TheInstalledUninstallerRemovesEverythingItInstalled) {
  write_bytes(temp_ / "velmora.iso", game_disc_iso());
  const auto dir = temp_ / "home/Games/Velmora PC";
  ASSERT_EQ(run({"--silent", "--cd", (temp_ / "velmora.iso").string()}), 0);
  write_bytes(temp_ / "home/Documents/letter.txt", bytes_of("the user's own"));

  // Standard input is /dev/null, so the question meets end of file. Declining counts as success:
  // the exit code is 0 and the installation is still there, which the second uninstall needs.
  EXPECT_EQ(run({"--uninstall"}, dir / "uninstall"), 0)
      << "without a terminal to answer on, the question is answered No";
  EXPECT_TRUE(std::filesystem::exists(dir / "merix"));

  EXPECT_EQ(run({"/uninstall", "/quiet"}, dir / "uninstall"), 0);
  EXPECT_EQ(error_output(), "");
  std::vector<std::string> left = tree_entries(temp_ / "home");
  // Entries ending in '/' are folders. They are left out, so emptied folders in the home may
  // remain, while the list of files must match exactly.
  std::erase_if(left, [](const std::string& entry) { return entry.ends_with('/'); });
  EXPECT_EQ(left, (std::vector<std::string>{"Documents/letter.txt", "state/merix_setup.log"}));
  EXPECT_FALSE(std::filesystem::exists(dir)) << "nothing else was in it";
}

TEST_F(SetupProgram, ASetupOutsideTheInstallFolderUninstallsNothing) {
  write_bytes(temp_ / "velmora.iso", game_disc_iso());
  ASSERT_EQ(run({"--silent", "--cd", (temp_ / "velmora.iso").string()}), 0);
  const auto downloads = temp_ / "home/Downloads";
  std::filesystem::create_directories(downloads);
  std::filesystem::copy_file(SETUP_EXECUTABLE, downloads / "setup");
  // A folder named game beside the copied setup gives a mistaken uninstall something to delete,
  // which the comparisons with the earlier list would show.
  write_bytes(downloads / "game/notes.txt", bytes_of("another game folder"));
  // Taken after the installation and the copying, so both must survive. The list holds names, not
  // contents, so the log may change in the runs below.
  const std::vector<std::string> before = tree_entries(temp_ / "home");

  EXPECT_EQ(run({"--uninstall", "--quiet"}, downloads / "setup"), 1);
  EXPECT_NE(error_output().find("No installation found in " + downloads.string()),
            std::string::npos)
      << error_output();
  EXPECT_EQ(run({"--uninstall2", downloads.string(), "--quiet"}), 1);
  EXPECT_EQ(tree_entries(temp_ / "home"), before);
}

TEST_F(SetupProgram, InstallingFromTheInstallationsOwnDiscCopyIsRefusedAndChangesNothing) {
  write_bytes(temp_ / "velmora.iso", game_disc_iso());
  const auto dir = temp_ / "Velmora PC";
  ASSERT_EQ(run({"--silent", "--cd", (temp_ / "velmora.iso").string(), "--dir", dir.string()}), 0);
  const auto before = tree_files(dir);

  // game/cd is where the installation keeps its copy of the disc, so the source and the target of
  // the copying would be the same folder.
  EXPECT_EQ(run({"--silent", "--cd", (dir / "game/cd").string(), "--dir", dir.string()}), 1);
  EXPECT_EQ(tree_files(dir), before) << "every byte of the copy is intact";
  ASSERT_FALSE(log_lines().empty());
  EXPECT_EQ(log_lines().back(), "ERROR: the CD " + (dir / "game/cd").string() +
                                    " lies in the folder it would be copied to (" +
                                    (dir / "game/cd").string() +
                                    "); install from the disc itself or into another folder");
}

TEST_F(SetupProgram, AGameFolderOfTheUsersOwnNeedsForceAndOutlivesTheUninstaller) {
  write_bytes(temp_ / "velmora.iso", game_disc_iso());
  const auto dir = temp_ / "home/Games/Velmora PC";
  write_bytes(dir / "game/src/mywork.txt", bytes_of("the user's own game"));
  write_bytes(dir / "setup.log", bytes_of("the user's own log"));
  const std::vector<std::string> install = {"--silent", "--cd", (temp_ / "velmora.iso").string()};

  EXPECT_EQ(run(install), 1);
  EXPECT_EQ(tree_entries(dir),
            (std::vector<std::string>{"game/", "game/src/", "game/src/mywork.txt", "setup.log"}))
      << "nothing is written without --force";
  ASSERT_FALSE(log_lines().empty());
  EXPECT_EQ(log_lines().back(), "ERROR: " + (dir / "game").string() +
                                    " is not an installation of Velmora; add --force to "
                                    "install into it");

  std::vector<std::string> forced = install;
  forced.emplace_back("--force");
  ASSERT_EQ(run(forced), 0);
  EXPECT_EQ(run({"--uninstall", "--quiet"}, dir / "uninstall"), 0);
  EXPECT_EQ(tree_files(dir), (std::vector<std::pair<std::string, Bytes>>{
                                 {"game/src/mywork.txt", bytes_of("the user's own game")},
                                 {"setup.log", bytes_of("the user's own log")}}));
  // Folders count here too: game/ and game/src/ stay because they still hold the user's file.
  EXPECT_EQ(tree_entries(dir),
            (std::vector<std::string>{"game/", "game/src/", "game/src/mywork.txt", "setup.log"}));
  const std::vector<std::string> lines = log_lines();
  // The log names the kept folder game/src, not the file in it.
  for (const char* kept : {"game/src", "setup.log"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), "kept " + (dir / kept).string()), lines.end())
        << kept;
  }
}

TEST_F(SetupProgram, TwoInstallationsUninstallIndependently) {
  write_bytes(temp_ / "velmora.iso", game_disc_iso());
  const auto first = temp_ / "home/Games/First";
  const auto second = temp_ / "home/Games/Second";
  for (const auto& dir : {first, second}) {
    ASSERT_EQ(run({"--silent", "--cd", (temp_ / "velmora.iso").string(), "--dir", dir.string()}),
              0);
  }
  // Taken once both are in place, so it shows what the first uninstall does to the second
  // installation.
  const auto second_files = tree_files(second);

  EXPECT_EQ(run({"--uninstall", "--quiet"}, first / "uninstall"), 0);
  EXPECT_FALSE(std::filesystem::exists(first));
  EXPECT_EQ(tree_files(second), second_files);

  EXPECT_EQ(run({"--uninstall", "--quiet"}, second / "uninstall"), 0);
  EXPECT_FALSE(std::filesystem::exists(second));
  EXPECT_FALSE(std::filesystem::exists(temp_ / "home/data/uninstall")) << "no record is left";
}

namespace {

// True when an entry whose name starts with .setup- lies directly in the folder. Setup may not
// have made the folder yet, and files come and go while it is read; the error_code forms end the
// loop with false instead of throwing, and the caller looks again.
bool holds_setup_temporary(const std::filesystem::path& folder) {
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().filename().string().starts_with(".setup-")) return true;
  }
  return false;
}

// Catches setup in the act: once a file is being written under a temporary
// name in the folder, holds the process (SIGSTOP) and, when the file is still
// half written, sends the signal before letting it go on. False when setup
// ended before it was caught.
bool signal_while_it_writes_in(pid_t pid, const std::filesystem::path& folder, int signal) {
  for (;;) {
    siginfo_t info{};
    // WNOWAIT leaves an ended process for exit_code_of() to reap. With WNOHANG the call succeeds
    // even when nothing has ended; si_pid is then 0, so the comparison with pid tells the two
    // apart.
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == pid)
      return false;
    if (!holds_setup_temporary(folder)) continue;
    kill(pid, SIGSTOP);
    info = {};
    // kill() can return before the process has stopped, so the stop is awaited here. WEXITED is
    // included because the process may have ended first, which waiting for a stop alone would not
    // report.
    waitid(P_PID, static_cast<id_t>(pid), &info, WSTOPPED | WEXITED | WNOWAIT);
    if (info.si_code != CLD_STOPPED) return false;
    // Looked at again now that the process is held: setup may have finished the file between the
    // first look and the stop. If so, it is let go on and the polling resumes.
    const bool caught = holds_setup_temporary(folder);
    // Sent while the process is held, the signal stays pending and takes effect once SIGCONT lets
    // it run.
    if (caught) kill(pid, signal);
    kill(pid, SIGCONT);
    if (caught) return true;
  }
}

}  // namespace

TEST_F(SetupProgram, ASignalStopsTheInstallationWhichRemovesWhatItMadeAndEndsAsTheSignalDoes) {
  // A disc whose copy and unpacking take long enough to be caught half way:
  // a large file copied first and a large member unpacked first.
  const Bytes large(4u << 20, 0x5A);
  write_bytes(temp_ / "large disc/BIG.DAT", large);
  write_game_disc_folder(temp_ / "large disc", false);
  // Written after the rest of the disc, so that this archive with the large member is the one that
  // stays.
  write_bytes(temp_ / "large disc/MERIXINS.ZIP",
              game_installer_archive({stored_entry("BIG.DAT", large)}));

  const auto earlier = temp_ / "home/Games/Earlier";
  ASSERT_EQ(run({"--silent", "--cd", (temp_ / "large disc").string(), "--dir", earlier.string()}),
            0);
  write_bytes(earlier / "game/hd/SAVEGAME/SAVE1.GAM", bytes_of("a saved game"));
  const auto fresh = temp_ / "home/Games/Velmora PC";
  // The two targets differ in what a stop must leave intact: here a folder with just the user's
  // file, in the other a finished installation with a saved game.
  write_bytes(fresh / "notes.txt", bytes_of("the user's own, there before"));
  // The snapshots are taken once, before the loops. Each of the 12 runs (3 signals, 2 phases, 2
  // folders) must return the home to this state, or the runs after it fail too.
  const std::vector<std::string> home_before = tree_entries(temp_ / "home");
  const auto earlier_before = tree_files(earlier);
  const std::vector<std::string> records = tree_entries(temp_ / "home/data/uninstall");
  ASSERT_EQ(records.size(), 1u);
  const auto record = temp_ / "home/data/uninstall" / records[0];
  const Bytes record_before = read_bytes(record);

  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    for (const char* phase : {"cd", "hd"}) {
      for (const auto& dir : {fresh, earlier}) {
        SCOPED_TRACE(std::string(strsignal(signal)) + ", writing in " + phase + ", " +
                     dir.filename().string());
        const pid_t pid = start({"--silent", "--cd", (temp_ / "large disc").string(), "--dir",
                                 dir.string(), "--nodesktop", "--nostartmenu"});
        ASSERT_GT(pid, 0);
        const bool caught = signal_while_it_writes_in(pid, dir / "game" / phase, signal);
        // Called before the assertion, so the process is reaped even when it was not caught.
        const int exit_code = exit_code_of(pid);
        ASSERT_TRUE(caught) << "setup ended with " << exit_code << " before it was caught";

        // For SIGINT (2) this is 130, for SIGTERM (15) 143 and for SIGHUP (1) 129. exit_code_of()
        // gives -1 for a process that a signal killed, so setup has to handle the signal and exit
        // by itself with this code.
        EXPECT_EQ(exit_code, 128 + signal);
        const std::vector<std::string> lines = log_lines();
        ASSERT_FALSE(lines.empty());
        const std::string& stopped = lines.back();
        EXPECT_TRUE(
            stopped.starts_with("The installation in " + dir.string() + " was stopped; the "))
            << stopped;
        EXPECT_TRUE(stopped.ends_with(dir == earlier
                                          ? ", and the earlier installation's record is put back"
                                          : " it had made are removed again"))
            << stopped;
        EXPECT_EQ(error_output(), stopped + "\n") << "the one line, on the terminal too";
        // Shows that the signal came in the intended phase: the line is absent while the disc is
        // copied and present once the unpacking has begun. This needs a log that starts anew with
        // each run, since earlier hd runs log the same line.
        const bool unpacking =
            std::find(lines.begin(), lines.end(), "Setting up the game files ...") != lines.end();
        EXPECT_EQ(unpacking, std::string(phase) == "hd");
        EXPECT_EQ(tree_entries(temp_ / "home"), home_before) << "no .setup-* file is left";
        EXPECT_EQ(tree_files(earlier), earlier_before);
        EXPECT_EQ(read_bytes(record), record_before);
      }
    }
  }
}
