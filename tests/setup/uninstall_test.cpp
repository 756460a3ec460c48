#include "setup/core/uninstall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "setup/core/install.h"
#include "setup/core/setup_log.h"
#include "setup/core/shortcuts.h"
#include "setup/core/uninstall_entry.h"
#include "setup/core/uninstall_stages.h"
#include "tests/setup/support/game_disc.h"
#include "tests/setup/support/log_capture.h"
#include "tests/setup/support/scripted_prompt.h"
#include "tests/setup/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kRemoveQuestion =
    "? Velmora uninstall: Remove Velmora (Korvel) and its saved games?";

// A home of its own with the game's disc beside it.
class Uninstall : public ::testing::Test {
 protected:
  Uninstall() {
    use_home(home_);
    write_game_disc_folder(temp_ / "disc", false);
  }

  bool install(const fs::path& dir) {
    return do_install({(temp_ / "disc").string(), dir.string()}, nullptr);
  }

  // Turns the folder's record into one that a setup without manifests wrote.
  static void write_legacy_record(const fs::path& folder) {
    const std::optional<UninstallEntry> entry = find_uninstall_entry(folder);
    ASSERT_TRUE(entry.has_value());
    fs::remove(entry->file);
    write_bytes(uninstall_entries_dir() / "Velmora_Korvel.ini",
                bytes_of(uninstall_entry_text(folder, 1000)));
  }

  std::vector<std::string> files_left(const fs::path& folder) const {
    std::vector<std::string> entries = tree_entries(folder);
    std::erase_if(entries, [](const std::string& entry) { return entry.ends_with('/'); });
    return entries;
  }

  TemporaryFolder temp_;
  const fs::path home_ = temp_ / "home";
  const fs::path dir_ = home_ / "Games/Velmora PC";
};

}  // namespace

TEST_F(Uninstall, RemovesWhatTheInstallationAndTheGameWroteAndKeepsTheRest) {
  ASSERT_TRUE(install(dir_));
  write_bytes(dir_ / "notes.txt", bytes_of("the user's own"));
  write_bytes(dir_ / "setup.log", bytes_of("the user's own log"));
  write_bytes(dir_ / "merix.log", bytes_of("the game's log"));
  write_bytes(dir_ / "merix_pc.ini", bytes_of("the game's options"));
  write_bytes(dir_ / "game/hd/merix.ini", bytes_of("settings the game rewrote"));
  write_bytes(dir_ / "game/hd/SAVEGAME/SAVE1.GAM", bytes_of("a saved game"));
  write_bytes(dir_ / "game/hd/MYMOD.DAT", bytes_of("the user's own, on the game's drive"));
  write_bytes(setup_log_path(), bytes_of("setup started"));
  write_bytes(home_ / "Desktop/Other.desktop", bytes_of("[Desktop Entry]\nExec=other\n"));
  write_bytes(temp_ / "elsewhere/keep.txt", bytes_of("outside the install folder"));
  fs::create_directory_symlink(temp_ / "elsewhere", dir_ / "game/hd/linked");
  fs::create_symlink(temp_ / "elsewhere/keep.txt", dir_ / "game/cd/file_link");
  fs::permissions(dir_ / "game/cd", fs::perms::owner_read | fs::perms::owner_exec);

  LogCapture log;
  ScriptedPrompt yes(true);
  EXPECT_EQ(uninstall_after_asking(dir_, yes), 0);
  EXPECT_EQ(yes.shown(), (std::vector<std::string>{
                             kRemoveQuestion, "i Velmora uninstall: Velmora has been removed."}));
  const std::vector<std::string> kept = {"game/cd/file_link", "game/hd/MYMOD.DAT", "game/hd/linked",
                                         "notes.txt", "setup.log"};
  std::vector<std::string> expected_left = {"Desktop/Other.desktop", "state/merix_setup.log"};
  for (const std::string& name : kept) expected_left.push_back("Games/Velmora PC/" + name);
  std::sort(expected_left.begin(), expected_left.end());
  EXPECT_EQ(files_left(home_), expected_left)
      << "the setup log is setup's own, not the installation's";
  EXPECT_EQ(read_bytes(dir_ / "setup.log"), bytes_of("the user's own log"));
  EXPECT_EQ(tree_entries(temp_ / "elsewhere"), std::vector<std::string>{"keep.txt"});
  for (const std::string& name : kept)
    EXPECT_TRUE(log.has("kept " + (dir_ / name).string())) << name;
  EXPECT_FALSE(fs::exists(uninstall_entries_dir())) << "its folder held only the record";
}

TEST_F(Uninstall, AnsweringNoRemovesNothing) {
  ASSERT_TRUE(install(dir_));
  const std::vector<std::string> before = tree_entries(home_);
  ScriptedPrompt no(false);
  EXPECT_EQ(uninstall_after_asking(dir_, no), 0);
  EXPECT_EQ(no.shown(), std::vector<std::string>{kRemoveQuestion});
  EXPECT_EQ(tree_entries(home_), before);
}

