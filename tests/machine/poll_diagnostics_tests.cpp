/*
 * Drives the periodic diagnostics with made-up times and checks what they log, write to disk or
 * report. Environment variables switch each kind on, so a test sets them before it creates its
 * PollDiagnostics, then calls run with rising millisecond values. Statistics go to a callback,
 * which here only notes the time in a global list that the fixture clears.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/poll_diagnostics.h"
#include "tests/machine/interrupt_test.h"
#include "tests/support/temporary_working_folder.h"

namespace {

std::vector<std::uint64_t> g_statistics_times;
void record_statistics(std::uint64_t now_ms) { g_statistics_times.push_back(now_ms); }

class PollDiagnosticsTest : public InterruptTest {
 protected:
  void SetUp() override {
    InterruptTest::SetUp();
    g_statistics_times.clear();
  }
};

// An absent file gives no value, which the memory dump test must tell apart from an empty one.
std::optional<std::vector<std::uint8_t>> read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST_F(PollDiagnosticsTest, DumpsRegistersBacktraceAndPeekedWordsAtTheFirstPollAndEachPeriod) {
  set_env("MX_DUMP", "100");
  set_env("MX_PEEK", "1000,1004");
  poke_words(0x1000, {0x11111111, 0x22222222});
  g_cpu.eax = 1;
  g_cpu.ebx = 2;
  g_cpu.ecx = 3;
  g_cpu.edx = 4;
  g_cpu.esi = 5;
  g_cpu.edi = 6;
  g_cpu.ebp = 7;
  PollDiagnostics diagnostics(&record_statistics);
  // With a period of 100, the polls at 0, 100 and 200 dump, while 99 and 150 come too early.
  for (std::uint64_t now : {0, 99, 100, 150, 200}) diagnostics.run(now, nullptr);

  EXPECT_EQ(log_count("dump: "), 3u);
  EXPECT_NE(log_text().find("dump: eax=00000001 ebx=00000002 ecx=00000003 edx=00000004 "
                            "esi=00000005 edi=00000006 ebp=00000007 esp=00800000 host "),
            std::string::npos);
  EXPECT_EQ(log_count("  dump backtrace:\n  [00001000]=11111111  [00001004]=22222222\n"), 3u);
  EXPECT_TRUE(g_statistics_times.empty());
}

TEST_F(PollDiagnosticsTest, MemoryDumpWritesTheAskedGuestRangeWhenTheFolderExists) {
  struct Case {
    const char* variable;
    bool folder_exists;
    std::optional<std::size_t> size;
    std::uint8_t first_byte;
  };
  poke_bytes(0x2000, {1, 2, 3});
  wr8(0xFFFFFFF0, 0x77);
  set_env("MX_DUMP", "1000");
  // Address and size are hexadecimal, separated by a colon or a comma, and the size defaults to
  // 0x10000. A range is cut at the top of the 32-bit address space: from fffffff0 only 16 of the
  // 0x100 bytes remain. Without the build folder no file is written.
  for (const Case& c : {Case{"2000:8", true, 8, 1}, Case{"2000", true, 0x10000, 1},
                        Case{"fffffff0,100", true, 16, 0x77},
                        Case{"2000:8", false, std::nullopt, 0}}) {
    // A new folder for each case keeps a dump from an earlier case from being taken for this one.
    TemporaryWorkingFolder folder("merix_diagnostics");
    if (c.folder_exists) std::filesystem::create_directory("build");
    set_env("MX_DUMPMEM", c.variable);
    PollDiagnostics diagnostics(&record_statistics);
    diagnostics.run(0, nullptr);

    const auto bytes = read_file("build/mem.bin");
    ASSERT_EQ(bytes.has_value(), c.size.has_value()) << c.variable;
    if (!bytes) continue;
    EXPECT_EQ(bytes->size(), *c.size) << c.variable;
    EXPECT_EQ(bytes->front(), c.first_byte) << c.variable;
  }
}

TEST_F(PollDiagnosticsTest, StatisticsFollowTheirPeriodFromTheFirstPollWhenSwitchedOn) {
  struct Case {
    const char* variable;  // null: unset
    std::vector<std::uint64_t> logged_at;
  };
  // Zero, a negative number and an unset variable all leave statistics off. With 250, the poll at
  // 499 is one millisecond early and reports nothing.
  for (const Case& c : {Case{"250", {0, 250, 500}}, Case{"0", {}}, Case{"-5", {}},
                        Case{nullptr, {}}}) {
    if (c.variable != nullptr)
      set_env("MX_STATS", c.variable);
    else
      unsetenv("MX_STATS");
    g_statistics_times.clear();
    PollDiagnostics diagnostics(&record_statistics);
    for (std::uint64_t now : {0, 100, 250, 499, 500}) diagnostics.run(now, nullptr);
    EXPECT_EQ(g_statistics_times, c.logged_at) << (c.variable ? c.variable : "unset");
  }
  EXPECT_EQ(log_count("dump: "), 0u);
}

TEST_F(PollDiagnosticsTest, PeriodsAreReadOnce) {
  set_env("MX_STATS", "100");
  PollDiagnostics diagnostics(&record_statistics);
  diagnostics.run(0, nullptr);
  // Changing the variable after the first poll has no effect: the poll at 100 still reports, which
  // makes two.
  set_env("MX_STATS", "0");
  diagnostics.run(100, nullptr);
  EXPECT_EQ(g_statistics_times.size(), 2u);
}

TEST_F(PollDiagnosticsTest, WriteWatchIsArmedOnceWhenItsTimeComes) {
  set_env("MX_WATCH", "5595A0");
  PollDiagnostics without_time(&record_statistics);
  // A watch address alone does not arm anything, however late the poll; MX_WATCH_AT must give the
  // time.
  without_time.run(1000, nullptr);
  EXPECT_EQ(log_count("watch: armed"), 0u);

  set_env("MX_WATCH_AT", "100");
  PollDiagnostics diagnostics(&record_statistics);
  diagnostics.run(99, nullptr);
  EXPECT_EQ(log_count("watch: armed"), 0u);
  // The poll at 100 arms the watch and the one at 200 must not repeat it. The address is read as
  // hexadecimal and the watched range spans four bytes.
  diagnostics.run(100, nullptr);
  diagnostics.run(200, nullptr);
  EXPECT_EQ(log_count("watch: armed on 005595a0-005595a4\n"), 1u);
}
