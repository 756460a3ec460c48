// What an installation that cannot finish leaves: one that is stopped, runs
// out of memory or fails to write removes what it made, and only that.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <thread>

#include "setup/core/install.h"
#include "setup/core/install_stop.h"
#include "setup/core/setup_log.h"
#include "setup/core/setup_main.h"
#include "setup/core/uninstall_entry.h"
#include "setup/window_model/setup_window_model.h"
#include "tests/setup/support/game_disc.h"
#include "tests/setup/support/limited_child.h"
#include "tests/setup/support/log_capture.h"
#include "tests/setup/support/scripted_prompt.h"
#include "tests/setup/support/temp_folder.h"

namespace {

bool has_setup_temporary(const std::filesystem::path& folder) {
  const std::vector<std::string> entries = tree_entries(folder);
  return std::any_of(entries.begin(), entries.end(), [](const std::string& entry) {
    return std::filesystem::path(entry).filename().string().starts_with(".setup-");
  });
}

// A setup started where no display can be opened.
class WithoutDisplay final : public SetupFrontEnd {
 public:
  bool open_display() override { return false; }
  UserPrompt& message_boxes() override { return prompt_; }
  int run_window(const SetupOptions&) override { return 0; }

 private:
  ScriptedPrompt prompt_{false};
};

// Installs into a temporary home whose XDG folders are its own, from the
// game's disc beside it.
class InstallCleanUp : public ::testing::Test {
 protected:
  InstallCleanUp() {
    use_home(temp_ / "home");
    write_game_disc_folder(disc_, false);
  }

  bool install(const std::filesystem::path& dir, const ProgressCallback& progress,
               bool force = false) {
    SetupOptions options{disc_.string(), dir.string(), false, false, force};
    return do_install(options, progress);
  }

  // Installs there from a disc with one more file than the one beside the
  // test, so that its record differs from what a later run would write.
  void install_earlier(const std::filesystem::path& dir) {
    write_game_disc_folder(temp_ / "older disc", false);
    write_bytes(temp_ / "older disc/EXTRA.TXT", bytes_of("only on the older disc"));
    SetupOptions options{(temp_ / "older disc").string(), dir.string(), false, false};
    ASSERT_TRUE(do_install(options, nullptr));
  }

  static void expect_stopped(const std::string& line, const std::filesystem::path& dir,
                             bool earlier) {
    EXPECT_TRUE(line.starts_with("The installation in " + dir.string() + " was stopped; the "))
        << line;
    EXPECT_TRUE(line.ends_with(earlier ? " it had made are removed again, and the earlier "
                                         "installation's record is put back"
                                       : " it had made are removed again"))
        << line;
  }

  TemporaryFolder temp_;
  const std::filesystem::path disc_ = temp_ / "disc";
  LogCapture log_;
};

}  // namespace

TEST_F(InstallCleanUp, AStopMidCopyLeavesAnEarlierInstallationAndItsRecordByteForByte) {
  const std::filesystem::path dir = temp_ / "Velmora PC";
  install_earlier(dir);
  write_bytes(dir / "game/hd/SAVEGAME/SAVE1.GAM", bytes_of("a saved game"));
  const std::filesystem::path record = uninstall_entry_path(dir);
  const Bytes record_before = read_bytes(record);
  const auto files_before = tree_files(dir);
  const auto entries_before = tree_entries(dir);

  EXPECT_FALSE(install(dir, [](std::uint64_t, std::uint64_t) { request_install_stop(); }));

  expect_stopped(log_.lines().back(), dir, true);
  EXPECT_EQ(tree_entries(dir), entries_before) << "no .setup-* file is left";
  EXPECT_EQ(tree_files(dir), files_before);
  EXPECT_EQ(read_bytes(record), record_before);
  EXPECT_FALSE(install_stop_requested()) << "the next installation runs";
}

// While the disc is copied, the user puts a file in a folder the run made
// and one of their own in place of a file the run wrote.
TEST_F(InstallCleanUp, WhatTheUserPutsInTheRunsFoldersOrAtItsPathsWhileItRunsOutlivesTheStop) {
  const std::filesystem::path dir = temp_ / "Velmora PC";
  write_bytes(dir / "notes.txt", bytes_of("the user's own, there before"));
  const std::filesystem::path written = dir / "game/cd/DATA/EMPTY.DAT";

  EXPECT_FALSE(install(dir, [&](std::uint64_t, std::uint64_t) {
    if (install_stop_requested()) return;
    ASSERT_TRUE(std::filesystem::exists(written)) << "copied before the first progress";
    write_bytes(dir / "game/cd/mine.txt", bytes_of("put there while it ran"));
    // Saved as an editor saves: a new file renamed over the old one.
    write_bytes(dir / "game/cd/DATA/new", bytes_of("the user's own, at a path the run wrote"));
    std::filesystem::rename(dir / "game/cd/DATA/new", written);
    request_install_stop();
  }));

  expect_stopped(log_.lines().back(), dir, false);
  EXPECT_EQ(tree_files(dir),
            (std::vector<std::pair<std::string, Bytes>>{
                {"game/cd/DATA/EMPTY.DAT", bytes_of("the user's own, at a path the run wrote")},
                {"game/cd/mine.txt", bytes_of("put there while it ran")},
                {"notes.txt", bytes_of("the user's own, there before")}}));
  EXPECT_EQ(tree_entries(dir),
            (std::vector<std::string>{"game/", "game/cd/", "game/cd/DATA/",
                                      "game/cd/DATA/EMPTY.DAT", "game/cd/mine.txt", "notes.txt"}))
      << "the folders the run made and left empty are gone";
  EXPECT_FALSE(find_uninstall_entry(dir).has_value());
  EXPECT_FALSE(std::filesystem::exists(uninstall_entries_dir()));
}

