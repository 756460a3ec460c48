/*
 * Checks the way from a command line to a finished guest run: argument parsing, the state a
 * machine reset leaves, the runner's refusals and the ways a run ends. The run tests write a small
 * LE executable into a temporary game root, bind fakes over the game functions that the start-up
 * calls, and let rt_run_program load and enter it. The fakes leave traces in guest memory and in
 * the log, which the tests read once the run is over. Fatal paths end the process, so they run in
 * death-test children, and the parent then reads what the child logged.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/binding/game_function.h"

#include "runtime/host/program_main.h"
#include "runtime/machine/bios_data.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/dos_file_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/log.h"
#include "runtime/machine/program.h"
#include "tests/support/guest_machine_test.h"
#include "tests/support/le_image_builder.h"

namespace {

struct CommandLineCase {
  std::vector<const char*> arguments;  // after the program name
  std::string root;
  // Read as hexadecimal: 1f gives 0x1F. Without the option it is 1, and a value that is no number,
  // such as zz, gives 0.
  std::uint32_t state;
  bool help = false;
  std::vector<std::string> ignored = {};
};

class CommandLineParsing : public ::testing::TestWithParam<CommandLineCase> {};

}  // namespace

TEST_P(CommandLineParsing, TakesRootStateAndHelpAndNamesWhatItSkips) {
  std::vector<const char*> argv = {"merix"};
  argv.insert(argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  const CommandLine line =
      parse_command_line(static_cast<int>(argv.size()), argv.data(), "/opt/v/game");
  EXPECT_EQ(line.game_root, GetParam().root);
  EXPECT_EQ(line.state, GetParam().state);
  EXPECT_EQ(line.help, GetParam().help);
  EXPECT_EQ(line.ignored, GetParam().ignored);
}

// An option at the very end has no value and is reported as ignored, and a value taken earlier
// stands. Otherwise an option takes whatever follows, even text that looks like an option: --root
// --state makes the root "--state" and leaves the state at 1. The last root given wins, and
// --root= gives an empty one. Names match exactly, so -root and --Root are skipped, and so is the
// /r between them.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineParsing,
    ::testing::Values(CommandLineCase{{}, "/opt/v/game", 1},
                      CommandLineCase{{"--root"}, "/opt/v/game", 1, false, {"--root"}},
                      CommandLineCase{{"--state"}, "/opt/v/game", 1, false, {"--state"}},
                      CommandLineCase{{"foo", "--root", "/d/x"}, "/d/x", 1, false, {"foo"}},
                      CommandLineCase{{"--state", "zz"}, "/opt/v/game", 0},
                      CommandLineCase{{"--state", "1f", "--root", "/r", "--root"}, "/r", 0x1F,
                                      false, {"--root"}},
                      CommandLineCase{{"--root", "--state"}, "--state", 1},
                      CommandLineCase{{"--root=/d/y"}, "/d/y", 1},
                      CommandLineCase{{"--root=", "x"}, "", 1, false, {"x"}},
                      CommandLineCase{{"--root=/a", "--root", "/b"}, "/b", 1},
                      CommandLineCase{{"--root", "--root=/a"}, "--root=/a", 1},
                      CommandLineCase{{"--state", "2", "--help"}, "/opt/v/game", 2, true},
                      CommandLineCase{{"-h", "--root", "/r"}, "/r", 1, true},
                      CommandLineCase{{"--root", "--help"}, "--help", 1},
                      CommandLineCase{{"--fullscreen", "-root", "/r", "--Root"}, "/opt/v/game", 1,
                                      false, {"--fullscreen", "-root", "/r", "--Root"}}));

TEST(CommandLine, SkippedArgumentsAreToldInOneLine) {
  CommandLine line;
  EXPECT_EQ(ignored_arguments_line(line), "");
  line.ignored = {"--fullscreen", "game.iso"};
  EXPECT_EQ(ignored_arguments_line(line),
            "merix: ignored: --fullscreen, game.iso (merix --help lists the options)");
}

TEST(CommandLine, LongRootIsKeptWhole) {
  // Longer than the 511 characters that rt_dos_init_directories accepts. A cut in the parser would
  // turn the path into that of another folder.
  const std::string long_root(600, 'r');
  const char* argv[] = {"merix", "--root", long_root.c_str()};
  EXPECT_EQ(parse_command_line(3, argv, "/x").game_root, long_root);
}

using MachineReset = GuestMachineTest;

TEST_F(MachineReset, SetsDescriptorsBiosDataAndVectors) {
  // Spoil one vector in each table first, so that the checks below show the reset restoring them
  // and not values that were there already.
  rt_set_pm_vector(9, 0x420000);
  g_real_mode_vectors[0x10] = 0;
  rt_reset_machine();

  EXPECT_EQ(rt_selector_base(0x10), 0u);
  EXPECT_EQ(rt_segment_limit(0x3B), 0xFFFFFFFFu);  // index 7, low bits ignored
  // The index is the selector shifted right by 3: 0x24 gives 4, the 256 bytes at 0x1000 that hold
  // the program segment prefix, and 0x2C gives 5, the 4096 bytes at 0x1200 for the environment.
  EXPECT_EQ(rt_selector_base(0x24), 0x1000u);
  EXPECT_EQ(rt_segment_limit(0x24), 0xFFu);
  EXPECT_EQ(rt_selector_base(0x2C), 0x1200u);
  EXPECT_EQ(rt_segment_limit(0x2C), 0xFFFu);
  // The limit alone does not tell that a descriptor is usable: this one reads as 4 GB like the
  // flat ones, and only its present flag differs.
  EXPECT_EQ(rt_segment_limit(0x40), 0xFFFFFFFFu);  // not present
  EXPECT_FALSE(descriptor_of(0x40).present);

  EXPECT_EQ(rd16(kBiosEquipmentWord), 0x0021u);
  EXPECT_EQ(rd8(kBiosVideoMode), 3u);
  EXPECT_EQ(rd16(kBiosColumns), 80u);
  EXPECT_EQ(rd8(kBiosRowsMinusOne), 24u);
  // The game's own keyboard handler writes the BIOS ring: head, tail and
  // bounds as a PC BIOS leaves them.
  EXPECT_EQ(rd16(kBiosKeyboardHead), 0x001Eu);
  // Head equal to tail means an empty ring. From 0x1E up to 0x3E there are 32 bytes, room for 16
  // two-byte entries.
  EXPECT_EQ(rd16(kBiosKeyboardTail), 0x001Eu);
  EXPECT_EQ(rd16(kBiosKeyboardStart), 0x001Eu);
  EXPECT_EQ(rd16(kBiosKeyboardEnd), 0x003Eu);

  EXPECT_EQ(rt_get_pm_vector(9), 0xFFF00009u);
  EXPECT_FALSE(is_vector_hooked(9));
  // Real-mode vectors are packed with the segment in the high word and the offset in the low one,
  // so this is F000:FF53.
  EXPECT_EQ(g_real_mode_vectors[0x10], 0xF000FF53u);
  EXPECT_EQ(g_real_mode_vectors[0x21], 0x0FD00500u);
  EXPECT_EQ(g_real_mode_vectors[0x2F], 0x0FD00600u);
  EXPECT_EQ(g_real_mode_vectors[0x33], 0x0FE00100u);
  EXPECT_EQ(g_dos_memory_pointer, 0x10000u);
  EXPECT_EQ(g_dpmi_heap_top, 0x4000000u);
}

TEST_F(MachineReset, SegmentLoadsTakeTheBaseAndLogDataSegmentsWithABase) {
  // Selector 0x18 is flat, with base 0, and its load leaves no line in the log; 0x24 has base
  // 0x1000, and its load is logged with a backtrace.
  rt_load_segment(SegmentRegister::ds, 0x18);
  rt_load_segment(SegmentRegister::es, 0x24);
  EXPECT_EQ(g_cpu.es, 0x24u);
  EXPECT_EQ(g_cpu.es_base, 0x1000u);
  EXPECT_EQ(g_cpu.ds_base, 0u);
  EXPECT_NE(log_text().find("seg: es = 0024 base 00001000\n  seg backtrace:"), std::string::npos);
  EXPECT_EQ(log_text().find("seg: ds"), std::string::npos);
}

using ProgramRunner = GuestMachineTest;

TEST_F(ProgramRunner, MissingExecutableIsFatalAndNamesTheProgramThatInstallsIt) {
  g_game_root = ::testing::TempDir() + "no_such_root";
  // The empty pattern accepts whatever comes on stderr; the message itself is looked for in the
  // log after the child has ended.
  EXPECT_EXIT(rt_run_program("merix", ""), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(log_text().find("FATAL: Could not load " + g_game_root +
                            "/hd/MERIX.OVL.\nRun setup first to install the game from your "
                            "Velmora CD.\n"),
            std::string::npos);
  EXPECT_EQ(log_text().find("regs:"), std::string::npos) << "no registers: nothing has run";
}

TEST_F(ProgramRunner, GameRootLongerThan511CharactersIsFatalAtStart) {
  // 5 + 507 = 512 characters, one more than the limit.
  g_game_root = "/tmp/" + std::string(507, 'r');
  EXPECT_EXIT(rt_dos_init_directories(), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(log_text().find("FATAL: The game folder's path is longer than 511 characters"),
            std::string::npos);
}

TEST_F(ProgramRunner, OnlyTheGameProgramRuns) {
  EXPECT_EXIT(rt_run_program("COMMAND", ""), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(log_text().find("FATAL: unknown program COMMAND"), std::string::npos);
}

TEST_F(ProgramRunner, ProgramDirectoryComesFromTheDosPath) {
  // The file name is dropped. The root folder keeps its backslash, while a deeper folder is stored
  // without one at its end.
  rt_dos_set_program_directory("C:\\MERIX.OVL");
  EXPECT_EQ(g_dos.current_drive, kDosDriveC);
  EXPECT_EQ(g_dos.current_directory[kDosDriveC], "\\");
  // The drive letter may be of either case and is counted from A as 0, so d gives 3.
  rt_dos_set_program_directory("d:\\Game\\Bin\\X.EXE");
  EXPECT_EQ(g_dos.current_drive, 3u);
  EXPECT_EQ(g_dos.current_directory[3], "\\Game\\Bin");
  rt_dos_set_program_directory("1:\\X.EXE");  // not a drive: nothing changes
  EXPECT_EQ(g_dos.current_drive, 3u);
}

namespace {

// A synthetic game executable: code at 0x410000 whose entry (0x410003) the
// runner binds to the library's start-up, and a data object from 0x4F0000
// holding the stack at its top. The start-up's static initialisers and `game_main` are
// faked (a fake holds its entry through the runner's binding); the first
// initialiser sees the registers as the entry left them, with ES already made
// the flat data segment.
constexpr std::uint32_t kEntry = 0x410003;
constexpr std::uint32_t kStack = kMinimalGameStackTop;
constexpr std::uint32_t kMarker = kMinimalGameDataBase + 0x100;
constexpr std::uint32_t kPollsReturned = kMinimalGameDataBase + 0x104;

// What the first initialiser finds, kept outside guest memory for the test to compare once the run
// is over.
struct EntryView {
  std::uint32_t esp, returns_to, es, es_base, cs, ds, control_word;
};
EntryView g_entry_view{};

// The start-up's frame lies right above the initialiser's return address.
void note_entry_state() {
  const std::uint32_t entry_esp = g_cpu.esp + 4;
  g_entry_view = {entry_esp,        rd32(entry_esp), g_cpu.es,          g_cpu.es_base,
                  g_cpu.cs,         g_cpu.ds,        g_cpu.control_word};
  wr32(kMarker, 0xBEEF);
}

// Does nothing: these initialisers only have to return for the start-up to go on to game_main.
void initialiser() {}

// The 42 also marks that game_main was reached, so the refusal tests, which bind this fake too,
// can expect 1 and know that it was not.
void main_that_exits() { rt_exit_guest_program(42); }

// Polls as a game loop does, three times, and counts the polls that
// returned.
void poll_three_times() {
  for (int i = 0; i < 3; ++i) {
    rt_poll_timer_and_input();
    // Reached only if the poll returns. A poll that ends the program unwinds past this line and
    // leaves the count as it was.
    wr32(kPollsReturned, rd32(kPollsReturned) + 1);
  }
}

// The window's close box, as the event pump sees it.
void main_whose_window_closes() {
  rt_request_program_end_on_close();
  poll_three_times();
}

void main_that_gets_a_signal() {
  // raise() comes back after the signal's handler has run, so the log line below shows that a
  // first signal alone does not stop the guest.
  raise(SIGTERM);
  rt_log_printf("went on after the signal\n");
  poll_three_times();
}

void main_that_gets_two_signals() {
  raise(SIGTERM);
  raise(SIGINT);
  rt_log_printf("went on after the second signal\n");
}

// More than a byte on purpose: only the low byte, 0x34 or 52, may become the exit code.
std::uint32_t main_that_returns() { return 0x1234; }

// Gives a test a game root with a loadable executable in it and fakes for the static initialisers.
// The tests bind game_main themselves, since it decides how the run ends.
class ProgramRun : public GuestMachineTest {
 protected:
  void SetUp() override {
    GuestMachineTest::SetUp();
    root_ = ::testing::TempDir() + "merix_root_" + std::to_string(getpid());
    std::filesystem::create_directories(root_ + "/hd");
    // The entry is passed as an offset into the code object: 0x410003 - 0x410000 = 3.
    build_le_image(minimal_game_executable(kEntry - 0x410000)).write(root_ + "/hd/MERIX.OVL");
    g_game_root = root_;
  }
  void TearDown() override {
    std::filesystem::remove_all(root_);
    GuestMachineTest::TearDown();
  }

  std::string root_;
  ScopedGameFunction screen_root_{GameFn::init_screen_root, &game_function<&note_entry_state>};
  ScopedGameFunction beam_effect_{GameFn::beam_effect_static_init, &game_function<&initialiser>};
  ScopedGameFunction world_{GameFn::world_static_init, &game_function<&initialiser>};
  ScopedGameFunction map_view_origin_{GameFn::map_view_origin_init, &game_function<&initialiser>};
  ScopedGameFunction travel_{GameFn::travel_record_startup, &game_function<&initialiser>};
};

}  // namespace

TEST_F(ProgramRun, ExitThroughDosUnwindsToTheRunnerWithTheCode) {
  ScopedGameFunction main_fn(GameFn::game_main, &game_function<&main_that_exits>);
  // The exit does not return to the fake. It unwinds to the runner, which hands back the code, so
  // the checks below go on in this same process.
  EXPECT_EQ(rt_run_program("merix", "abc"), 42);
  EXPECT_EQ(rd32(kMarker), 0xBEEFu);
  EXPECT_EQ(g_current_game_function, nullptr);

  // The return address takes the first dword below the stack top.
  EXPECT_EQ(g_entry_view.esp, kStack - 4);
  EXPECT_EQ(g_entry_view.returns_to, 0xFFF000FFu);
  EXPECT_EQ(g_entry_view.es, 0x18u);
  EXPECT_EQ(g_entry_view.es_base, 0u);
  EXPECT_EQ(g_entry_view.cs, 0x10u);
  EXPECT_EQ(g_entry_view.ds, 0x18u);
  // The x87 control word as FNINIT leaves it: exceptions masked, extended precision, rounding to
  // nearest.
  EXPECT_EQ(g_entry_view.control_word, 0x37Fu);

  // Program segment prefix and environment.
  EXPECT_EQ(rd16(0x1000), 0x20CDu);
  // Offset 0x2C of the prefix names the environment by its selector, which happens to be 0x2C too;
  // its base is 0x1200, where the strings below lie.
  EXPECT_EQ(rd16(0x102C), 0x002Cu);
  // The count takes in the leading space but not the carriage return: 1 + 3 for " abc".
  EXPECT_EQ(rd8(0x1080), 4u);
  EXPECT_EQ(peek_text(0x1081).substr(0, 5), " abc\r");
  EXPECT_EQ(peek_text(0x1200), "PATH=C:\\");
  EXPECT_EQ(peek_text(0x1209), "COMSPEC=C:\\COMMAND.COM");
  EXPECT_EQ(peek_text(0x1220), "DOS4G=QUIET");
  EXPECT_EQ(peek_text(0x122C), "DOS4GPATH=.;..;");
  // An empty string closes the list. After it DOS keeps a count word, here 1, and the program's
  // full path.
  EXPECT_EQ(rd8(0x123C), 0u);
  EXPECT_EQ(rd16(0x123D), 1u);
  EXPECT_EQ(peek_text(0x123F), "C:\\MERIX.OVL");

  const std::string log = log_text();
  EXPECT_NE(log.find("==== MERIX abc\n"), std::string::npos);
  EXPECT_NE(log.find("loaded MERIX: entry 00410003 stack 00700000\n"), std::string::npos);
  EXPECT_NE(log.find("==== MERIX exit 42\n"), std::string::npos);
}

TEST_F(ProgramRun, AnImageThatIsNotTheGamesIsRefusedWithOneLineBeforeItRuns) {
  LeExecutable foreign = minimal_game_executable();
  // The data object now ends at 0x4F1000, far short of 0x6620E7. The stack pointer moves to the
  // object's new end, so that it does not point outside the object as well.
  foreign.objects[1].virtual_size = 0x1000;
  foreign.esp = 0x1000;
  build_le_image(foreign).write(root_ + "/hd/MERIX.OVL");
  ScopedGameFunction main_fn(GameFn::game_main, &game_function<&main_that_exits>);
  set_env("MX_HIDDEN", "1");
  // Exit code 1, not the 42 of game_main: nothing of the image ran.
  EXPECT_EXIT(rt_run_program("MERIX", ""), ::testing::ExitedWithCode(1),
              "^merix: " + root_ +
                  "/hd/MERIX.OVL is not the game's executable: its objects do not cover "
                  "004f0004 to 006620e7, where the game's data is \\(install the game again\\)\n$");
}

TEST_F(ProgramRun, AnExecutableCutShortOrForeignIsRefusedWithOneLineThatSaysWhich) {
  const LeImage game = build_le_image(minimal_game_executable());
  const std::string path = root_ + "/hd/MERIX.OVL";
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* fault;
    bool folder = false;  // a folder in the file's place
  };
  // The first file keeps its headers and loses one byte, so it must be told as cut short; the text
  // has no such headers and must be told as foreign. An empty file and a folder get messages of
  // their own.
  const Case cases[] = {
      {"without its last byte", std::vector<std::uint8_t>(game.bytes.begin(), game.bytes.end() - 1),
       "is cut short: its headers place parts of it past its end (install the game again)"},
      {"a text file", {'A', 'u', 'd', 'i', 'o', '=', 'S', 'B', '1', '6', '\r', '\n'},
       "is not the game's executable: it is some other file, not a program of this game "
       "(install the game again)"},
      {"an empty file", {}, "is empty (install the game again)"},
      {"a folder", {},
       "cannot be read: Is a directory (check that it is a file you may read, or install the "
       "game again)",
       true},
  };
  ScopedGameFunction main_fn(GameFn::game_main, &game_function<&main_that_exits>);
  set_env("MX_HIDDEN", "1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the set-up or the case before left here, since a file cannot be written over a
    // folder, nor a folder made over a file.
    std::filesystem::remove_all(path);
    if (c.folder) {
      std::filesystem::create_directory(path);
    } else {
      LeImage file;
      file.bytes = c.bytes;
      file.write(path);
    }
    // Exit code 1, not the 42 of game_main: nothing of the image ran.
    EXPECT_EXIT(rt_run_program("MERIX", ""), ::testing::ExitedWithCode(1),
                "^merix: [^\n]*/hd/MERIX\\.OVL [^\n]+\n$");
    const std::string log = log_text();
    // The log grows from case to case, so the full text of this fault is looked for, not just any
    // FATAL line.
    EXPECT_NE(log.find("FATAL: " + path + " " + c.fault + "\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("regs:"), std::string::npos) << log;
  }
}