TEST_F(Uninstall, RefusesAFolderWithoutARecordedInstallationAndDeletesNothing) {
  // Each case gets a home of its own; the result is the folder to uninstall.
  struct Case {
    const char* what;
    std::function<fs::path(const fs::path& home)> prepare;
  };
  // A folder that looks installed (a setup copied into a download folder
  // beside an unrelated game folder) without being the recorded one.
  const auto lookalike = [](const fs::path& folder) {
    for (const char* name : {"merix", "uninstall", "game/hd/MERIX.OVL", "game/cd/MERIX.ZIP"})
      write_bytes(folder / name, bytes_of(name));
    return folder;
  };
  const Case cases[] = {
      {"no uninstall entry", [&](const fs::path& home) { return lookalike(home / "Downloads"); }},
      {"the entry records another folder",
       [&](const fs::path& home) {
         EXPECT_TRUE(install(home / "Games/Velmora PC"));
         return lookalike(home / "Downloads");
       }},
      {"a record without a manifest, and the game program is gone",
       [&](const fs::path& home) {
         EXPECT_TRUE(install(home / "Velmora"));
         write_legacy_record(home / "Velmora");
         fs::remove(home / "Velmora/merix");
         return home / "Velmora";
       }},
      {"a record without a manifest, and the uninstaller is a link",
       [&](const fs::path& home) {
         EXPECT_TRUE(install(home / "Velmora"));
         write_legacy_record(home / "Velmora");
         fs::remove(home / "Velmora/uninstall");
         fs::create_symlink("/bin/true", home / "Velmora/uninstall");
         return home / "Velmora";
       }},
      {"the entry records a relative folder",
       [&](const fs::path& home) {
         write_bytes(uninstall_entries_dir() / "Velmora_Korvel.ini",
                     bytes_of("[Velmora_Korvel]\nInstallLocation=Downloads\n"));
         fs::current_path(home);
         return lookalike(home / "Downloads");
       }},
  };
  const fs::path working_folder = fs::current_path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TemporaryFolder own;
    use_home(own / "home");
    const fs::path folder = c.prepare(own / "home");
    const std::vector<std::string> before = tree_entries(own.path());
    ScriptedPrompt yes(true);
    EXPECT_EQ(uninstall_after_asking(folder, yes), 1);
    EXPECT_EQ(uninstall_at_once(folder, yes), 1);
    const std::string refusal = "! Velmora uninstall: No installation found in " + folder.string();
    EXPECT_EQ(yes.shown(), (std::vector<std::string>{refusal, refusal}));
    EXPECT_EQ(tree_entries(own.path()), before);
    fs::current_path(working_folder);
  }
}

// What a setup that was cut short left: an installation without its
// programs, and files under setup's temporary names.
TEST_F(Uninstall, AHalfMadeInstallationAndTheTemporaryFilesOfACutShortSetupAreRemoved) {
  for (const bool half_made : {true, false}) {
    SCOPED_TRACE(half_made ? "half made" : "whole");
    ASSERT_TRUE(install(dir_));
    if (half_made) {
      fs::remove(dir_ / "merix");
      fs::remove(dir_ / "uninstall");
    }
    for (const char* left : {".setup-a1B2c3", "game/cd/DATA/.setup-Zz9y8X", "game/hd/.setup-000000"})
      write_bytes(dir_ / left, bytes_of("cut short"));
    const std::vector<std::pair<std::string, Bytes>> users = {
        {".setup-notes", bytes_of("the user's own, named alike")},
        {"game/cd/.setup-a1B2c3d", bytes_of("the user's own, named alike")},
        {"notes.txt", bytes_of("the user's own")}};
    for (const auto& [name, data] : users) write_bytes(dir_ / name, data);

    LogCapture log;
    ScriptedPrompt yes(true);
    EXPECT_EQ(uninstall_at_once(dir_, yes), 0);
    EXPECT_EQ(tree_files(dir_), users);
    EXPECT_TRUE(log.has("kept " + (dir_ / "notes.txt").string()));
    EXPECT_FALSE(find_uninstall_entry(dir_).has_value());
    fs::remove_all(dir_);
  }
}

TEST_F(Uninstall, AnInstallationWithoutAManifestLosesOnlyTheKnownNamesBesideItsPrograms) {
  ASSERT_TRUE(install(dir_));
  write_legacy_record(dir_);
  write_bytes(dir_ / "merix.log", bytes_of("the game's log"));
  const std::vector<std::string> game_tree = tree_entries(dir_ / "game");

  LogCapture log;
  ScriptedPrompt yes(true);
  EXPECT_EQ(uninstall_at_once(dir_, yes), 0);
  EXPECT_EQ(tree_entries(dir_ / "game"), game_tree) << "never a whole folder";
  EXPECT_EQ(tree_entries(dir_).size(), game_tree.size() + 1) << "the programs and the log are gone";
  EXPECT_TRUE(log.has("kept " + (dir_ / "game").string()));
  EXPECT_FALSE(fs::exists(uninstall_entries_dir()));
}

