/*
 * Feeds small settings files to the game's reader and checks the variables, debug prints, log
 * lines and fatal error that come of them. Most cases first put a marker value in a variable, so
 * that a key that was skipped can be told from one that was stored. A fatal error reaches the test
 * as a GuestProgramExit, and the service fakes keep its arguments for inspection. Later tests
 * cover where the file is looked for, when it is written first, and the reader running as main
 * under the library's start-up.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/shell/settings_table.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/shell/settings_test.h"

namespace {

constexpr std::uint32_t kFatalExtra = 0xFFFFFFFF;

class SettingsReading : public SettingsTest {
 protected:
  // Reads the file made of `text`; false when the game ended.
  bool read_text(const std::string& text) {
    // Prints and fatal errors of an earlier read in the same test are dropped here. The guest
    // variables are not reset, so a test sets those itself.
    g_service_fakes = {};
    put_settings(text);
    try {
      read_settings();
    } catch (const GuestProgramExit&) {
      return false;
    }
    return true;
  }

  // The fatal error's message, 0 when the game went on.
  static std::uint32_t end_message() {
    // Zero can stand for no error because the messages the tests expect lie at nonzero guest
    // addresses.
    if (g_service_fakes.fatals.empty()) return 0;
    EXPECT_EQ(g_service_fakes.fatals.size(), 1u);
    EXPECT_EQ(g_service_fakes.fatals[0].code, 0u);
    EXPECT_EQ(g_service_fakes.fatals[0].extra, kFatalExtra);
    return g_service_fakes.fatals[0].message;
  }
};

// A writer that leaves no file behind.
int g_writes = 0;
// Stands in for the settings writer and counts its calls, so that the reader's second attempt to
// open the file fails too.
void write_nothing() { ++g_writes; }

// The library's start-up, running the settings reader as the game's main.
class SettingsAtStartUp : public SettingsTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The library is left unstarted because the test calls program_start itself.
  SettingsAtStartUp() : SettingsTest(LibraryStart::not_yet) {}
};

void do_nothing() {}
// The value returned here becomes the exit code that the start-up test checks.
std::uint32_t read_settings_as_main() {
  game_call<GameFn::read_config_file>();
  return 0;
}

constexpr std::uint32_t kBadSwitchMessage = 0x4F04EA;
constexpr std::uint32_t kBadChoiceMessage = 0x4F0558;

}  // namespace

TEST_F(SettingsReading, SwitchIsOffInAnyCaseOnInCapitalsOrTheLowByteOfANumber) {
  struct Case {
    const char* value;
    std::optional<std::uint8_t> stored;  // none: the game ends
  };
  // 300 is 0x12C, whose low byte 0x2C is 44, and 0x1FF keeps 0xFF. ONE counts as on because it
  // begins with ON, while lower-case "on" ends the game.
  for (const Case& c : {Case{"OFF", 0}, Case{"off", 0}, Case{"oFf", 0}, Case{"ON", 1},
                        Case{"ONE", 1}, Case{"7", 7}, Case{"300", 44}, Case{"0x1FF", 0xFF},
                        Case{"on", std::nullopt}, Case{"-1", std::nullopt}}) {
    SCOPED_TRACE(c.value);
    wr8(kSound, 0x55);
    const bool went_on = read_text(std::string("Sound=") + c.value + "\r\n");
    EXPECT_EQ(went_on, c.stored.has_value());
    // On a bad value the variable must still hold the marker 0x55.
    EXPECT_EQ(rd8(kSound), c.stored.value_or(0x55));
    EXPECT_EQ(end_message(), c.stored ? 0u : kBadSwitchMessage);
  }
}

TEST_F(SettingsReading, NumberIsDecimalHexadecimalOrOctalAndTextWithoutDigitsIsZero) {
  struct Case {
    const char* value;
    std::uint32_t stored;
  };
  // 077777 is octal for 7 * 4681 = 32767. -5 is stored as its 32-bit two's complement, 0xFFFFFFFB.
  for (const Case& c : {Case{"32767", 32767}, Case{"0x7FFF", 32767}, Case{"077777", 32767},
                        Case{"loud", 0}, Case{"-5", 0xFFFFFFFB}}) {
    SCOPED_TRACE(c.value);
    // No case expects 1234, so the zero for "loud" is seen to be stored and not left over.
    wr32(kVolSound, 1234);
    EXPECT_TRUE(read_text(std::string("VolSound=") + c.value + "\r\n"));
    EXPECT_EQ(rd32(kVolSound), c.stored);
  }
}

TEST_F(SettingsReading, ChoiceIsTheFirstNameTheValueBeginsWithInAnyCase) {
  struct Case {
    const char* value;
    std::optional<std::uint32_t> stored;
  };
  // "NONE of these" is accepted because a choice's name need only be the beginning of the value.
  for (const Case& c : {Case{"sb16", kAudioSb16}, Case{"SB16", kAudioSb16},
                        Case{"Wave", kAudioWave}, Case{"NONE of these", kAudioNone},
                        Case{"XYZ", std::nullopt}}) {
    SCOPED_TRACE(c.value);
    wr32(kAudio, 77);
    EXPECT_EQ(read_text(std::string("Audio=") + c.value + "\r\n"), c.stored.has_value());
    EXPECT_EQ(rd32(kAudio), c.stored.value_or(77));
    EXPECT_EQ(end_message(), c.stored ? 0u : kBadChoiceMessage);
  }
}

TEST_F(SettingsReading, DirectoryEndsAtItsFirstBlankAndInAColonOrBackslash) {
  struct Case {
    std::string lines;
    std::string stored;
  };
  const std::string long_name = "C:\\" + std::string(200, 'A');
  // The Path buffer runs from 0x589560 to the CD buffer at 0x5895F0, which is 144 bytes: 143
  // characters and the terminator.
  const std::string full_name = "C:\\" + std::string(139, 'B') + "\\";  // 143 characters
  // A name that is too long keeps 142 characters and gets a backslash as its 143rd. The full name
  // already ends in one and stays as it is; with an X added it is cut back to the same text. The
  // pair of Path lines shows that a shorter name leaves nothing of the longer one.
  for (const Case& c : {Case{"Path=C:\\GAME\r\n", "C:\\GAME\\"}, Case{"Path=C:\r\n", "C:"},
                        Case{"Path=D:\\GAME\\\r\n", "D:\\GAME\\"},
                        Case{"Path=C:\\MY GAME\r\n", "C:\\MY\\"},
                        Case{"Path=  C:\\A\tB\r\n", "C:\\A\\"},
                        Case{"Path=C:\\LONGER\\NAME\r\nPath=C:\\A\r\n", "C:\\A\\"},
                        Case{"Path=" + long_name + "\r\n", long_name.substr(0, 142) + "\\"},
                        Case{"Path=" + full_name + "\r\n", full_name},
                        Case{"Path=" + full_name + "X\r\n", full_name}}) {
    SCOPED_TRACE(c.lines);
    poke_text(kPath, "C:\\OLD\\");
    // CD's buffer starts where Path's ends, so a directory stored one byte too long would change
    // this text.
    poke_text(kCd, "D:\\CD\\");
    EXPECT_TRUE(read_text(c.lines));
    EXPECT_EQ(peek_text(kPath), c.stored);
    EXPECT_EQ(peek_text(kCd), "D:\\CD\\");  // the next buffer
  }
}

TEST_F(SettingsReading, EmptyDirectoryLeavesTheDirectoryAndSaysSo) {
  poke_text(kPath, "C:\\OLD\\");
  poke_text(kCd, "E:\\");
  // A value of blanks counts as empty, just like no value at all.
  EXPECT_TRUE(read_text("Path=\r\nCD=   \r\n"));
  EXPECT_EQ(peek_text(kPath), "C:\\OLD\\");
  EXPECT_EQ(peek_text(kCd), "E:\\");
  // Each debug line: the format, then the file name, the key name and the directory.
  const auto arguments = [](const std::vector<std::uint32_t>& print) {
    // Drops the format's address, which this test leaves open; the finished text is checked in the
    // log below.
    return std::vector<std::uint32_t>(print.begin() + 1, print.end());
  };
  const Prints& prints = g_service_fakes.prints;
  ASSERT_EQ(prints.size(), 2u);
  const std::uint32_t file_name = rd32(kSettingsFileName);
  EXPECT_EQ(arguments(prints[0]), (std::vector<std::uint32_t>{file_name, key_name(kPathEntry), kPath}));
  EXPECT_EQ(arguments(prints[1]), (std::vector<std::uint32_t>{file_name, key_name(kCdEntry), kCd}));
  EXPECT_EQ(log_count("MERIX.INI: no directory after Path=, it stays \"C:\\OLD\\\"\r\n"), 1u);
  EXPECT_EQ(log_count("MERIX.INI: no directory after CD=, it stays \"E:\\\"\r\n"), 1u);
}

TEST_F(SettingsReading, KeysAreMatchedFromTheFirstColumnWithoutRegardToCase) {
  // 0x55 is neither on nor off, so a switch that still holds it was not set by any line.
  for (std::uint32_t variable : {kSound, kMusic, kVoices, kMovies, kDialogs, kDPixel, kUniVesa})
    wr8(variable, 0x55);
  wr32(kPort, 0x220);
  // An unknown key such as Colour is passed over without a debug line, and "=Port" must not be
  // taken for the Port key.
  EXPECT_TRUE(read_text(
      "sound=OFF\r\n"
      "  Music=OFF\r\n"
      "; Voices=OFF\r\n"
      "\t;Movies=OFF\r\n"
      "Colour=3\r\n"
      "\r\n"
      "=Port\r\n"
      "Dialogs=ON\n"
      "DPixel=ON\r\n"
      "DPIXEL=OFF\r\n"
      "UniVESA=ON"));
  EXPECT_EQ(rd8(kSound), 0);        // lower-case key
  EXPECT_EQ(rd8(kMusic), 0x55);     // indented key
  EXPECT_EQ(rd8(kVoices), 0x55);    // comment
  EXPECT_EQ(rd8(kMovies), 0x55);    // indented comment
  EXPECT_EQ(rd8(kDialogs), 1);      // a line that ends in LF alone
  EXPECT_EQ(rd8(kDPixel), 0);       // the last of two lines
  EXPECT_EQ(rd8(kUniVesa), 1);      // the last line, without a line end
  EXPECT_EQ(rd32(kPort), 0x220u);
  EXPECT_TRUE(g_service_fakes.prints.empty());
}

TEST_F(SettingsReading, LineLongerThanTheBufferGoesOnAsTheNextLine) {
  poke_text(kCd, "D:\\");
  wr8(kSound, 1);
  // The reader takes up to 1023 characters at a time. The rest of the Path line is then a line of
  // x's that matches no key, and the comment's first 1023 characters use up one read, so Sound=OFF
  // starts the next.
  EXPECT_TRUE(read_text("Path=C:\\" + std::string(1492, 'x') + "\r\n" +  // 1500 characters
                        ";" + std::string(1022, 'c') + "Sound=OFF\r\n" + "CD=E:\\\r\n"));
  EXPECT_EQ(peek_text(kPath), "C:\\" + std::string(139, 'x') + "\\");
  EXPECT_EQ(rd8(kSound), 0);  // the 1024th character of the comment starts a line
  EXPECT_EQ(peek_text(kCd), "E:\\");
}

TEST_F(SettingsReading, BadLineEndsTheGameWithItsDebugLinesAndKeepsWhatWasRead) {
  struct Case {
    const char* line;
    std::uint32_t detail_format;
    const char* detail;  // the text the first debug line shows
    std::vector<std::uint32_t> text_print, position_print;
    std::uint32_t message;
  };
  // SoundX begins with the key Sound but has no equals sign right after it, which is fatal, unlike
  // a wholly unknown key. The details "on\n" and "XYZ\n" show that the line reaches the reader
  // with its CR LF turned into LF.
  const Case cases[] = {
      {"SoundX=1", 0x4F040D, "Sound", {0x4F0434, 0x4F041D}, {0x4F044B, 0x4F0438, 197}, 0x4F046F},
      {"Sound=on", 0x4F048D, "on\n", {0x4F04AF, 0x4F049C}, {0x4F04C6, 0x4F04B3, 220}, 0x4F04EA},
      {"Audio=XYZ", 0x4F04FD, "XYZ\n", {0x4F051D, 0x4F050C}, {0x4F0534, 0x4F0521, 247},
       0x4F0558},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Port and IRQ stand on either side of the bad line: Port must change to 0x300 and IRQ must
    // keep 5.
    wr32(kPort, 0x220);
    wr32(kIrq, 0x5);
    EXPECT_FALSE(read_text(std::string("Port=0x300\r\n") + c.line + "\r\nIRQ=0x7\r\n"));
    const Prints& prints = g_service_fakes.prints;
    ASSERT_EQ(prints.size(), 3u);
    ASSERT_EQ(prints[0].size(), 2u);
    EXPECT_EQ(prints[0][0], c.detail_format);
    // The argument is a guest address, so the text is read through it; its contents must still be
    // there after the game has ended.
    EXPECT_EQ(peek_text(prints[0][1]), c.detail);
    EXPECT_EQ(prints[1], c.text_print);
    EXPECT_EQ(prints[2], c.position_print);
    EXPECT_EQ(end_message(), c.message);
    EXPECT_EQ(rd32(kPort), 0x300u);  // read before the bad line
    EXPECT_EQ(rd32(kIrq), 0x5u);     // not read
    // A read that ends the game must not hand a directory on.
    EXPECT_TRUE(g_handed_directories.empty());
  }
}

TEST_F(SettingsReading, FileThatCannotBeOpenedEvenAfterWritingEndsTheGame) {
  g_writes = 0;
  fakes_.install(GameFn::write_config_file, &game_function<&write_nothing>);
  EXPECT_THROW(read_settings(), GuestProgramExit);
  // One try at writing the file is made before the reader gives up.
  EXPECT_EQ(g_writes, 1);
  // There is no detail line here as there is for a bad line, just the message and the position.
  EXPECT_EQ(g_service_fakes.prints, (Prints{{0x4F03BB, 0x4F03A4}, {0x4F03D2, 0x4F03BF, 175}}));
  EXPECT_EQ(g_service_fakes.fatals, (std::vector<FatalCall>{{0, 0x4F03F6, kFatalExtra}}));
}

TEST_F(SettingsReading, MissingFileIsWrittenUnderThePlainNameAndReadBack) {
  set_default_values();
  poke_text(kPath, "C:\\GAME");
  poke_guest_environment({"CFGDR=C:\\NOWHERE"});  // has no file either
  read_settings();
  EXPECT_EQ(names_in("hd"), (std::vector<std::string>{"MERIX.INI"}));
  // The writer puts the directory down without a closing backslash, so the one found in the
  // variable below can have come only from reading the file back.
  EXPECT_NE(settings_text().find("\r\nPath=C:\\GAME\r\n"), std::string::npos);
  EXPECT_EQ(peek_text(kPath), "C:\\GAME\\");  // read back from the file
  EXPECT_EQ(rd32(kAudio), kAudioSb16);
  EXPECT_EQ(g_handed_directories, (std::vector<HandedDirectory>{{kPath, "C:\\GAME\\"}}));
}

TEST_F(SettingsReading, FileFoundOnlyThroughTheEnvironmentIsReadThereAndWrittenUnderThePlainName) {
  set_default_values();
  const std::string elsewhere = "Port=0x300\r\n";
  // The lower-case name on the host is found although the game asks for it in capitals.
  put_settings(elsewhere, "CFG/merix.ini");
  put_settings("keep", "MERIX.BAK");
  poke_guest_environment({"PATH=C:\\", "CFGDR=C:\\CFG"});
  read_settings();
  EXPECT_EQ(rd32(kPort), 0x300u);
  // Reading through the environment must not create a file under the plain name.
  EXPECT_EQ(names_in("hd"), (std::vector<std::string>{"CFG", "MERIX.BAK"}));

  // Writing ignores where the file was read: the new file gets the plain name, and the one in CFG
  // keeps its bytes.
  write_settings();
  EXPECT_NE(settings_text().find("\r\nPort=0x300\r\n"), std::string::npos);
  EXPECT_EQ(settings_text("CFG/merix.ini"), elsewhere);
  EXPECT_EQ(settings_text("MERIX.BAK"), "keep");

  // Now the plain name is found first.
  put_settings("Port=0x310\r\n");
  read_settings();
  EXPECT_EQ(rd32(kPort), 0x310u);
}

TEST_F(SettingsReading, NameFromTheEnvironmentThatDoesNotFitItsBufferIsNotUsed) {
  set_default_values();
  // The name is too long, so the reader falls back to the plain name. No such file exists, so one
  // is written from the default values and read, which gives Port 0x220.
  poke_guest_environment({"CFGDR=C:\\" + std::string(500, 'D')});
  read_settings();
  EXPECT_EQ(rd32(kPort), 0x220u);
  EXPECT_NE(settings_text().find("\r\nPort=0x220\r\n"), std::string::npos);
  EXPECT_EQ(log_count("too long; MERIX.INI it is"), 1u);
}

TEST_P(SettingsAtStartUp, TheScaleKeySetsTheMouseSwitchThroughThePointerThatTheStartUpStores) {
  const bool on = GetParam();
  // Scale is entry 13 of the table. Its variable's address is wiped, so the key can work only if
  // the start-up stores the address again.
  wr32(kSettingsKeyTable + 13 * kSettingsKeyBytes + kSettingsKeyValue, 0);
  // Starts from the opposite of what the file says, so a key without effect fails in both runs.
  wr32(kScale, on ? 0 : 1);
  put_settings(on ? "Scale=ON\r\n" : "Scale=OFF\r\n");
  // As these do nothing here, the pointer in the table cannot come from them.
  for (const GameFn initialiser :
       {GameFn::init_screen_root, GameFn::beam_effect_static_init, GameFn::world_static_init,
        GameFn::map_view_origin_init, GameFn::travel_record_startup})
    fakes_.install(initialiser, &game_function<&do_nothing>);
  fakes_.install(GameFn::game_main, &game_function<&read_settings_as_main>);
  // Stays empty if program_start returns without ending the program, which the check for 0 would
  // then report.
  std::optional<std::uint8_t> exit_code;
  try {
    game_call<GameFn::program_start>();
  } catch (const GuestProgramExit& exit) {
    exit_code = exit.code;
  }
  EXPECT_EQ(exit_code, 0);
  // The whole word is compared, so the three bytes above the switch must be zero too.
  EXPECT_EQ(rd32(kScale), on ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(ScaleOffAndOn, SettingsAtStartUp, ::testing::Bool());