// A folder of the user's own where the run writes the game program, the
// uninstaller or a game file: the write fails and the run with it.
TEST_F(InstallCleanUp, AFailedWriteOfTheProgramTheUninstallerOrAGameFileFailsTheInstallation) {
  struct Case {
    const char* in_the_way;
    bool force;  // The game folder is there before the run.
  };
  const Case cases[] = {{"merix", false}, {"uninstall", false}, {"game/hd/SOUND.CFG", true}};
  // A file the run writes twice is its own as the second file too.
  write_bytes(disc_ / "MERIXINS.ZIP",
              game_installer_archive({stored_entry("A/TWICE.DAT", bytes_of("written first")),
                                      stored_entry("B/TWICE.DAT", bytes_of("then again"))}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in_the_way);
    const std::filesystem::path dir =
        temp_ /
        ("Velmora in the way of " + std::filesystem::path(c.in_the_way).filename().string());
    write_bytes(dir / c.in_the_way / "user.txt", bytes_of("the user's own"));
    const std::vector<std::string> before = tree_entries(dir);

    EXPECT_FALSE(install(dir, nullptr, c.force));

    EXPECT_EQ(log_.lines().back(),
              "ERROR: the installation in " + dir.string() + " failed: Is a directory (writing " +
                  (dir / c.in_the_way).string() +
                  "); what it had written is removed again; install into another folder");
    EXPECT_EQ(tree_entries(dir), before);
    EXPECT_EQ(read_bytes(dir / c.in_the_way / "user.txt"), bytes_of("the user's own"));
    EXPECT_FALSE(find_uninstall_entry(dir).has_value());
  }
}

TEST_F(InstallCleanUp, RunningOutOfMemoryWhileItWritesRemovesWhatItMadeAndSaysWhatToDo) {
  const std::filesystem::path dir = temp_ / "Velmora PC";
  write_bytes(dir / "notes.txt", bytes_of("the user's own, there before"));
  const std::string out_of_memory =
      "ERROR: the installation in " + dir.string() +
      " failed: out of memory; what it had written is removed again; close other programs, or "
      "allow setup more memory, and install again";

  // A seam: the allocation fails where the progress is told, mid-copy.
  EXPECT_FALSE(install(dir, [](std::uint64_t, std::uint64_t) { throw std::bad_alloc(); }));
  EXPECT_EQ(log_.lines().back(), out_of_memory);
  EXPECT_EQ(tree_entries(dir), std::vector<std::string>{"notes.txt"});

#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "under AddressSanitizer a failed allocation ends the process with its report "
                  "instead of throwing, so the real limit is left to the release build";
#else
  // The real thing: an archive member too large for the memory setup may
  // take. Above 64 MiB, no heap that a thread of an earlier test left in
  // reserve can serve it either: only a new mapping, which the limit refuses.
  {
    ZipEntry huge = stored_entry("HUGE.DAT", Bytes(72u << 20, 0x5A));
    huge.method = 8;  // Deflated: its data is read whole before it is inflated.
    write_bytes(disc_ / "MERIXINS.ZIP", game_installer_archive({huge}));
  }
  ChildLimits limits;
  limits.more_memory_bytes = 12u << 20;
  const int exit_code = run_in_limited_child(limits, [&] {
    std::vector<std::string> arguments = {"setup",        "--silent", "--cd",
                                          disc_.string(), "--dir",    dir.string()};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    WithoutDisplay front_end;
    return setup_main(static_cast<int>(argv.size()), argv.data(), front_end);
  });
  EXPECT_EQ(exit_code, 1);
  const Bytes log = read_bytes(setup_log_path());
  EXPECT_TRUE(std::string(log.begin(), log.end()).ends_with("\n" + out_of_memory + "\n"))
      << std::string(log.begin(), log.end());
  EXPECT_EQ(tree_entries(dir), std::vector<std::string>{"notes.txt"});
#endif
}

// Cancel and Yes while the disc is copied, through the window's model with
// the real installation on its worker.
TEST_F(InstallCleanUp, TheWindowsStopEndsTheProcessOnlyOnceTheRunHasRemovedWhatItMade) {
  const std::filesystem::path dir = temp_ / "Velmora PC";
  write_bytes(dir / "notes.txt", bytes_of("the user's own, there before"));
  ScriptedPrompt yes(true);
  std::atomic<bool> copying = false;
  SetupWindowModel model(
      SetupOptions{}, yes,
      {[&](const SetupOptions& options, const ProgressCallback& progress) {
         return do_install(options, [&](std::uint64_t done, std::uint64_t total) {
           progress(done, total);
           copying = true;
           // Held mid-copy until the window asks for the stop.
           while (!install_stop_requested()) std::this_thread::yield();
         });
       },
       [](const std::filesystem::path&, const std::filesystem::path&) { return false; }});
  model.press_install({disc_.string(), dir.string(), false, false});
  while (!copying) std::this_thread::yield();

  EXPECT_EQ(model.request_close(), WindowFate::ends_process);

  ASSERT_EQ(yes.shown().size(), 2u);
  EXPECT_EQ(yes.shown()[0], "? Velmora setup: Stop the installation?");
  ASSERT_FALSE(model.log_lines().empty());
  expect_stopped(model.log_lines().back(), dir, false);
  EXPECT_EQ(yes.shown()[1], "i Velmora setup: " + model.log_lines().back());
  EXPECT_EQ(tree_entries(dir), std::vector<std::string>{"notes.txt"});
  EXPECT_FALSE(has_setup_temporary(temp_.path()));
}
