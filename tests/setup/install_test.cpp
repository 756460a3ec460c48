#include "setup/core/install.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "setup/core/carried_program.h"
#include "setup/core/default_source.h"
#include "setup/core/setup_log.h"
#include "setup/core/setup_main.h"
#include "setup/core/shortcuts.h"
#include "setup/core/uninstall_entry.h"
#include "tests/setup/support/disc_images.h"
#include "tests/setup/support/game_disc.h"
#include "tests/setup/support/iso_builder.h"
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
  const auto cannot_create = [](const std::filesystem::path& folder, const std::string& reason) {
    return "ERROR: cannot create the install folder " + folder.string() + ": " + reason +
           "; install into another folder, or get the rights to create this one";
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
      {game, (temp_ / "file").string(), false, cannot_create(temp_ / "file", "File exists")},
      {game, (temp_ / "file/Velmora").string(), false,
       cannot_create(temp_ / "file/Velmora", "Not a directory")},
      {game, (temp_ / "game file").string(), true,
       cannot_create(temp_ / "game file/game/hd", "Not a directory")},
      {game, (temp_ / "blocked").string(), false,
       "ERROR: " + (temp_ / "blocked/game").string() +
           " is not an installation of Velmora; add --force to install into it"},
      {game, (temp_ / "blocked").string(), true, "ERROR: copying the CD failed"},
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

TEST_F(Install, RunningOutOfMemoryEndsTheInstallationWithAClearError) {
  write_game_disc_folder(temp_ / "disc", false);
  SetupOptions options{(temp_ / "disc").string(), (temp_ / "out").string(), false, false};
  EXPECT_FALSE(do_install(options, [](std::uint64_t, std::uint64_t) { throw std::bad_alloc(); }));
  EXPECT_EQ(log_.lines().back(), "ERROR: out of memory");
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