TEST_F(ProgramRun, TheResultOfGameMainEndsTheProgramWithItsLowByte) {
  ScopedGameFunction main_fn(GameFn::game_main, &game_function<&main_that_returns>);
  EXPECT_EQ(rt_run_program("MERIX", ""), 0x34);
  // An empty command line still leaves a tail of one space, followed by the carriage return.
  EXPECT_EQ(rd8(0x1080), 1u);
  EXPECT_EQ(rd8(0x1081), ' ');
  EXPECT_EQ(rd8(0x1082), 0x0Du);
  EXPECT_NE(log_text().find("==== MERIX exit 52\n"), std::string::npos);
}

TEST_F(ProgramRun, ProgramIsFoundWhateverTheCaseOfItsName) {
  // On a file system that tells case apart, MERIX.OVL no longer exists after this, so the loader
  // has to match the name without regard to case.
  std::filesystem::rename(root_ + "/hd/MERIX.OVL", root_ + "/hd/merix.ovl");
  ScopedGameFunction main_fn(GameFn::game_main, &game_function<&main_that_returns>);
  EXPECT_EQ(rt_run_program("MERIX", ""), 0x34);
}

TEST_F(ProgramRun, LongCommandTailIsCutTo126Characters) {
  ScopedGameFunction main_fn(GameFn::game_main, &game_function<&main_that_returns>);
  const std::string tail(200, 't');
  rt_run_program("MERIX", tail.c_str());
  // The leading space and the 126 characters kept make 127. The first t is at 0x1082, so the last
  // is 125 bytes on and the carriage return follows it.
  EXPECT_EQ(rd8(0x1080), 127u);
  EXPECT_EQ(rd8(0x1082 + 125), 't');
  EXPECT_EQ(rd8(0x1082 + 126), 0x0Du);
}

