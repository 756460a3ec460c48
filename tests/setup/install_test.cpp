#include "setup/core/install.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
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
const std::string kNotTheGame =
    " is not the Velmora CD (it does not hold both MERIX.ZIP and MERIXINS.ZIP); " + kNameTheDisc;

// Installs into a temporary home whose XDG folders are its own.
class Install : public ::testing::Test {
 protected:
  Install() { use_home(temp_ / "home"); }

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
  std::vector<std::pair<std::uint64_t, std::uint64_t>> steps_;
};

}  // namespace

TEST_F(Install, EveryFormOfTheDiscInstallsTheSameTree) {
  const Bytes iso = game_disc_iso();
  write_game_disc_folder(temp_ / "folder", false);
  write_bytes(temp_ / "disc.iso", iso);
  write_bin_cue(temp_.path(), "mode1", iso, RawLayout::mode1, 30);
  write_bin_cue(temp_.path(), "mode2", iso, RawLayout::mode2_form1, 30);
  write_bytes(temp_ / "v1.nrg", nero_image(iso, false, 30, NeroFooter::v1_daoi));
  write_bytes(temp_ / "v2.nrg", nero_image(iso, true, 30, NeroFooter::v2_daox));

  FileList disc = game_disc_files();
  std::sort(disc.begin(), disc.end());
  const std::vector<std::string> sources = {"folder",    "disc.iso", "mode1.cue",
                                            "mode2.cue", "v1.nrg",   "v2.nrg"};
  for (const std::string& name : sources) {
    SCOPED_TRACE(name);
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
  ASSERT_TRUE(install((temp_ / "disc").string(), "~/Games/Velmora PC/"));

  struct stat info {};
  ASSERT_EQ(stat((dir / "merix").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  ASSERT_EQ(stat((dir / "uninstall").c_str(), &info), 0);
  EXPECT_NE(info.st_mode & S_IXUSR, 0u);
  EXPECT_EQ(read_bytes(dir / "uninstall"), read_bytes("/proc/self/exe"));

  std::uint64_t copied = 0;
  for (const auto& [path, data] : tree_files(dir / "game/cd")) copied += data.size();
  const Bytes record = read_bytes(uninstall_entry_path(dir));
  const Bytes values = bytes_of(uninstall_entry_text(dir, copied) + "\n[Manifest]\n");
  ASSERT_GE(record.size(), values.size());
  EXPECT_EQ(Bytes(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(values.size())),
            values);

  const std::string link =
      "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Velmora\nComment=Velmora\n"
      "Exec=\"" +
      (dir / "merix").string() + "\"\nPath=" + dir.string() +
      "\nTerminal=false\nCategories=Game;\n";
  EXPECT_EQ(read_bytes(temp_ / "home/data/applications/Velmora.desktop"), bytes_of(link));
  EXPECT_EQ(read_bytes(temp_ / "home/Desktop/Velmora.desktop"), bytes_of(link));
  EXPECT_EQ(log_.lines()[0], "Install to " + dir.string());
  EXPECT_EQ(log_.lines()[1], "Copying folder " + (temp_ / "disc").string() + " ...");
}

TEST_F(Install, ShortcutsFollowTheirFlagsAndTheUserDirsFile) {
  write_game_disc_folder(temp_ / "disc", false);
  write_bytes(temp_ / "home/config/user-dirs.dirs",
              bytes_of("# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"));
  SetupOptions options{(temp_ / "disc").string(), (temp_ / "one").string(), true, false};
  ASSERT_TRUE(do_install(options, nullptr));
  EXPECT_TRUE(std::filesystem::exists(temp_ / "home/Schreibtisch/Velmora.desktop"));
  EXPECT_FALSE(std::filesystem::exists(temp_ / "home/data/applications/Velmora.desktop"));

  std::filesystem::remove(temp_ / "home/Schreibtisch/Velmora.desktop");
  options = {(temp_ / "disc").string(), (temp_ / "two").string(), false, false};
  ASSERT_TRUE(do_install(options, nullptr));
  EXPECT_FALSE(std::filesystem::exists(temp_ / "home/Schreibtisch/Velmora.desktop"));
  EXPECT_FALSE(std::filesystem::exists(temp_ / "home/data/applications"));
}

TEST_F(Install, ReportsWhyItFails) {
  write_bytes(temp_ / "other.iso",
              IsoBuilder().file("MERIX.ZIP", bytes_of("only one of the archives")).build());
  const std::string game = (temp_ / "disc").string();
  write_game_disc_folder(temp_ / "disc", false);
  write_bytes(temp_ / "blocked/game/cd", bytes_of("a file where the copy goes"));
  write_bytes(temp_ / "file", bytes_of("a file where the install folder goes"));
  write_bytes(temp_ / "game file/game", bytes_of("a file where the game folder goes"));
  std::filesystem::create_symlink(temp_ / "nothing", temp_ / "dangling");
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
  const Case cases[] = {
      {"", (temp_ / "a").string(), false,
       "ERROR: no disc of the game was found: name its drive, image or folder with --cd"},
      {(temp_ / "nothing.iso").string(), (temp_ / "a").string(), false,
       "ERROR: the CD " + (temp_ / "nothing.iso").string() + " does not exist; " + kNameTheDisc},
      {(temp_ / "file").string(), (temp_ / "a").string(), false,
       "ERROR: the CD " + (temp_ / "file").string() + " is not a readable disc, image or folder; " +
           kNameTheDisc},
      {(temp_ / "other.iso").string(), (temp_ / "a").string(), false,
       "ERROR: " + (temp_ / "other.iso").string() + kNotTheGame},
      {game, "", false, "ERROR: no install folder was chosen"},
      {game, (temp_ / "file").string(), false, in_the_way(temp_ / "file", temp_ / "file")},
      {game, (temp_ / "file/Velmora").string(), false,
       in_the_way(temp_ / "file/Velmora", temp_ / "file")},
      {game, (temp_ / "dangling/Velmora").string(), false,
       in_the_way(temp_ / "dangling/Velmora", temp_ / "dangling")},
      {game, (temp_ / "game file").string(), true,
       in_the_way(temp_ / "game file/game/hd", temp_ / "game file/game")},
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
    EXPECT_EQ(log_.lines().back(), c.error);
  }
  EXPECT_EQ(read_bytes(temp_ / "blocked/game/cd"), bytes_of("a file where the copy goes"));
}

TEST_F(Install, RefusesADiscThatLiesInTheFolderItWouldBeCopiedTo) {
  const auto dir = temp_ / "Velmora PC";
  write_game_disc_folder(temp_ / "disc", false);
  ASSERT_TRUE(install((temp_ / "disc").string(), dir.string()));
  write_game_disc_folder(dir / "game/cd/backup", false);
  write_bytes(dir / "game/cd/velmora.iso", game_disc_iso());
  std::filesystem::create_directory_symlink(dir / "game/cd", temp_ / "link to the copy");
  const auto files = tree_files(dir);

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
  void run_window(const SetupOptions&) override { throw std::bad_alloc(); }

 private:
  ScriptedPrompt prompt_{false};
};

TEST_F(Install, RunningOutOfMemoryEndsSetupWithAClearErrorAndExitCode1) {
  MemoryStarvedFrontEnd front_end;
  std::string program = "setup";
  char* argv[] = {program.data(), nullptr};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(setup_main(1, argv, front_end), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ERROR: out of memory\n");
  const Bytes log = read_bytes(setup_log_path());
  EXPECT_TRUE(std::string(log.begin(), log.end()).ends_with("\nERROR: out of memory\n"));
}

// A display whose window installs at once with the choices it opened with, as
// a user who presses Install.
class InstallingFrontEnd final : public SetupFrontEnd {
 public:
  bool open_display() override { return true; }
  UserPrompt& message_boxes() override { return prompt_; }
  void run_window(const SetupOptions& choices) override { do_install(choices, {}); }

 private:
  ScriptedPrompt prompt_{false};
};

TEST_F(Install, SetupTellsWhyItFailsOnTheTerminalAsInItsLogWithTheWindowAndWithout) {
  write_bytes(temp_ / "other/README.TXT", bytes_of("a folder of another disc"));
  write_bytes(temp_ / "empty.iso", IsoBuilder().build());
  write_bytes(temp_ / "text.iso", bytes_of("not an image at all"));
  const auto not_readable = [&](const char* name) {
    return "ERROR: the CD " + (temp_ / name).string() + " is not a readable disc, image or folder; " +
           kNameTheDisc;
  };
  const auto not_the_game = [&](const char* name) {
    return "ERROR: " + (temp_ / name).string() + kNotTheGame;
  };
  const std::string none_found =
      "ERROR: no disc of the game was found: name its drive, image or folder with --cd";
  struct Case {
    std::vector<std::string> disc;  // the switch and its argument, or nothing
    std::string error;
  };
  const Case cases[] = {
      {{"--cd", (temp_ / "other").string()}, not_the_game("other")},
      {{"--cd", (temp_ / "empty.iso").string()}, not_the_game("empty.iso")},
      {{"--cd", (temp_ / "nowhere").string()},
       "ERROR: the CD " + (temp_ / "nowhere").string() + " does not exist; " + kNameTheDisc},
      {{"--cd", (temp_ / "text.iso").string()}, not_readable("text.iso")},
      {{}, none_found},
  };
  for (const bool silent : {true, false}) {
    for (const Case& c : cases) {
      std::vector<std::string> arguments = {"setup", "--dir", (temp_ / "out").string()};
      arguments.insert(arguments.end(), c.disc.begin(), c.disc.end());
      if (silent) arguments.emplace_back("--silent");
      SCOPED_TRACE(::testing::PrintToString(arguments));
      std::vector<char*> argv;
      for (std::string& argument : arguments) argv.push_back(argument.data());
      argv.push_back(nullptr);
      InstallingFrontEnd front_end;

      ::testing::internal::CaptureStderr();
      const int exit_code = setup_main(static_cast<int>(arguments.size()), argv.data(), front_end);
      const std::string terminal = ::testing::internal::GetCapturedStderr();

      EXPECT_EQ(exit_code, silent ? 1 : 0) << "the window's end is no failure";
      EXPECT_EQ(terminal, c.error + "\n");
      const Bytes log = read_bytes(setup_log_path());
      EXPECT_TRUE(std::string(log.begin(), log.end()).ends_with("\n" + c.error + "\n"));
    }
  }
  EXPECT_FALSE(std::filesystem::exists(temp_ / "out"));
}

TEST_F(Install, TheRecordListsWhatTheInstallationMadeInItsFolder) {
  write_game_disc_folder(temp_ / "disc", false);
  const auto dir = temp_ / "Velmora PC";
  write_bytes(dir / "notes.txt", bytes_of("the user's own, there before"));
  ASSERT_TRUE(install((temp_ / "disc").string(), dir.string()));

  const std::optional<UninstallEntry> entry = find_uninstall_entry(dir);
  ASSERT_TRUE(entry.has_value());
  ASSERT_TRUE(entry->created.has_value());
  std::vector<std::string> recorded;
  for (const auto& folder : entry->created->folders) recorded.push_back(folder.string() + "/");
  for (const auto& file : entry->created->files) recorded.push_back(file.string());
  std::sort(recorded.begin(), recorded.end());
  std::vector<std::string> present = tree_entries(dir);
  std::erase(present, "notes.txt");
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
  return [budget, folder](const std::filesystem::path&) -> std::optional<std::uint64_t> {
    return budget - std::min(budget, bytes_below(folder));
  };
}

// A byte count as setup shows it: megabytes with one decimal, rounded up or down.
std::string megabytes(std::uint64_t bytes, bool round_up) {
  const std::uint64_t tenths = (bytes + (round_up ? 99'999 : 0)) / 100'000;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MB";
}

}  // namespace

TEST_F(Install, TooLittleRoomIsRefusedWithWhatIsNeededAndWhatIsFreeBeforeTheCopyOrTheUnpacking) {
  write_game_disc_folder(temp_ / "disc", false);
  const auto dir = temp_ / "Velmora PC";
  write_bytes(dir / "notes.txt", bytes_of("the user's own, there before"));
  std::filesystem::create_directory(dir / "mods");
  const std::vector<std::string> before = tree_entries(temp_.path());

  std::uint64_t hd_bytes = 0;
  for (const auto& [name, data] : expected_hd_files()) hd_bytes += data.size();
  const std::uint64_t programs = read_bytes(SETUP_TEST_CARRIED_PROGRAM).size() +
                                 std::filesystem::file_size("/proc/self/exe");
  const std::uint64_t disc = bytes_below(temp_ / "disc");
  const std::uint64_t users = bytes_below(dir);
  const auto refusal = [&](std::uint64_t needed, std::uint64_t free) {
    return "ERROR: not enough free space for " + dir.string() + ": installing needs " +
           megabytes(needed, true) + " more and " + megabytes(free, false) +
           " are free; make room on that disc, or install into another folder";
  };
  struct Case {
    const char* what;
    std::uint64_t budget;
    std::string error;  // Empty: it installs.
  };
  const std::uint64_t enough = users + disc + programs + hd_bytes;
  const Case cases[] = {
      {"no room for the copy", enough - hd_bytes - 1,
       refusal(disc + programs, disc + programs - 1)},
      {"no room to unpack", enough - 1, refusal(hd_bytes + programs, hd_bytes + programs - 1)},
      {"just enough", enough, ""},
      {"again, with no room but what the files it replaces hold", enough, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetupOptions options{(temp_ / "disc").string(), dir.string(), false, false};
    const bool installed = do_install(options, nullptr, disc_of(c.budget, dir));
    EXPECT_EQ(installed, c.error.empty());
    if (installed) continue;
    EXPECT_EQ(log_.lines().back(), c.error);
    EXPECT_EQ(tree_entries(temp_.path()), before) << "what the run made is gone, the user's files stay";
    EXPECT_FALSE(find_uninstall_entry(dir).has_value());
  }
  EXPECT_EQ(read_bytes(dir / "notes.txt"), bytes_of("the user's own, there before"));
}

// The disc's largest file cannot be written: a real write fails, in a child
// whose files may not grow that large.
TEST_F(Install, AWriteThatFailsEndsWithOneErrorAndRemovesWhatTheRunMadeButNothingElse) {
  write_game_disc_folder(temp_ / "disc", false);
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
  std::mutex mutex;
  std::condition_variable woken;
  SetupWindowModel model(
      SetupOptions{}, prompt,
      {[](const SetupOptions& options, const ProgressCallback& progress) {
         return do_install(options, progress, [](const std::filesystem::path&) {
           return std::optional<std::uint64_t>(1000);
         });
       },
       [](const std::filesystem::path&, const std::filesystem::path&) { return false; }});
  model.set_wake([&] {
    const std::lock_guard lock(mutex);
    woken.notify_all();
  });
  model.press_install({(temp_ / "disc").string(), dir.string(), false, false});
  while (!model.install_enabled()) {
    std::unique_lock lock(mutex);
    woken.wait_for(lock, std::chrono::milliseconds(50));
    lock.unlock();
    model.take_messages();
  }
  ASSERT_FALSE(model.log_lines().empty());
  EXPECT_TRUE(model.log_lines().back().starts_with("ERROR: not enough free space for " +
                                                   dir.string()))
      << model.log_lines().back();
  EXPECT_EQ(model.status(), "The installation did not finish - see the messages above.");
  EXPECT_FALSE(std::filesystem::exists(dir));
}

TEST(UninstallEntry, HoldsTheValuesOfTheInstallation) {
  const std::string text = uninstall_entry_text("/home/u/Games/Velmora PC", 600'000'000);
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
  EXPECT_NE(s.find("Exec=\"/games/100%% \\\\\"\\\\$fun\\\\\"/merix\"\n"), std::string::npos) << s;
}

TEST(DefaultSource, TakesTheFirstImageBesideTheProgramThatHoldsTheGame) {
  TemporaryFolder temp;
  write_bytes(temp / "a.iso", IsoBuilder().file("README.TXT", bytes_of("another disc")).build());
  write_bytes(temp / "b.ISO", game_disc_iso());
  write_bytes(temp / "c.iso", game_disc_iso());
  write_bytes(temp / "0.bin", game_disc_iso());  // Images without a sheet are not tried.
  EXPECT_EQ(default_disc_source(temp.path()), (temp / "b.ISO").string());
  EXPECT_EQ(default_disc_source(temp / "nowhere"), "");
}
