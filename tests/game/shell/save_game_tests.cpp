#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/streams.h"
#include "game/shell/saved_games.h"
#include "game/shell/settings_table.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/shell/saved_game_test.h"
#include "tests/game/support/full_disk_streams.h"

namespace {

using SavingAGame = SavedGameTest;

using Prints = std::vector<std::vector<std::uint32_t>>;

const std::string kPreviousSave = "the slot's previous saved game";
const std::string kPreviousDirectory = std::string(279, 'd');

TEST_F(SavingAGame, WritesTheSignatureAndEveryChunkFramedThenTheSlotDirectory) {
  const std::string block = description_block();
  EXPECT_EQ(save(3), 1);
  const std::string file = installed_file("GAME4.SAV");
  std::size_t data_bytes = 0;
  for (const FakeSerializer& serializer : g_serializers) data_bytes += serializer.data.size();
  EXPECT_EQ(file.size(), 11 + 8 * 9 + data_bytes);
  EXPECT_EQ(file, saved_game_bytes());
  EXPECT_EQ(installed_file("SAVEGAME.DIR"), block);
  EXPECT_EQ(names_in("hd"), (std::vector<std::string>{"GAME4.SAV", "SAVEGAME.DIR"}));
  for (const FakeSerializer& serializer : g_serializers)
    EXPECT_EQ(serializer.sizes, std::vector<std::int32_t>{0});
  EXPECT_TRUE(g_service_fakes.prints.empty());
}

TEST_F(SavingAGame, TheInitialSavedGameIsFileNumberZeroAndLeavesTheSlotDirectory) {
  install_file("SAVEGAME.DIR", kPreviousDirectory);
  save(-1);
  EXPECT_EQ(installed_file("GAME0.SAV"), saved_game_bytes());
  EXPECT_EQ(installed_files(),
            (std::map<std::string, std::string>{{"GAME0.SAV", saved_game_bytes()},
                                                {"SAVEGAME.DIR", kPreviousDirectory}}));
}

TEST_F(SavingAGame, ReplacesTheSlotsEarlierFileWholeAndNoOtherFile) {
  install_file("GAME4.SAV", std::string(4096, 'x'));  // longer than the new one
  install_file("GAME5.SAV", kPreviousSave);
  install_file("SAVEGAME.DIR", kPreviousDirectory);
  install_file("MERIX.INI", "Sound=ON\r\n");
  save(3);
  EXPECT_EQ(installed_files(), (std::map<std::string, std::string>{
                                   {"GAME4.SAV", saved_game_bytes()},
                                   {"GAME5.SAV", kPreviousSave},
                                   {"MERIX.INI", "Sound=ON\r\n"},
                                   {"SAVEGAME.DIR", description_block()}}));
}

// Files of the user's that carry the names a temporary file would take are
// neither written nor deleted: the save takes the first free name.
TEST_F(SavingAGame, LeavesTheUsersFilesNamedLikeItsTemporaryFileAlone) {
  install_file("GAME4.SAV", kPreviousSave);
  install_file("GAME4.SA$", "the user's own notes");
  install_file("GAME4.SA#", "more of them");
  install_file("SAVEGAME.DIR", kPreviousDirectory);
  save(3);
  EXPECT_EQ(installed_files(), (std::map<std::string, std::string>{
                                   {"GAME4.SAV", saved_game_bytes()},
                                   {"GAME4.SA$", "the user's own notes"},
                                   {"GAME4.SA#", "more of them"},
                                   {"SAVEGAME.DIR", description_block()}}));
}

struct FailedSave {
  const char* name;
  const char* file;  // the slot's data file
  void (*arrange)(GameFunctionFakes&);
  Prints prints;
};

void PrintTo(const FailedSave& failure, std::ostream* os) { *os << failure.name; }

class FailedSaves : public SavedGameTest, public ::testing::WithParamInterface<FailedSave> {};

TEST_P(FailedSaves, KeepTheSlotsPreviousSavedGameAndTouchNoOtherFile) {
  const FailedSave& failure = GetParam();
  if (std::string(failure.file) == "GAME4.SA$") poke_text(kWriterNameFormat, "%sGAME%d.SA$");
  install_file(failure.file, kPreviousSave);
  install_file("GAME5.SAV", kPreviousSave + " of slot 4");
  install_file("SAVEGAME.DIR", kPreviousDirectory);
  const std::map<std::string, std::string> before = installed_files();
  failure.arrange(fakes_);
  EXPECT_EQ(save(3), 0);
  fakes_.clear();
  EXPECT_EQ(installed_files(), before);
  EXPECT_EQ(g_service_fakes.prints, failure.prints);
}

void sixth_serializer_fails(GameFunctionFakes&) { g_serializers[5].fails = true; }
void disk_is_full(GameFunctionFakes& fakes) {
  fakes.install(GameFn::fwrite, &game_function<&full_disk_fwrite>);
}
void close_fails(GameFunctionFakes& fakes) {
  fakes.install(GameFn::fclose, &game_function<&full_disk_fclose>);
}

INSTANTIATE_TEST_SUITE_P(
    SavingAGame, FailedSaves,
    ::testing::Values(
        FailedSave{"SixthSerializerFails", "GAME4.SAV", &sixth_serializer_fails,
                   {{kSerializerFailedMessage}, {kSaveFailedMessage}}},
        FailedSave{"NothingCanBeWritten", "GAME4.SAV", &disk_is_full, {{kSaveFailedMessage}}},
        FailedSave{"TheCloseCannotWriteTheRest", "GAME4.SAV", &close_fails,
                   {{kSaveFailedMessage}}},
        FailedSave{"TheNameEndsInTheTemporaryMark", "GAME4.SA$", &sixth_serializer_fails,
                   {{kSerializerFailedMessage}, {kSaveFailedMessage}}}),
    [](const auto& test) { return std::string(test.param.name); });

// The new file takes the slot's name in one step or not at all: a read-only
// slot file, which DOS would not delete, stays, and the new file goes.
TEST_F(SavingAGame, AReadOnlySlotFileStaysAndTheNewFileGoes) {
  install_file("GAME4.SAV", kPreviousSave);
  install_file("SAVEGAME.DIR", kPreviousDirectory);
  std::filesystem::permissions(host("hd/GAME4.SAV"), std::filesystem::perms::owner_read);
  EXPECT_EQ(save(3), 0);
  EXPECT_EQ(installed_files(),
            (std::map<std::string, std::string>{{"GAME4.SAV", kPreviousSave},
                                                {"SAVEGAME.DIR", kPreviousDirectory}}));
  EXPECT_EQ(g_service_fakes.prints, (Prints{{kSaveFailedMessage}}));
  EXPECT_EQ(log_count("C:\\GAME4.SAV is not replaced: the new file cannot take its place"), 1u);
}

// merix ended by a signal between the steps of a save: its new file is
// written and closed, and has not yet taken the slot's place.
struct MerixEnded {};

std::int32_t close_then_end(std::uint32_t stream) {
  crt_fclose(stream);
  throw MerixEnded{};
}

TEST_F(SavingAGame, EndedBeforeItsNewFileTakesThePlaceTheSlotKeepsItsEarlierSave) {
  install_file("GAME4.SAV", kPreviousSave);
  install_file("SAVEGAME.DIR", kPreviousDirectory);
  {
    GameFunctionFakes ending;
    ending.install(GameFn::fclose, &game_function<&close_then_end>);
    EXPECT_THROW(save(3), MerixEnded);
  }
  const std::map<std::string, std::string> after_the_end{{"GAME4.SA$", saved_game_bytes()},
                                                         {"GAME4.SAV", kPreviousSave},
                                                         {"SAVEGAME.DIR", kPreviousDirectory}};
  EXPECT_EQ(installed_files(), after_the_end);
  // The slot has a file, so the next start leaves both.
  finish_cut_short_saves();
  EXPECT_EQ(installed_files(), after_the_end);
}

TEST_F(SavingAGame, AFirstSaveEndedBeforeItsNewFileTakesItsNameIsPutInPlaceAtTheNextStart) {
  install_file("SAVEGAME.DIR", kPreviousDirectory);
  {
    GameFunctionFakes ending;
    ending.install(GameFn::fclose, &game_function<&close_then_end>);
    EXPECT_THROW(save(3), MerixEnded);
  }
  EXPECT_EQ(installed_files(),
            (std::map<std::string, std::string>{{"GAME4.SA$", saved_game_bytes()},
                                                {"SAVEGAME.DIR", kPreviousDirectory}}));
  finish_cut_short_saves();
  EXPECT_EQ(installed_files(),
            (std::map<std::string, std::string>{{"GAME4.SAV", saved_game_bytes()},
                                                {"SAVEGAME.DIR", kPreviousDirectory}}));
  for (const FakeSerializer& serializer : g_serializers) EXPECT_EQ(serializer.read, "");
}

// At the start, each slot without a file whose new file under a temporary
// name passes the load's check gets it back (also an earlier merix's, which
// deleted the slot's file before renaming the new one); every other file
// stays as it is, and nothing of the running game is loaded.
TEST_F(SavingAGame, TheStartPutsBackOnlyCompleteNewFilesOfSlotsWithoutOne) {
  const std::string good = saved_game_bytes();
  const std::string cut = good.substr(0, good.size() - 5);
  const std::map<std::string, std::string> kept{
      {"GAME3.SA$", cut},                     // cut off: not a saved game yet
      {"GAME4.SA$", "the user's own notes"},  // not a saved game
      {"GAME5.SAV", kPreviousSave},           // the slot has its file
      {"GAME5.SA$", good},
      {"MERIX.INI", "Sound=ON\r\n"},
      {"SAVEGAME.DIR", kPreviousDirectory}};
  for (const auto& [name, bytes] : kept) install_file(name, bytes);
  install_file("GAME0.SA$", good);  // the initial saved game's
  install_file("GAME2.SA$", good);
  install_file("GAME4.SA#", good);  // the name after the user's file
  finish_cut_short_saves();
  std::map<std::string, std::string> expected = kept;
  expected.insert({{"GAME0.SAV", good}, {"GAME2.SAV", good}, {"GAME4.SAV", good}});
  EXPECT_EQ(installed_files(), expected);
  for (const std::string& event : g_events) EXPECT_EQ(event.substr(0, 6), "check ");
  EXPECT_EQ(log_count("C:\\GAME3.SAV is missing; C:\\GAME3.SA$ beside it is not complete and "
                      "stays as it is"),
            1u);
  EXPECT_EQ(log_count("C:\\GAME2.SAV was missing; its complete new file C:\\GAME2.SA$ takes "
                      "its place"),
            1u);
}

// A first directory write ended before its new file took the name leaves the
// game no directory: the start puts a whole one back, not a cut one; when
// the directory is there, the new file is a left-over and goes.
TEST_F(SavingAGame, TheStartPutsBackACompleteNewSlotDirectoryWhenThereIsNone) {
  const std::string directory(279, 'n');
  const struct {
    const char* what;
    std::map<std::string, std::string> before, after;
  } cases[] = {
      {"a whole new directory", {{"SAVEGAME.DI$", directory}}, {{"SAVEGAME.DIR", directory}}},
      {"a cut one", {{"SAVEGAME.DI$", directory.substr(0, 200)}},
       {{"SAVEGAME.DI$", directory.substr(0, 200)}}},
      {"one too long", {{"SAVEGAME.DI$", directory + "x"}}, {{"SAVEGAME.DI$", directory + "x"}}},
      {"a directory there, the new one left over",
       {{"SAVEGAME.DI$", directory}, {"SAVEGAME.DIR", kPreviousDirectory}},
       {{"SAVEGAME.DIR", kPreviousDirectory}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [name, bytes] : installed_files()) std::filesystem::remove(host("hd/" + name));
    for (const auto& [name, bytes] : c.before) install_file(name, bytes);
    install_file("NOTES.TXT", "the user's own notes");
    finish_cut_short_saves();
    std::map<std::string, std::string> expected = c.after;
    expected.insert({"NOTES.TXT", "the user's own notes"});
    EXPECT_EQ(installed_files(), expected);
  }
}

// A whole saved game other than the serializers' own: the first chunk's data
// ends in `more`.
std::string another_saved_game(const std::string& more) {
  std::vector<std::string> chunk_data;
  for (const FakeSerializer& serializer : g_serializers) chunk_data.push_back(serializer.data);
  chunk_data[0] += more;
  return saved_game_file(chunk_data);
}

// Slot file names that end in the file number share their temporary names.
void name_slot_files_by_their_number() { poke_text(kWriterNameFormat, "%sSAVE%d"); }

// Names the game's data may end in the file number: a slot's temporary name
// is never a neighbouring slot's, and the start never moves a slot's file
// into another slot, nor takes a new file that may be another slot's (all
// of them share their temporary names) or a file of the game's own. Such a
// new file goes only once every slot has a file: before, it may be the only
// copy of a first save, and the user is told once, in the log and on the
// terminal, where it is and how to get it back.
TEST_F(SavingAGame, NamesThatEndInTheSlotNumberNeverTakeEachOthersFiles) {
  name_slot_files_by_their_number();
  constexpr std::uint32_t kSettingsName = 0xA10800;
  poke_text(kSettingsName, "SAVEGAME.DI$");
  wr32(kSettingsFileName, kSettingsName);
  const std::string good = saved_game_bytes();
  const std::string only_copy = another_saved_game(" and more");
  // The settings file, a directory's size: beside a whole directory it would
  // look like a left-over of it.
  const std::string directory(279, 's');
  std::map<std::string, std::string> every_slot{{"SAVEGAME.DIR", kPreviousDirectory}};
  for (int number = 0; number <= 9; ++number) every_slot["SAVE" + std::to_string(number)] = good;
  const struct {
    const char* what;
    std::map<std::string, std::string> slots;
    bool kept;  // whether the new file SAVE$ stays
  } cases[] = {
      // The initial game's file is whole at every start, slot 3 has one, the
      // other slots and the slot directory none.
      {"slots without a file", {{"SAVE0", good}, {"SAVE4", good}}, true},
      {"every slot with its file and the directory whole", every_slot, false},
  };
  const std::string kept_line =
      host("hd/SAVE$").string() +
      " is complete and may be the only copy of SAVE1, SAVE2, SAVE3, SAVE5, SAVE6, SAVE7, SAVE8 "
      "or SAVE9, which have no whole file, and stays as it is: to get back what it holds, rename "
      "it to the one it belongs to, or delete it\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [name, bytes] : installed_files()) std::filesystem::remove(host("hd/" + name));
    std::map<std::string, std::string> before = c.slots;
    before.insert({{"SAVE$", only_copy}, {"SAVEGAME.DI$", directory}});
    for (const auto& [name, bytes] : before) install_file(name, bytes);
    const std::size_t told = log_count("files: " + kept_line);
    ::testing::internal::CaptureStderr();
    finish_cut_short_saves();
    const std::string terminal = ::testing::internal::GetCapturedStderr();
    std::map<std::string, std::string> after = before;
    if (!c.kept) after.erase("SAVE$");
    EXPECT_EQ(installed_files(), after);
    EXPECT_EQ(log_count("files: " + kept_line), told + (c.kept ? 1 : 0));
    EXPECT_EQ(terminal, c.kept ? "merix: " + kept_line : "");
  }

  // Every name without a digit or letter at its end taken: the save fails
  // rather than write under the name of the initial game's slot.
  for (const char* name : {"SAVE$", "SAVE#", "SAVE~", "SAVE!", "SAVE_"}) install_file(name, "notes");
  const std::map<std::string, std::string> full = installed_files();
  EXPECT_EQ(save(3), 0);
  EXPECT_EQ(installed_files(), full);
  EXPECT_EQ(log_count("C:\\SAVE4 is not replaced: every temporary name beside it names a file "
                      "that is not its own (move or delete those files)"),
            1u);
}

// While slots that share their temporary names have no file, a new file under
// those names that is cut off, or the same as a slot's file, is no copy of a
// game: it goes, and no advice to rename it is given. A file of the user's
// and one that may be the only copy of a save stay, and neither stops the
// next save.
TEST_F(SavingAGame, NewFilesUnderSharedNamesThatCopyNoGameGoAtTheStart) {
  name_slot_files_by_their_number();
  const std::string good = saved_game_bytes();
  const std::string in_slot_3 = another_saved_game(" of slot 3");
  const std::string only_copy = another_saved_game(" saved last");
  const std::map<std::string, std::string> slots{{"SAVE0", good},
                                                 {"SAVE4", in_slot_3},
                                                 {"SAVEGAME.DIR", kPreviousDirectory}};
  const std::string cut = good.substr(0, good.size() - 5);
  const struct {
    const char* what;
    std::map<std::string, std::string> left, staying;
  } cases[] = {
      {"copies of nothing under every name",
       {{"SAVE$", cut},
        {"SAVE#", in_slot_3},  // the same as slot 3's file
        {"SAVE~", good},       // the same as the initial game's
        {"SAVE!", ""},
        {"SAVE_", only_copy.substr(0, 20)}},
       {}},
      {"a file of the user's and a possible only copy among them",
       {{"SAVE$", "the user's own notes"}, {"SAVE#", cut}, {"SAVE~", only_copy}},
       {{"SAVE$", "the user's own notes"}, {"SAVE~", only_copy}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [name, bytes] : installed_files()) std::filesystem::remove(host("hd/" + name));
    for (const auto& [name, bytes] : slots) install_file(name, bytes);
    for (const auto& [name, bytes] : c.left) install_file(name, bytes);
    const bool told = c.staying.count("SAVE~") != 0;
    const std::size_t advised = log_count("rename it");
    ::testing::internal::CaptureStderr();
    finish_cut_short_saves();
    const std::string terminal = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log_count("rename it"), advised + (told ? 1 : 0));
    EXPECT_EQ(terminal.find(host("hd/SAVE~").string() + " is complete") != std::string::npos,
              told)
        << terminal;
    std::map<std::string, std::string> expected = slots;
    expected.insert(c.staying.begin(), c.staying.end());
    EXPECT_EQ(installed_files(), expected);
    EXPECT_EQ(save(3), 1);
    expected["SAVE4"] = good;
    expected["SAVEGAME.DIR"] = description_block();
    EXPECT_EQ(installed_files(), expected);
  }
  EXPECT_EQ(log_count("C:\\SAVE$, a new file cut off, is deleted"), 1u);
  EXPECT_EQ(log_count("C:\\SAVE#, the same as C:\\SAVE4, is deleted"), 1u);
  EXPECT_EQ(log_count("C:\\SAVE~, the same as C:\\SAVE0, is deleted"), 1u);
}

// Two games the same but for their last byte, which lies past the first
// 4096, or for what one holds past the other's end, are two games: a new
// file under shared names beside such a slot's file may be the only copy of
// a save, and stays. So does one beside a slot's damaged file while every
// slot has one: it may be the only whole copy of that slot's game, and the
// user is told so.
TEST_F(SavingAGame, ANewFileUnlikeEverySlotsWholeFileStaysWhileASlotHasNone) {
  name_slot_files_by_their_number();
  const std::string good = saved_game_bytes();
  const std::string long_game = another_saved_game(std::string(5000, 'g'));
  ASSERT_GT(long_game.size(), 4096u + 1);
  std::string last_byte_changed = long_game;
  last_byte_changed.back() ^= 1;
  const std::string slot_2_game = another_saved_game(" of slot 2");
  std::map<std::string, std::string> every_slot{{"SAVEGAME.DIR", kPreviousDirectory}};
  for (int number = 0; number <= 9; ++number) every_slot["SAVE" + std::to_string(number)] = good;
  every_slot["SAVE4"] = kPreviousSave;  // damaged
  const struct {
    const char* what;
    std::map<std::string, std::string> slots, left;
    const char* advice;  // the names told and the one to rename to
  } cases[] = {
      {"slots without a file",
       {{"SAVE0", good},
        {"SAVE3", slot_2_game + "more"},
        {"SAVE4", long_game},
        {"SAVEGAME.DIR", kPreviousDirectory}},
       {{"SAVE$", last_byte_changed}, {"SAVE#", long_game + "more"}, {"SAVE~", slot_2_game}},
       "SAVE1, SAVE2, SAVE5, SAVE6, SAVE7, SAVE8 or SAVE9, which have no whole file, and stays "
       "as it is: to get back what it holds, rename it to the one it belongs to, or delete it\n"},
      {"every slot with a file, slot 3's damaged",
       every_slot,
       {{"SAVE$", long_game}},
       "SAVE4, which has no whole file, and stays as it is: to get back what it holds, rename it "
       "to SAVE4, or delete it\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [name, bytes] : installed_files()) std::filesystem::remove(host("hd/" + name));
    std::map<std::string, std::string> before = c.slots;
    before.insert(c.left.begin(), c.left.end());
    for (const auto& [name, bytes] : before) install_file(name, bytes);
    ::testing::internal::CaptureStderr();
    finish_cut_short_saves();
    const std::string terminal = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(installed_files(), before);
    for (const auto& [name, bytes] : c.left)
      EXPECT_NE(terminal.find(host("hd/" + name).string() +
                              " is complete and may be the only copy of " + c.advice),
                std::string::npos)
          << name << ": " << terminal;
  }
  EXPECT_EQ(log_count(", is deleted"), 0u);
}

// A save that merix ended leaves its new file; the next start deletes it
// beside the slot's whole file, so that any number of them never stops a save.
// So it does where slots share their temporary names and the others have no
// file: each new file is the same as the slot's.
TEST_F(SavingAGame, NewFilesOfSavesEndedInTheMiddleAreDeletedAtTheNextStart) {
  const struct {
    const char* format;
    const char* slot_file;
    const char* deleted;
  } cases[] = {
      {"%sGAME%d.SAV", "GAME4.SAV",
       "C:\\GAME4.SA$, left by a replacement of C:\\GAME4.SAV cut short, is deleted"},
      {"%sSAVE%d", "SAVE4", "C:\\SAVE$, the same as C:\\SAVE4, is deleted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    for (const auto& [name, bytes] : installed_files()) std::filesystem::remove(host("hd/" + name));
    poke_text(kWriterNameFormat, c.format);
    install_file("SAVEGAME.DIR", kPreviousDirectory);
    ASSERT_EQ(save(3), 1);
    for (int ended = 0; ended < 15; ++ended) {
      {
        GameFunctionFakes ending;
        ending.install(GameFn::fclose, &game_function<&close_then_end>);
        EXPECT_THROW(save(3), MerixEnded);
      }
      finish_cut_short_saves();
    }
    EXPECT_EQ(save(3), 1);
    EXPECT_EQ(installed_files(), (std::map<std::string, std::string>{
                                     {c.slot_file, saved_game_bytes()},
                                     {"SAVEGAME.DIR", description_block()}}));
    EXPECT_EQ(log_count(c.deleted), 15u);
  }
}

// Only a file that begins as a saved game is taken for a save's new file,
// and only beside a slot file that is whole: a file of the user's under a
// temporary name, and the new files of a slot whose file is damaged or
// missing, stay. So for the slot directory: an empty file or a whole block
// beside a whole directory goes, any other file stays.
TEST_F(SavingAGame, TheStartDeletesOnlyNewFilesOfSavesBesideAWholeSlotFile) {
  const std::string good = saved_game_bytes();
  const std::string cut = good.substr(0, good.size() - 5);
  const std::map<std::string, std::string> kept{
      {"GAME4.SAV", good},
      {"GAME4.SA~", "the user's own notes"},
      {"GAME4.SA_", good.substr(0, 4) + " and the user's own notes"},
      {"GAME5.SAV", kPreviousSave},  // damaged
      {"GAME5.SA$", cut},
      {"GAME6.SA$", cut},  // no slot file
      {"NOTES.TXT", good},
      {"SAVEGAME.DIR", kPreviousDirectory},
      {"SAVEGAME.DI~", "the user's own notes"}};
  for (const auto& [name, bytes] : kept) install_file(name, bytes);
  install_file("GAME4.SA$", cut);
  install_file("GAME4.SA#", "");
  install_file("GAME4.SA!", good);
  install_file("SAVEGAME.DI$", description_block());
  install_file("SAVEGAME.DI#", "");
  finish_cut_short_saves();
  EXPECT_EQ(installed_files(), kept);
}

TEST_F(SavingAGame, ANameLongerThanItsBufferWritesNothing) {
  poke_text(kGameDirectory, "C:\\" + std::string(260, 'P') + "\\");
  save(3);
  EXPECT_TRUE(names_in("hd").empty());
  EXPECT_EQ(g_service_fakes.prints, (Prints{{kSaveFailedMessage}}));
  for (const FakeSerializer& serializer : g_serializers) EXPECT_TRUE(serializer.sizes.empty());
}

}  // namespace