TEST_F(ProgramRun, MerixExitsWithTheGuestExitCodeAndWritesTheEntriesItEntered) {
  ScopedGameFunction main_fn(GameFn::game_main, &game_function<&main_that_exits>);
  const std::string root = root_;
  const std::string entered = root_ + "/entered.txt";
  const char* argv[] = {"merix", "--root", root.c_str(), nullptr};
  // The whole start-up runs, the window included: hidden, on the X display.
  // The child ends without the exit-time leak check, which would count what
  // the desktop libraries keep after SDL has quit.
  const auto run = [&argv, &entered] {
    setenv("MX_HIDDEN", "1", 1);
    setenv("MX_ENTERED", entered.c_str(), 1);
    // A driver named in the environment would take the place of SDL's own choice of display.
    unsetenv("SDL_VIDEODRIVER");
    // _Exit runs no exit handlers and need not flush open streams, so the list of entries has to
    // be written out by the time rt_main returns.
    std::_Exit(rt_main(3, const_cast<char**>(argv)));
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(42), "");
  std::stringstream list;
  list << std::ifstream(entered).rdbuf();
  const std::string text = list.str();
  EXPECT_NE(text.find("00000000 program_start\n"), std::string::npos) << text;
  EXPECT_NE(text.find("00413BD4 game_main\n"), std::string::npos) << text;
}

