#include "setup/core/uninstall.h"

#include <gtest/gtest.h>

#include <functional>

#include "setup/core/folder_tree.h"
#include "setup/core/install.h"
#include "setup/core/setup_log.h"
#include "setup/core/shortcuts.h"
#include "setup/core/uninstall_entry.h"
#include "setup/core/uninstall_stages.h"
#include "tests/setup/support/game_disc.h"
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

TEST_F(Uninstall, RemovesTheInstallationAndLeavesOnlyTheUsersOwnFiles) {
  ASSERT_TRUE(install(dir_));
  write_bytes(dir_ / "notes.txt", bytes_of("the user's own"));
  write_bytes(dir_ / "merix.log", bytes_of("the game's log"));
  write_bytes(dir_ / "game/hd/SAVEGAME/SAVE1.GAM", bytes_of("a saved game"));
  write_bytes(setup_log_path(), bytes_of("setup started"));
  write_bytes(home_ / "Desktop/Other.desktop", bytes_of("[Desktop Entry]\nExec=other\n"));
  write_bytes(temp_ / "elsewhere/keep.txt", bytes_of("outside the install folder"));
  fs::create_directory_symlink(temp_ / "elsewhere", dir_ / "game/hd/linked");
  fs::create_symlink(temp_ / "elsewhere/keep.txt", dir_ / "game/cd/file_link");
  fs::permissions(dir_ / "game/cd", fs::perms::owner_read | fs::perms::owner_exec);

  ScriptedPrompt yes(true);
  EXPECT_EQ(uninstall_after_asking(dir_, yes), 0);
  EXPECT_EQ(yes.shown(), (std::vector<std::string>{
                             kRemoveQuestion, "i Velmora uninstall: Velmora has been removed."}));
  EXPECT_EQ(files_left(home_),
            (std::vector<std::string>{"Desktop/Other.desktop", "Games/Velmora PC/notes.txt",
                                      "state/merix_setup.log"}))
      << "the setup log is setup's own, not the installation's";
  EXPECT_EQ(tree_entries(temp_ / "elsewhere"), std::vector<std::string>{"keep.txt"});
  EXPECT_FALSE(fs::exists(uninstall_entry_path().parent_path())) << "its folder held only it";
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
      {"the game program is gone",
       [&](const fs::path& home) {
         EXPECT_TRUE(install(home / "Velmora"));
         fs::remove(home / "Velmora/merix");
         return home / "Velmora";
       }},
      {"the uninstaller is a link",
       [&](const fs::path& home) {
         EXPECT_TRUE(install(home / "Velmora"));
         fs::remove(home / "Velmora/uninstall");
         fs::create_symlink("/bin/true", home / "Velmora/uninstall");
         return home / "Velmora";
       }},
      {"the entry records a relative folder",
       [&](const fs::path& home) {
         write_bytes(uninstall_entry_path(),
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

TEST(DeleteTree, RemovesLinksWithoutEnteringThemAndOpensUpReadOnlyFolders) {
  TemporaryFolder temp;
  write_bytes(temp / "outside/keep.txt", bytes_of("keep"));
  write_bytes(temp / "tree/a/b/c.txt", bytes_of("c"));
  write_bytes(temp / "tree/d.txt", bytes_of("d"));
  fs::create_directory_symlink(temp / "outside", temp / "tree/a/to_folder");
  fs::create_symlink(temp / "outside/keep.txt", temp / "tree/to_file");
  fs::create_symlink(temp / "nowhere", temp / "tree/dangling");
  fs::permissions(temp / "tree/a/b", fs::perms::owner_read | fs::perms::owner_exec);
  fs::permissions(temp / "tree/a", fs::perms::owner_read | fs::perms::owner_exec);
  fs::create_directory_symlink(temp / "outside", temp / "link_as_tree");

  EXPECT_TRUE(delete_tree(temp / "tree"));
  EXPECT_TRUE(delete_tree(temp / "link_as_tree"));
  EXPECT_TRUE(delete_tree(temp / "never_there"));
  EXPECT_EQ(tree_entries(temp.path()), (std::vector<std::string>{"outside/", "outside/keep.txt"}));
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
