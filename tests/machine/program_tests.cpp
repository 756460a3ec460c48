#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/machine/bios_data.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/dos_file_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/program.h"
#include "tests/support/guest_machine_test.h"

namespace {

struct CommandLineCase {
  std::vector<const char*> arguments;  // after the program name
  std::string root;
  std::uint32_t state;
};

class CommandLineParsing : public ::testing::TestWithParam<CommandLineCase> {};

}  // namespace

TEST_P(CommandLineParsing, TakesRootAndStateAndSkipsTheRest) {
  std::vector<const char*> argv = {"merix"};
  argv.insert(argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  const CommandLine line =
      parse_command_line(static_cast<int>(argv.size()), argv.data(), "/opt/v/game");
  EXPECT_EQ(line.game_root, GetParam().root);
  EXPECT_EQ(line.state, GetParam().state);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineParsing,
    ::testing::Values(CommandLineCase{{}, "/opt/v/game", 1},
                      CommandLineCase{{"--root"}, "/opt/v/game", 1},
                      CommandLineCase{{"--state"}, "/opt/v/game", 1},
                      CommandLineCase{{"foo", "--root", "/d/x"}, "/d/x", 1},
                      CommandLineCase{{"--state", "zz"}, "/opt/v/game", 0},
                      CommandLineCase{{"--state", "1f", "--root", "/r", "--root"}, "/r", 0x1F},
                      CommandLineCase{{"--root", "--state"}, "--state", 1}));

TEST(CommandLine, RootIsCutTo511Characters) {
  const std::string long_root(600, 'r');
  const char* argv[] = {"merix", "--root", long_root.c_str()};
  EXPECT_EQ(parse_command_line(3, argv, "/x").game_root, std::string(511, 'r'));
}

using MachineReset = GuestMachineTest;

TEST_F(MachineReset, SetsDescriptorsBiosDataAndVectors) {
  rt_set_pm_vector(9, 0x420000);
  g_real_mode_vectors[0x10] = 0;
  rt_reset_machine();

  EXPECT_EQ(rt_selector_base(0x10), 0u);
  EXPECT_EQ(rt_segment_limit(0x3B), 0xFFFFFFFFu);  // index 7, low bits ignored
  EXPECT_EQ(rt_selector_base(0x24), 0x1000u);
  EXPECT_EQ(rt_segment_limit(0x24), 0xFFu);
  EXPECT_EQ(rt_selector_base(0x2C), 0x1200u);
  EXPECT_EQ(rt_segment_limit(0x2C), 0xFFFu);
  EXPECT_EQ(rt_segment_limit(0x40), 0xFFFFFFFFu);  // not present
  EXPECT_FALSE(descriptor_of(0x40).present);

  EXPECT_EQ(rd16(kBiosEquipmentWord), 0x0021u);
  EXPECT_EQ(rd8(kBiosVideoMode), 3u);
  EXPECT_EQ(rd16(kBiosColumns), 80u);
  EXPECT_EQ(rd8(kBiosRowsMinusOne), 24u);
  // The game's own keyboard handler writes the BIOS ring: head, tail and
  // bounds as a PC BIOS leaves them.
  EXPECT_EQ(rd16(kBiosKeyboardHead), 0x001Eu);
  EXPECT_EQ(rd16(kBiosKeyboardTail), 0x001Eu);
  EXPECT_EQ(rd16(kBiosKeyboardStart), 0x001Eu);
  EXPECT_EQ(rd16(kBiosKeyboardEnd), 0x003Eu);

  EXPECT_EQ(rt_get_pm_vector(9), 0xFFF00009u);
  EXPECT_FALSE(is_vector_hooked(9));
  EXPECT_EQ(g_real_mode_vectors[0x10], 0xF000FF53u);
  EXPECT_EQ(g_real_mode_vectors[0x21], 0x0FD00500u);
  EXPECT_EQ(g_real_mode_vectors[0x2F], 0x0FD00600u);
  EXPECT_EQ(g_real_mode_vectors[0x33], 0x0FE00100u);
  EXPECT_EQ(g_dos_memory_pointer, 0x10000u);
  EXPECT_EQ(g_dpmi_heap_top, 0x4000000u);
}

TEST_F(MachineReset, SegmentLoadsTakeTheBaseAndLogDataSegmentsWithABase) {
  rt_load_segment(SegmentRegister::ds, 0x18);
  rt_load_segment(SegmentRegister::es, 0x24);
  EXPECT_EQ(g_cpu.es, 0x24u);
  EXPECT_EQ(g_cpu.es_base, 0x1000u);
  EXPECT_EQ(g_cpu.ds_base, 0u);
  EXPECT_NE(log_text().find("seg: es = 0024 base 00001000\n  seg backtrace:"), std::string::npos);
  EXPECT_EQ(log_text().find("seg: ds"), std::string::npos);
}

using ProgramRunner = GuestMachineTest;

TEST_F(ProgramRunner, MissingExecutableIsFatalWithTheInstallerHint) {
  g_game_root = ::testing::TempDir() + "no_such_root";
  EXPECT_EXIT(rt_run_program("merix", ""), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(log_text().find("FATAL: Could not load " + g_game_root +
                            "/hd/MERIX.OVL\nRun the installer first (it needs your Velmora CD)."),
            std::string::npos);
}

TEST_F(ProgramRunner, OnlyTheGameProgramRuns) {
  EXPECT_EXIT(rt_run_program("COMMAND", ""), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(log_text().find("FATAL: unknown program COMMAND"), std::string::npos);
}

TEST_F(ProgramRunner, ProgramDirectoryComesFromTheDosPath) {
  rt_dos_set_program_directory("C:\\MERIX.OVL");
  EXPECT_EQ(g_dos.current_drive, kDosDriveC);
  EXPECT_EQ(g_dos.current_directory[kDosDriveC], "\\");
  rt_dos_set_program_directory("d:\\Game\\Bin\\X.EXE");
  EXPECT_EQ(g_dos.current_drive, 3u);
  EXPECT_EQ(g_dos.current_directory[3], "\\Game\\Bin");
  rt_dos_set_program_directory("1:\\X.EXE");  // not a drive: nothing changes
  EXPECT_EQ(g_dos.current_drive, 3u);
}