TEST_F(ProgramRun, ClosingTheWindowEndsTheGuestProgramAtTheNextPollWithCode0) {
  ScopedGameFunction main_fn(GameFn::game_main, &game_function<&main_whose_window_closes>);
  EXPECT_EQ(rt_run_program("MERIX", ""), 0);
  EXPECT_EQ(rd32(kPollsReturned), 0u);  // the first poll ended it
  const std::string log = log_text();
  const std::size_t closed = log.find("window closed\n");
  EXPECT_NE(closed, std::string::npos) << log;
  // Searching on from the first match checks the order too: the close is logged before the exit.
  EXPECT_NE(log.find("==== MERIX exit 0\n", closed), std::string::npos) << log;

  // The next run starts without the close.
  ScopedGameFunction polling_main(GameFn::game_main, &game_function<&poll_three_times>);
  // The newer binding of game_main is the one in force, though the first is still in scope.
  rt_run_program("MERIX", "");
  EXPECT_EQ(rd32(kPollsReturned), 3u);
}

// While the guest program runs, a termination signal ends it at the next
// poll through the runner, so that the program's own end (its reports and
// log) follows; a second signal ends at once, and so does one once the
// guest program has ended.
TEST_F(ProgramRun, ATerminationSignalEndsTheGuestProgramAtTheNextPollAndASecondOneAtOnce) {
  ScopedGameFunction main_fn(GameFn::game_main, &game_function<&main_that_gets_a_signal>);
  EXPECT_EXIT(
      {
        rt_end_on_termination_signals();
        rt_log_printf("the runner returned %d with %u polls returned\n",
                      rt_run_program("MERIX", ""), rd32(kPollsReturned));
        raise(SIGINT);
      },
      ::testing::ExitedWithCode(128 + SIGINT), "");
  std::string log = log_text();
  std::size_t at = 0;
  // Each search starts at the match before it, so the three pieces must come in this order. The
  // exit code 143 is 128 + 15, for SIGTERM; signal 2 is the SIGINT raised after the guest has
  // ended.
  for (const char* line : {"went on after the signal\n", "ended by signal 15\n==== MERIX exit 143\n",
                           "the runner returned 143 with 0 polls returned\nended by signal 2\n"}) {
    at = log.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << " in\n" << log;
  }

  ScopedGameFunction twice(GameFn::game_main, &game_function<&main_that_gets_two_signals>);
  EXPECT_EXIT(
      {
        rt_end_on_termination_signals();
        rt_run_program("MERIX", "");
      },
      ::testing::ExitedWithCode(128 + SIGINT), "");
  // The log runs on over both children, so the part already checked is cut off.
  log = log_text().substr(log.size());
  EXPECT_NE(log.find("==== MERIX \n"), std::string::npos) << log;
  EXPECT_NE(log.find("ended by signal 2\n"), std::string::npos) << log;
  // The process ended inside the second raise(), so neither the guest's next line nor the runner's
  // exit line may follow.
  EXPECT_EQ(log.find("went on after the second signal"), std::string::npos) << log;
  EXPECT_EQ(log.find("==== MERIX exit"), std::string::npos) << log;
}
