/*
 * Checks the text the settings writer produces and, above all, what is left on disk when a write
 * fails. The new file is built under a temporary name and then takes the place of MERIX.INI, so a
 * failure at any tested step must leave the folder as it was. Tests take a picture of the host
 * folder, make a library call fail or block the names, run the writer and compare the folder, the
 * log and the fatal error. Others check that written values read back equal and which left-over
 * temporary files may be written over.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/binding/game_function.h"
#include "game/shell/settings_table.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/shell/settings_test.h"
#include "tests/game/support/full_disk_streams.h"
#include "tests/support/full_file_system.h"

namespace {

using SettingsWriting = SettingsTest;

// The library's fprintf as a full disk or a failing device leaves it: the
// nth call fails.
int g_fprintf_calls = 0;
// Counts from 1. With 0 no call fails, because the counter is raised before it is compared.
int g_failing_fprintf = 0;
// Writes nothing to the stream: a call that succeeds just returns a positive count, and the chosen
// one returns -1.
std::int32_t counting_fprintf(std::uint32_t, std::uint32_t) {
  return ++g_fprintf_calls == g_failing_fprintf ? -1 : 1;
}

// The player's settings, and a file of their own beside them.
const std::string kEarlierSettings = "; the player's own\r\nSound=OFF\r\nPath=C:\\GAME\\\r\n";
const std::string kOtherFile = "a file beside the settings";
// The beginning shared by the log lines about a failed write; the reason that follows it differs.
constexpr const char* kFailureLogged = "files: MERIX.INI is not replaced";

}  // namespace

TEST_F(SettingsWriting, EveryKeyGetsALineFromItsVariableThroughTheImagesTexts) {
  set_default_values();
  // A value without a name in the list is written as a plain number, here Audio=9.
  wr32(kAudio, 9);     // in no choice
  wr8(kSound, 0);
  wr8(kMusic, 1);
  // Just 0 and 1 become OFF and ON. Another byte is written as a signed number: 200 - 256 = -56.
  wr8(kVoices, 200);
  wr32(kAdvice, 0xABCDEF);
  // An empty directory is written as a lone backslash.
  poke_text(kPath, "");
  write_settings();
  EXPECT_EQ(settings_text(),
            "; Test settings\r\n"
            "Audio=9\r\n"
            "Port=0x220\r\n"
            "IRQ=0x5\r\n"
            "DMA=0x1\r\n"
            "Video=HI8\r\n"
            "Sound=OFF\r\n"
            "Music=ON\r\n"
            "Voices=-56\r\n"
            "Movies=ON\r\n"
            "Advice=0xabcdef\r\n"
            "VolMusic=0x7fff\r\n"
            "VolSound=0x7fff\r\n"
            "Dialogs=ON\r\n"
            "Scale=ON\r\n"
            "DPixel=OFF\r\n"
            "Path=\\\r\n"
            "CD=D:\\\r\n"
            "UniVESA=OFF\r\n");
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

TEST_F(SettingsWriting, InRangeValuesReadBackEqual) {
  set_default_values();
  wr32(kAudio, kAudioWave);
  wr32(kPort, 0x7FFFFFFF);
  wr32(kIrq, 0);
  wr32(kVideo, kVideoHi16);
  wr8(kSound, 0);
  wr8(kScale, 0);
  wr8(kUniVesa, 1);
  wr32(kVolSound, 0x1234);
  // Both directories already end in a backslash or a colon, so the reader adds nothing and the
  // texts can come back equal.
  poke_text(kPath, "C:\\GAMES\\MX\\");
  poke_text(kCd, "E:");
  const std::vector<std::string> written = variable_values();
  write_settings();
  // Without this the values would match even if the reader set nothing.
  clear_variables();
  read_settings();
  EXPECT_EQ(variable_values(), written);
}

TEST_F(SettingsWriting, KeyOfAnUnknownKindGetsNoLineAndSetsNothing) {
  set_default_values();
  // Changes the kind of this one entry, and leaves its name and variable as they were.
  wr8(kSettingsKeyTable + kDPixelEntry * kSettingsKeyBytes + kSettingsKeyKind, 4);
  write_settings();
  EXPECT_EQ(settings_text().find("DPixel"), std::string::npos);
  // The lines before and after the dropped key must follow each other with no empty line between.
  EXPECT_NE(settings_text().find("\r\nScale=ON\r\nPath=C:\\\r\n"), std::string::npos);

  put_settings("DPixel=ON\r\n");
  read_settings();
  // The default is 0, and ON would have made it 1.
  EXPECT_EQ(rd8(kDPixel), 0);
}

TEST_F(SettingsWriting, AFailureEndsTheGameAndKeepsTheEarlierFileWholeWithNoTemporary) {
  // Makes a step that lets the given fprintf call fail. The header goes out through fputs and is
  // not counted, so call 1 writes the first key and call 2 its value.
  const auto fail_fprintf = [](int call) {
    return [call](GameFunctionFakes& fakes) {
      // The counter is global and must start afresh for each case that uses it.
      g_fprintf_calls = 0;
      g_failing_fprintf = call;
      fakes.install(GameFn::fprintf, &game_function<&counting_fprintf>);
    };
  };
  struct Case {
    const char* what;
    std::function<void(GameFunctionFakes&)> break_it;
    Prints prints;
    std::uint32_t message;
  };
  const Prints uncreatable = {{0x4F0582, 0x4F056B}, {0x4F0599, 0x4F0586, 297}};
  // Shared by two cases: an error that shows up at the close is reported in the same way as a
  // failed value.
  const Prints value_failed = {{0x4F06FE, 0x4F06E6}, {0x4F0715, 0x4F0702, 355}};
  const Case cases[] = {
      {"a folder holds the name",
       [this](GameFunctionFakes&) {
         // A folder cannot be replaced by the finished file, so the write must fail even though
         // nothing is wrong with the disk.
         std::filesystem::remove(host("hd/MERIX.INI"));
         make_folder("hd/MERIX.INI");
       },
       uncreatable, 0x4F05BD},
      {"folders hold every temporary name",
       [this](GameFunctionFakes&) {
         // A temporary name is the settings file's name with its last letter replaced, as in
         // MERIX.IN$.
         for (const char mark : std::string_view("$#~!_0123456789"))
           make_folder(std::string("hd/MERIX.IN") + mark);
       },
       uncreatable, 0x4F05BD},
      {"header",
       [](GameFunctionFakes& fakes) {
         fakes.install(GameFn::fputs, &game_function<&full_disk_fputs>);
       },
       {{0x4F0612, 0x4F0604}, {0x4F0629, 0x4F0616, 301}}, 0x4F064D},
      {"key", fail_fprintf(1), {{0x4F0677, 0x4F065F}, {0x4F068E, 0x4F067B, 309}}, 0x4F06B2},
      {"value", fail_fprintf(2), value_failed, 0x4F0739},
      {"the close cannot write the rest",
       [](GameFunctionFakes& fakes) {
         // Buffered bytes may reach the disk as late as the close, so its result decides whether
         // the file is whole.
         fakes.install(GameFn::fclose, &game_function<&full_disk_fclose>);
       },
       value_failed, 0x4F0739},
  };
  set_default_values();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(host("hd"));
    put_settings(kEarlierSettings);
    make_file("hd/GAME1.SAV", kOtherFile);
    g_service_fakes = {};
    // Lives for one round of the loop, so its fakes are gone before the next case.
    GameFunctionFakes failures;
    c.break_it(failures);
    // Taken after the failure is set up, because two of the cases change the folder themselves.
    const std::map<std::string, std::string> before = host_files("hd");
    // The log keeps the lines of earlier cases, so the check below asks for one more and not for
    // one.
    const std::size_t logged = log_count(kFailureLogged);
    EXPECT_THROW(write_settings(), GuestProgramExit);
    EXPECT_EQ(host_files("hd"), before);
    EXPECT_EQ(log_count(kFailureLogged), logged + 1);
    EXPECT_EQ(g_service_fakes.prints, c.prints);
    EXPECT_EQ(g_service_fakes.fatals, (std::vector<FatalCall>{{0, c.message, 0xFFFFFFFF}}));
  }
}

TEST_F(SettingsWriting, ReplacesTheEarlierFileWholeAndNoOtherFile) {
  set_default_values();
  // If the new text were written over the old without cutting it, the extra 4096 characters would
  // remain at the end.
  put_settings(kEarlierSettings + std::string(4096, ';'));  // longer than the new one
  make_file("hd/GAME1.SAV", kOtherFile);
  write_settings();
  const std::string written = settings_text();
  // The header and its line end are 17 characters and Audio=SB16 is 10, which makes 27.
  EXPECT_EQ(written.substr(0, 27), "; Test settings\r\nAudio=SB16");
  EXPECT_EQ(host_files("hd"), (std::map<std::string, std::string>{{"GAME1.SAV", kOtherFile},
                                                                  {"MERIX.INI", written}}));
}

TEST_F(SettingsWriting, WithoutAnEarlierFileAFailureLeavesNoFile) {
  set_default_values();
  make_file("hd/GAME1.SAV", kOtherFile);
  {
    // The block ends the fake's life, so the second write below closes its file normally and
    // succeeds.
    GameFunctionFakes failures;
    failures.install(GameFn::fclose, &game_function<&full_disk_fclose>);
    EXPECT_THROW(write_settings(), GuestProgramExit);
  }
  EXPECT_EQ(host_files("hd"), (std::map<std::string, std::string>{{"GAME1.SAV", kOtherFile}}));
  write_settings();
  EXPECT_EQ(names_in("hd"), (std::vector<std::string>{"GAME1.SAV", "MERIX.INI"}));
}

TEST_F(SettingsWriting, OnAFullFileSystemTheEarlierFileStaysWhole) {
  // Puts a small file system of its own under the game's folder, so a really full disk can be
  // tested and not just a failing call.
  const FullFileSystem disk(host("hd"));
  if (!disk.mounted()) GTEST_SKIP() << "a small file system cannot be mounted here";
  set_default_values();
  put_settings(kEarlierSettings);
  // The filler is made before the picture of the folder is taken, so it belongs to what must stay
  // unchanged.
  ASSERT_TRUE(disk.fill("FILLER"));
  const std::map<std::string, std::string> before = host_files("hd");
  EXPECT_THROW(write_settings(), GuestProgramExit);
  EXPECT_EQ(host_files("hd"), before);
  EXPECT_EQ(log_count(kFailureLogged), 1u);
  // The message is the one for a failed value, not for a failed creation: the temporary file could
  // be opened, but its bytes did not fit.
  EXPECT_EQ(g_service_fakes.fatals, (std::vector<FatalCall>{{0, 0x4F0739, 0xFFFFFFFF}}));
}

// Writes cut short (merix killed, a power cut) leave files under the
// temporary names. With every name taken, a file that is a left-over of a
// settings write (its header's first line as far as it got, or nothing) is
// written over, and the settings are written; files of the user's under the
// other names stay. With none of its own, the write fails and says why.
TEST_F(SettingsWriting, WithEveryTemporaryNameTakenOnlyALeftOverOfItsOwnIsWrittenOver) {
  // MERIX.IN# looks like a settings file but has another header, so it counts as the user's and
  // must stay.
  const std::map<std::string, std::string> users_files{
      {"MERIX.IN$", "the user's notes"},
      {"MERIX.IN#", "; Other settings\r\nSound=ON\r\n"},
      {"MERIX.IN~", "more notes"},
      {"MERIX.IN_", "Sound=OFF\r\n"},  // after the one that is taken
  };
  // A left-over is known by its beginning. "; Test se" and the empty file agree with the header as
  // far as they go. "; Test setup" shares ten characters with "; Test settings" and then has u
  // where the header has t, so it is left alone.
  const struct {
    const char* what;
    std::string left;  // under MERIX.IN!
    bool taken;
  } cases[] = {
      {"a write cut short in the header", "; Test se", true},
      {"a write cut short after the header", "; Test settings\r\nAudio=SB16\r\n", true},
      {"a write cut short before its first byte", "", true},
      {"a file another header begins", "; Test setup\r\n", false},
  };
  set_default_values();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs the same full set of names, and a successful write has used one of them up.
    std::filesystem::remove_all(host("hd"));
    put_settings(kEarlierSettings);
    for (const auto& [name, bytes] : users_files) make_file("hd/" + name, bytes);
    make_file("hd/MERIX.IN!", c.left);
    g_service_fakes = {};
    const std::map<std::string, std::string> before = host_files("hd");
    const std::size_t refused = log_count(
        "files: MERIX.INI is not replaced: every temporary name beside it names a file that is "
        "not its own (move or delete those files)");
    const std::size_t taken = log_count(
        "files: every temporary name of MERIX.INI is taken; MERIX.IN!, left by a write of it cut "
        "short, is written over");
    if (!c.taken) {
      // With no name to use the writer must end the game before it touches any file.
      EXPECT_THROW(write_settings(), GuestProgramExit);
      EXPECT_EQ(host_files("hd"), before);
      EXPECT_EQ(log_count("every temporary name beside it names a file"), refused + 1);
      continue;
    }
    write_settings();
    EXPECT_TRUE(g_service_fakes.fatals.empty());
    std::map<std::string, std::string> after = before;
    after.erase("MERIX.IN!");  // written over, then put in the settings' place
    // Takes the text from the folder itself, so this comparison proves the names and the user's
    // files; the header check below looks at the content.
    after["MERIX.INI"] = settings_text();
    EXPECT_EQ(host_files("hd"), after);
    EXPECT_EQ(after["MERIX.INI"].substr(0, 17), "; Test settings\r\n");
    EXPECT_EQ(log_count("is taken; MERIX.IN!, left by a write of it cut short"), taken + 1);
  }
}
