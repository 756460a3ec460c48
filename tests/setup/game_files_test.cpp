/*
 * Checks how the game's files get from a CD folder into the hd folder. The first two tests take
 * the helpers alone: one reads file names from list text, the other decides which archive members
 * are wanted. The rest run game_install_files on a cd folder built in a temporary folder, with hd
 * created beforehand, and then look at its result, the files or the log lines. Where log lines
 * matter, the LogCapture is made before the run.
 */
#include "setup/core/game_files.h"

#include <gtest/gtest.h>

#include "tests/setup/support/game_disc.h"
#include "tests/setup/support/log_capture.h"
#include "tests/setup/support/temp_folder.h"
#include "tests/setup/support/zip_builder.h"

TEST(GameFiles, ListFilesGiveTheTokensThatNameFiles) {
  const std::string long_name =
      std::string(120, 'N') + ".PCX" + std::string(6, 'Z');  // 130 characters.
  // Words without a dot, such as @MIN and SOUND, are dropped, and a repeated name stays repeated.
  // The second text needs its explicit length because it holds a NUL, where a plain C string would
  // end: 36 characters and the literal's own terminator make 37. The 130-character name is cut to
  // 127, so it keeps three of its six Z's.
  const std::pair<std::string, NameList> cases[] = {
      {"@MIN SOUND A.PCX", {"A.PCX"}},
      {std::string("ONE.DAT\0TWO.DAT\r\n\tTHREE.DAT  ONE.DAT", 37),
       {"ONE.DAT", "TWO.DAT", "THREE.DAT", "ONE.DAT"}},
      {long_name, {long_name.substr(0, 127)}},
      {"", {}},
  };
  for (const auto& [text, expected] : cases) {
    NameList names;
    add_listed_names(text, names);
    EXPECT_EQ(names, expected) << text;
  }
}

TEST(GameFiles, MerixZipGivesListedFilesAndEveryFont) {
  // Case is ignored, and a name ending in .FON is wanted without being listed. A .FONT name still
  // needs its place in the list, and so does FON without a dot.
  const NameList names = {"A.PCX", "SPECIAL.FONT"};
  EXPECT_TRUE(want_listed("a.pcx", names));
  EXPECT_TRUE(want_listed("SMALL.FON", names));
  EXPECT_TRUE(want_listed("big.fon", names));
  EXPECT_TRUE(want_listed("SPECIAL.FONT", names));
  EXPECT_FALSE(want_listed("OTHER.FONT", names));
  EXPECT_FALSE(want_listed("FON", names));
  EXPECT_FALSE(want_listed("B.SND", names));
}

TEST(GameFiles, FillsTheHdFolderFromTheCopiedDisc) {
  TemporaryFolder temp;
  write_game_disc_folder(temp / "cd", true);  // Names as a Linux mount shows them.
  std::filesystem::create_directories(temp / "hd");
  LogCapture log;
  ASSERT_TRUE(game_install_files(temp / "cd", temp / "hd"));
  EXPECT_EQ(tree_files(temp / "hd"), expected_hd_files());
  EXPECT_TRUE(std::filesystem::is_directory(temp / "hd/SAVEGAME"));
  // The first number counts unpacked files, fonts included, while the second counts listed names
  // only, so 4 of 3 is a proper result.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"MERIXINS.ZIP: 2 files", "no STD2.LST on the CD",
                                                   "MERIX.ZIP: 4 of 3 listed files (+ fonts)"}));
}

TEST(GameFiles, ASecondInstallationKeepsTheSettingsAndSavedGames) {
  TemporaryFolder temp;
  write_game_disc_folder(temp / "cd", false);
  std::filesystem::create_directories(temp / "hd");
  ASSERT_TRUE(game_install_files(temp / "cd", temp / "hd"));
  // Both files are changed between the runs, so a second run that wrote them afresh would show.
  write_bytes(temp / "hd/merix.ini", bytes_of("Sound=OFF\r\n"));
  write_bytes(temp / "hd/SAVEGAME/SAVE1.DAT", bytes_of("progress"));
  ASSERT_TRUE(game_install_files(temp / "cd", temp / "hd"));
  EXPECT_EQ(read_bytes(temp / "hd/merix.ini"), bytes_of("Sound=OFF\r\n"));
  EXPECT_EQ(read_bytes(temp / "hd/SAVEGAME/SAVE1.DAT"), bytes_of("progress"));
}

TEST(GameFiles, ArchivesThatYieldNothingEndTheInstallation) {
  struct Case {
    const char* name;
    Bytes installer;
    Bytes game;
    std::string last_line;
  };
  const Bytes good_installer = build_zip({stored_entry("MERIX.OVL", bytes_of("ovl"))});
  const Bytes good_game = build_zip({stored_entry("A.FON", bytes_of("font"))});
  const Case cases[] = {
      {"installer without the overlay", build_zip({stored_entry("OTHER", bytes_of("x"))}),
       good_game, "MERIXINS.ZIP could not be unpacked"},
      {"installer that is no archive", bytes_of("not a zip"), good_game,
       "MERIXINS.ZIP could not be unpacked"},
      {"game archive without listed files", good_installer,
       build_zip({stored_entry("C.DAT", bytes_of("c"))}), "MERIX.ZIP could not be unpacked"},
  };
  // Each case gets its own folders, so nothing unpacked for one can help the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder temp;
    write_bytes(temp / "cd/MERIXINS.ZIP", c.installer);
    write_bytes(temp / "cd/MERIX.ZIP", c.game);
    std::filesystem::create_directories(temp / "hd");
    LogCapture log;
    EXPECT_FALSE(game_install_files(temp / "cd", temp / "hd"));
    // Calling back() on an empty vector is undefined, so this check has to end the test first.
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().back(), c.last_line);
  }
}

TEST(GameFiles, APartialExtractionSucceedsWithAWarning) {
  TemporaryFolder temp;
  ZipEntry damaged = deflated_entry("B.FON", text_like_bytes(2000, 1));
  // Inverts one byte inside the compressed data, which leaves A.FON as the only member that
  // unpacks. The installer archive brings no list, hence 1 of 0 below.
  damaged.stored[3] ^= 0xFF;
  write_bytes(temp / "cd/MERIXINS.ZIP", build_zip({stored_entry("MERIX.OVL", bytes_of("ovl"))}));
  write_bytes(temp / "cd/MERIX.ZIP", build_zip({stored_entry("A.FON", bytes_of("font")), damaged}));
  std::filesystem::create_directories(temp / "hd");
  LogCapture log;
  EXPECT_TRUE(game_install_files(temp / "cd", temp / "hd"));
  EXPECT_TRUE(log.has("WARNING: MERIX.ZIP: 1 files could not be unpacked; the game may miss them"));
  EXPECT_TRUE(log.has("MERIX.ZIP: 1 of 0 listed files (+ fonts)"));
}