TEST_F(Uninstall, AReinstallationAddsToTheRecordOfTheEarlierOne) {
  for (const bool earlier_without_manifest : {false, true}) {
    SCOPED_TRACE(earlier_without_manifest ? "earlier record without a manifest" : "with one");
    ASSERT_TRUE(install(dir_));
    write_bytes(dir_ / "game/hd/SAVEGAME/SAVE1.GAM", bytes_of("a saved game"));
    if (earlier_without_manifest) write_legacy_record(dir_);
    ASSERT_TRUE(install(dir_)) << "the game folder is the installation's own: no --force";
    EXPECT_EQ(tree_entries(uninstall_entries_dir()).size(), 1u) << "one record for the folder";

    ScriptedPrompt yes(true);
    EXPECT_EQ(uninstall_at_once(dir_, yes), 0);
    EXPECT_FALSE(fs::exists(dir_)) << "everything of both installations is gone";
  }
}

TEST_F(Uninstall, AnInstallationIsRecordedAsItGoesAndOneThatFailsLeavesNoRecord) {
  const Bytes archive = read_bytes(temp_ / "disc/MERIXINS.ZIP");
  write_bytes(temp_ / "disc/MERIXINS.ZIP", bytes_of("damaged"));  // Stops after the copy.
  // While the disc is copied: what a process that ends here leaves is recorded.
  std::optional<UninstallEntry> half_way;
  EXPECT_FALSE(do_install({(temp_ / "disc").string(), dir_.string()},
                          [&](std::uint64_t, std::uint64_t) {
                            if (!half_way) half_way = find_uninstall_entry(dir_);
                          }));
  ASSERT_TRUE(half_way.has_value());
  ASSERT_TRUE(half_way->created.has_value());
  EXPECT_FALSE(half_way->created->folders.empty());
  EXPECT_FALSE(half_way->created->files.empty());
  EXPECT_FALSE(find_uninstall_entry(dir_).has_value()) << "the failure removed what it made";
  EXPECT_FALSE(fs::exists(home_ / "Games")) << "the folders it made included";
  EXPECT_FALSE(fs::exists(uninstall_entries_dir()));

  write_bytes(temp_ / "disc/MERIXINS.ZIP", archive);
  ASSERT_TRUE(install(dir_));
  ScriptedPrompt yes(true);
  EXPECT_EQ(uninstall_at_once(dir_, yes), 0);
  EXPECT_FALSE(fs::exists(dir_));
}

TEST_F(Uninstall, ManifestLinesNeverReachOutsideTheInstallFolder) {
  ASSERT_TRUE(install(dir_));
  write_bytes(temp_ / "elsewhere/victim.txt", bytes_of("outside"));
  write_bytes(home_ / "Games/beside.txt", bytes_of("beside the install folder"));
  fs::create_directory_symlink(temp_ / "elsewhere", dir_ / "game/hd/link");
  const fs::path record = find_uninstall_entry(dir_)->file;
  Bytes text = read_bytes(record);
  for (const std::string& line : std::vector<std::string>{
           "File=../beside.txt", "File=" + (temp_ / "elsewhere/victim.txt").string(),
           "File=game/hd/link/victim.txt", "Folder=game/hd/link", "File=game/./hd/../../x"}) {
    const Bytes bytes = bytes_of(line + "\n");
    text.insert(text.end(), bytes.begin(), bytes.end());
  }
  write_bytes(record, text);

  ScriptedPrompt yes(true);
  EXPECT_EQ(uninstall_at_once(dir_, yes), 0);
  EXPECT_EQ(read_bytes(temp_ / "elsewhere/victim.txt"), bytes_of("outside"));
  EXPECT_EQ(read_bytes(home_ / "Games/beside.txt"), bytes_of("beside the install folder"));
}

TEST(Shortcut, OnlyTheOneThatStartsTheTargetIsRemoved) {
  TemporaryFolder temp;
  use_home(temp / "home");
  const fs::path target = temp / "Velmora PC/merix";
  struct Case {
    const char* what;
    std::function<void(const fs::path& link)> write;
    bool removed;
  };
  const Case cases[] = {
      {"a shortcut to the target", [&](const fs::path& link) { make_link(link, target, "/"); },
       true},
      {"a shortcut to another program",
       [&](const fs::path& link) { make_link(link, temp / "Other/merix", "/"); }, false},
      {"a file that is no shortcut",
       [](const fs::path& link) { write_bytes(link, bytes_of("Exec=whatever")); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path link = temp / "Velmora.desktop";
    c.write(link);
    remove_link_to(link, target);
    EXPECT_EQ(fs::exists(link), !c.removed);
    fs::remove(link);
  }
  remove_link_to(temp / "absent.desktop", target);
}
