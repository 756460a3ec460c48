#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "tests/game/shell/saved_game_test.h"
#include "tests/game/support/full_disk_streams.h"

namespace {

using SavingAGame = SavedGameTest;

using Prints = std::vector<std::vector<std::uint32_t>>;

const std::string kPreviousSave = "the slot's previous saved game";
const std::string kPreviousDirectory = std::string(279, 'd');

TEST_F(SavingAGame, WritesTheSignatureAndEveryChunkFramedThenTheSlotDirectory) {
  const std::string block = description_block();
  save(3);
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
  save(3);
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

std::int32_t failing_rename(std::uint32_t, std::uint32_t) { return -1; }

// The earlier file is deleted before the new one takes its name; when the
// rename then fails, the new file under the temporary name is the only copy.
TEST_F(SavingAGame, ANewFileThatCannotTakeTheDeletedFilesNameStaysUnderTheTemporaryName) {
  install_file("GAME4.SAV", kPreviousSave);
  install_file("SAVEGAME.DIR", kPreviousDirectory);
  fakes_.install(GameFn::rename, &game_function<&failing_rename>);
  save(3);
  fakes_.clear();
  EXPECT_EQ(installed_files(),
            (std::map<std::string, std::string>{{"GAME4.SA$", saved_game_bytes()},
                                                {"SAVEGAME.DIR", kPreviousDirectory}}));
  EXPECT_EQ(g_service_fakes.prints, (Prints{{kSaveFailedMessage}}));
  EXPECT_EQ(log_count("GAME4.SAV is deleted but its new file cannot take its name; it stays as "
                      "C:\\GAME4.SA$"),
            1u);
}

TEST_F(SavingAGame, ANameLongerThanItsBufferWritesNothing) {
  poke_text(kGameDirectory, "C:\\" + std::string(260, 'P') + "\\");
  save(3);
  EXPECT_TRUE(names_in("hd").empty());
  EXPECT_EQ(g_service_fakes.prints, (Prints{{kSaveFailedMessage}}));
  for (const FakeSerializer& serializer : g_serializers) EXPECT_TRUE(serializer.sizes.empty());
}

}  // namespace
