/*
 * Drives the int 21h dispatch and checks what it leaves in the global CPU record, in g_dos, in the
 * descriptors and in the log. Tests load registers in g_cpu, call int21 and often compare the
 * whole 32-bit register, so that a function that should answer in AL or AX alone is caught when it
 * spills into the rest. Functions that answer in registers alone share one table-driven test.
 * State, log output, program exit, guest memory and the host's clock have tests of their own.
 * Registers keep their values between the calls of a test, so the order of calls matters.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/dos_file_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/program.h"
#include "tests/machine/dos_service_test.h"

using DosDispatch = DosServiceTest;

// Each function is called twice because the log line must come at both calls, not just at the
// first. The answer replaces AX with 1 and keeps the upper half of EAX, so 0xABCD0000 comes back
// as 0xABCD0001.
TEST_F(DosDispatch, UnsupportedFunctionsAreLoggedOnEveryCallAndAnswerError1) {
  for (const std::uint16_t ax :
       {0x0000, 0x0312, 0x0A00, 0x2E01, 0x4600, 0x5F02, 0x6300, 0xFE00, 0xFF01}) {
    for (int call = 0; call < 2; ++call) {
      g_cpu.eax = 0xABCD0000;
      int21(ax);
      EXPECT_EQ(g_cpu.CF, 1u) << std::hex << ax;
      EXPECT_EQ(g_cpu.eax, 0xABCD0001u) << std::hex << ax;
    }
    char line[64];
    // AX is split into AH and AL for the expected line: 0x5F02 reads "ah=5f al=02".
    std::snprintf(line, sizeof line, "dos: int21 ah=%02x al=%02x not provided\n", ax >> 8,
                  ax & 0xFF);
    EXPECT_EQ(log_count(line), 2u) << line;
  }
}

namespace {

// Functions that answer in registers alone. Every register comes in with a
// pattern, so that a part the answer must keep shows when it changes.
struct RegisterCase {
  const char* name;
  std::uint16_t ax;
  std::uint32_t eax, ebx, ecx, edx;  // expected
  // Rows that leave this out expect success; the exec row sets it to 1.
  std::uint32_t cf = 0;
};

class DosRegisterAnswers : public DosServiceTest,
                           public ::testing::WithParamInterface<RegisterCase> {};

constexpr std::uint32_t kPattern = 0x5A5A5A5A;

}  // namespace

// EAX is compared in full, so the pattern in its upper half must survive: AX 3301h comes back as
// 0x5A5A3301. The row with 0x3000 is the exception, since it expects all of EAX to be 7.
TEST_P(DosRegisterAnswers, AnswerOnlyInTheirRegisterParts) {
  const RegisterCase& c = GetParam();
  g_cpu.eax = kPattern;
  g_cpu.ebx = kPattern;
  g_cpu.ecx = kPattern;
  g_cpu.edx = kPattern;
  // A set carry shows that success clears it, and does not merely leave it alone.
  g_cpu.CF = 1;  // cleared first by the dispatch
  int21(c.ax);
  EXPECT_EQ(g_cpu.eax, c.eax);
  EXPECT_EQ(g_cpu.ebx, c.ebx);
  EXPECT_EQ(g_cpu.ecx, c.ecx);
  EXPECT_EQ(g_cpu.edx, c.edx);
  EXPECT_EQ(g_cpu.CF, c.cf);
}

// A row names AX, then the expected EAX, EBX, ECX and EDX, and the carry when it is set. For free
// disk space the answer is 0x40 sectors a cluster, 0x200 bytes a sector and 0xFFFF clusters both
// free and in all: 64 * 512 * 65535 = 2147450880 bytes, one cluster short of 2 GB. The first field
// also becomes the test's name, so it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Functions, DosRegisterAnswers,
    ::testing::Values(
        RegisterCase{"ExtenderProbe", 0xFF00, 0xFFFF3447, kPattern, kPattern, kPattern},
        RegisterCase{"Version", 0x3000, 7, 0x5A5A0000, 0x5A5A0000, kPattern},
        RegisterCase{"CtrlBreak", 0x3301, 0x5A5A3301, kPattern, kPattern, 0x5A5A5A00},
        RegisterCase{"FreeDiskSpace", 0x3602, 0x5A5A0040, 0x5A5AFFFF, 0x5A5A0200, 0x5A5AFFFF},
        RegisterCase{"SwitchCharacter", 0x3700, 0x5A5A3700, kPattern, kPattern, 0x5A5A5A2F},
        RegisterCase{"SwitchCharacterSetIgnored", 0x3701, 0x5A5A3701, kPattern, kPattern, kPattern},
        RegisterCase{"SetDateRefused", 0x2B00, 0x5A5A2BFF, kPattern, kPattern, kPattern},
        RegisterCase{"FreeMemoryKeepsIt", 0x4900, 0x5A5A4900, kPattern, kPattern, kPattern},
        RegisterCase{"ResizeMemoryChangesNothing", 0x4A00, 0x5A5A4A00, kPattern, kPattern,
                     kPattern},
        RegisterCase{"ExecRefusedAsNotFound", 0x4B00, 0x5A5A0002, kPattern, kPattern, kPattern, 1},
        RegisterCase{"ReturnCode", 0x4D00, 0x5A5A0000, kPattern, kPattern, kPattern},
        RegisterCase{"ProgramSegment", 0x6200, 0x5A5A6200, 0x5A5A0024, kPattern, kPattern}),
    [](const ::testing::TestParamInfo<RegisterCase>& param) { return param.param.name; });

TEST_F(DosDispatch, ExecIsLogged) {
  int21(0x4B00);
  EXPECT_NE(log_text().find("dos: exec refused\n"), std::string::npos);
}

// Drives count from 0, so 3 is D and 25 is Z. Drive 30 still gets the answer 26 but leaves the
// current drive at 3. At the end AX goes in as 1900h and only AL is replaced, by 25 = 19h, which
// gives 0x1919.
TEST_F(DosDispatch, SelectDriveTakesDrivesUpToZAndAnswers26) {
  g_cpu.edx = 3;
  int21(0x0E00);
  EXPECT_EQ(g_cpu.eax & 0xFF, 26u);
  int21(0x1900);
  EXPECT_EQ(g_cpu.eax & 0xFF, 3u);

  g_cpu.edx = 30;
  int21(0x0E00);
  EXPECT_EQ(g_cpu.eax & 0xFF, 26u);
  EXPECT_EQ(g_dos.current_drive, 3u);

  g_cpu.edx = 25;
  int21(0x0E00);
  int21(0x1900);
  EXPECT_EQ(g_cpu.eax, 0x1919u);
}

TEST_F(DosDispatch, TransferAreaIsSetAndReadBackWithTheFlatDataSelector) {
  // The default lies 0x80 bytes into the program segment, whose base is 0x1000.
  EXPECT_EQ(g_dos.transfer_area, 0x1080u);
  g_cpu.edx = 0x00456780;
  int21(0x1A00);
  EXPECT_EQ(g_dos.transfer_area, 0x00456780u);
  g_cpu.ebx = 0;
  int21(0x2F00);
  EXPECT_EQ(g_cpu.ebx, 0x00456780u);
  EXPECT_EQ(g_cpu.es, 0x18u);
  EXPECT_EQ(g_cpu.CF, 0u);
}

// AL carries the vector number, 1Ch here. An unset vector reads as an address that ends in that
// number, with the code selector 10h in ES. After a set, the same address must be seen by the DOS
// call, by rt_get_pm_vector and by is_vector_hooked.
TEST_F(DosDispatch, VectorsAreSetAndReadAsFlatProtectedModeHandlers) {
  int21(0x351C);
  EXPECT_EQ(g_cpu.ebx, 0xFFF0001Cu);  // the default handler
  EXPECT_EQ(g_cpu.es, 0x10u);

  g_cpu.edx = 0x00412345;
  int21(0x251C);
  EXPECT_EQ(rt_get_pm_vector(0x1C), 0x00412345u);
  EXPECT_TRUE(is_vector_hooked(0x1C));
  int21(0x351C);
  EXPECT_EQ(g_cpu.ebx, 0x00412345u);
}

// The exit is a C++ exception that unwinds out of int21, so reaching FAIL means the call returned.
// AX 4C07h carries the exit code 7 in AL.
TEST_F(DosDispatch, TerminateLeavesThroughTheProgramExitWithTheCodeInAl) {
  try {
    int21(0x4C07);
    FAIL() << "terminate came back";
  } catch (const GuestProgramExit& exit) {
    EXPECT_EQ(exit.code, 7u);
  }
}

// BX counts paragraphs of 16 bytes: 0x10 of them are 0x100 bytes, so the limit is 0xFF and the
// arena pointer moves up by 0x100. The 0x5678 above BX must not count towards the size.
TEST_F(DosDispatch, AllocateMemoryGivesASelectorOfANewDosBlock) {
  const std::uint32_t first_free = g_dos_memory_pointer;
  g_cpu.eax = 0x12340000;
  g_cpu.ebx = 0x56780010;  // 16 paragraphs
  int21(0x4800);
  EXPECT_EQ(g_cpu.CF, 0u);
  EXPECT_EQ(g_cpu.eax >> 16, 0x1234u);
  const auto selector = static_cast<std::uint16_t>(g_cpu.eax);
  EXPECT_EQ(rt_selector_base(selector), first_free);
  EXPECT_EQ(rt_segment_limit(selector), 0xFFu);
  EXPECT_EQ(g_dos_memory_pointer, first_free + 0x100);
}

TEST_F(DosDispatch, AllocateMemoryBeyondTheDosArenaAnswersError8AndNoBlock) {
  g_cpu.ebx = 0x5678FFFF;  // 1 MB: more than the arena holds
  int21(0x4800);
  expect_error(8);
  // BX answers 0 and the upper half of EBX is kept.
  EXPECT_EQ(g_cpu.ebx, 0x56780000u);
}

namespace {

std::tm local_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

using DosClock = DosServiceTest;

}  // namespace

// The host's date is read on both sides of the call, and an equal day on both proves which date
// the call saw. December 31 gives DX = 12 << 8 | 31 = 0x0C1F. AL takes the weekday, with 0 for
// Sunday, while AH keeps 2Ah.
TEST_F(DosClock, DateIsTheHostsLocalDate) {
  std::tm before{};
  std::tm after{};
  do {  // read again when the day turned during the call
    before = local_now();
    g_cpu.ecx = 0xAAAA0000;
    g_cpu.edx = 0xBBBB0000;
    g_cpu.eax = 0xCCCC0000;
    int21(0x2A00);
    after = local_now();
  } while (before.tm_mday != after.tm_mday);
  EXPECT_EQ(g_cpu.ecx, 0xAAAA0000u + static_cast<std::uint32_t>(before.tm_year + 1900));
  EXPECT_EQ(g_cpu.edx,
            0xBBBB0000u + static_cast<std::uint32_t>((before.tm_mon + 1) << 8 | before.tm_mday));
  EXPECT_EQ(g_cpu.eax, 0xCCCC2A00u + static_cast<std::uint32_t>(before.tm_wday));
}

// The answer has to fall between two readings of the same clock, all cut down to whole hundredths.
// Hours and minutes come from CH and CL, seconds and hundredths from DH and DL. Across midnight
// the count falls from at most 8639999 back towards 0, which makes after smaller than before and
// repeats the round.
TEST_F(DosClock, TimeLiesBetweenTheHostsLocalTimesAroundTheCall) {
  const auto hundredths_of_day = [](const std::tm& t, long hundredths) {
    return ((t.tm_hour * 60L + t.tm_min) * 60 + t.tm_sec) * 100 + hundredths;
  };
  long before = 0;
  long after = 0;
  long answer = 0;
  do {  // read again when midnight passed during the call
    std::timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    before = hundredths_of_day(local, now.tv_nsec / 10'000'000);

    g_cpu.ecx = 0xAAAA0000;
    g_cpu.edx = 0xBBBB0000;
    int21(0x2C00);
    ASSERT_EQ(g_cpu.ecx >> 16, 0xAAAAu);
    ASSERT_EQ(g_cpu.edx >> 16, 0xBBBBu);
    std::tm answered{};
    answered.tm_hour = static_cast<int>(high_byte(g_cpu.ecx));
    answered.tm_min = static_cast<int>(g_cpu.ecx & 0xFF);
    answered.tm_sec = static_cast<int>(high_byte(g_cpu.edx));
    answer = hundredths_of_day(answered, g_cpu.edx & 0xFF);

    clock_gettime(CLOCK_REALTIME, &now);
    localtime_r(&now.tv_sec, &local);
    after = hundredths_of_day(local, now.tv_nsec / 10'000'000);
  } while (after < before);
  EXPECT_LE(before, answer);
  EXPECT_LE(answer, after);
  EXPECT_LT(g_cpu.edx & 0xFF, 100u);
}

namespace {

using DosConsole = DosServiceTest;

}  // namespace

// Five calls by three routes must end up as one unbroken run of text in the log. The string
// function stops at the dollar sign without printing it. Handles 1 and 2 both reach the log; "out"
// and its newline take four bytes, so "err" starts at 0x20104.
TEST_F(DosConsole, CharactersStringsAndStandardOutputGoToTheLogInOrder) {
  g_cpu.edx = 'A';
  int21(0x0200);
  g_cpu.edx = 'B';
  int21(0x0600);
  poke_text(0x20000, "Hello$not this");
  g_cpu.edx = 0x20000;
  int21(0x0900);
  poke_text(0x20100, "out\nerr");
  int21_with_buffer(0x4000, 1, 4, 0x20100);
  EXPECT_EQ(g_cpu.eax, 4u);
  int21_with_buffer(0x4000, 2, 3, 0x20104);
  EXPECT_EQ(g_cpu.eax, 3u);
  EXPECT_EQ(g_cpu.CF, 0u);
  EXPECT_NE(log_text().find("ABHelloout\nerr"), std::string::npos);
}

TEST_F(DosConsole, StandardOutputCarriesEveryByteItIsGiven) {
  poke_bytes(0x20000, {'a', 0, 'b'});
  int21_with_buffer(0x4000, 1, 3, 0x20000);
  EXPECT_EQ(g_cpu.eax, 3u);
  // The length is given because a string built from the literal alone would end at the zero byte.
  EXPECT_NE(log_text().find(std::string("a\0b", 3)), std::string::npos);
}

// The four letters fill the last bytes of the 32-bit address space, so the search for the end mark
// has to stop there and not wrap to address 0.
TEST_F(DosConsole, StringWithoutItsEndMarkStopsAtTheEndOfGuestMemory) {
  poke_bytes(0xFFFFFFFC, {'t', 'a', 'i', 'l'});
  g_cpu.edx = 0xFFFFFFFC;
  int21(0x0900);
  EXPECT_EQ(g_cpu.CF, 0u);
  const std::string log = log_text();
  EXPECT_EQ(log.substr(log.size() - 4), "tail");
}

// 0xFFFFFFF0 + 0x20 passes 2^32 by 0x10. The whole write is refused with error 5, and not even the
// 16 bytes that exist are logged.
TEST_F(DosConsole, StandardOutputPastTheEndOfGuestMemoryIsRefused) {
  int21_with_buffer(0x4000, 1, 0x20, 0xFFFFFFF0);
  expect_error(5);
  EXPECT_EQ(log_text(), "");
}
