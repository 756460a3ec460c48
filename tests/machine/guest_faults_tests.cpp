/*
 * Guest memory is driven here through page faults: a block is committed when it is first touched,
 * and a write into a watched range is logged as it faults. Checks compare the guest bytes with the
 * number of log lines. MX_WATCH has to be set before rt_arm_watch is called.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "runtime/machine/guest_faults.h"
#include "runtime/machine/guest_memory.h"
#include "tests/support/guest_machine_test.h"

using GuestFaults = GuestMachineTest;

TEST_F(GuestFaults, FirstTouchCommitsItsBlockAndOnlyTwentyCommitsAreNoted) {
  wr32(0x20001234, 0xCAFE);
  EXPECT_EQ(rd32(0x20001234), 0xCAFEu);
  EXPECT_EQ(rd8(0x2000FFFF), 0u);  // same 64 KB block: no second commit
  EXPECT_EQ(log_count("note: committed guest page at 20001234 on demand"), 1u);
  EXPECT_EQ(log_count("note: committed guest page"), 1u);

  // With the first touch this makes 26 commits in separate 64 KB blocks, yet the notes stop at 20.
  for (std::uint32_t block = 1; block <= 25; ++block) wr8(0x30000000 + block * 0x10000, 1);
  EXPECT_EQ(log_count("note: committed guest page"), 20u);
}

TEST_F(GuestFaults, MagicAddressesAndTheTopOfTheSpaceCanBeRead) {
  EXPECT_EQ(rd32(0xFFF00010), 0u);
  EXPECT_EQ(rd32(0xFFFFFFFE), 0u);  // runs into the guard above 4 GB
  // The low half, 0x3344, lands in the last two guest bytes and the rest above 4 GB.
  wr32(0xFFFFFFFE, 0x11223344);
  EXPECT_EQ(rd16(0xFFFFFFFE), 0x3344u);
}

TEST_F(GuestFaults, ResetZeroesEverything) {
  wr32(0x1000, 5);
  wr32(0x50000000, 6);
  ASSERT_TRUE(guest_memory_reset());
  EXPECT_EQ(rd32(0x1000), 0u);
  EXPECT_EQ(rd32(0x50000000), 0u);
}

TEST_F(GuestFaults, DefaultWatchLogsWritesIntoItsRangeOnly) {
  set_env("MX_WATCH", "5595A0");
  // Written before arming. The log shows this 0x77 for the write of 2 below, because the line is
  // made before the store lands.
  wr32(0x5595A0, 0x77);
  rt_arm_watch();
  EXPECT_NE(log_text().find("watch: armed on 005595a0-005595a4\n"), std::string::npos);

  wr32(0x5595A8, 1);  // same page, outside the range
  EXPECT_EQ(rd32(0x5595A8), 1u);
  EXPECT_EQ(log_count("watch: write"), 0u);

  wr32(0x5595A0, 2);
  EXPECT_EQ(rd32(0x5595A0), 2u);
  EXPECT_NE(log_text().find("watch: write to 005595a0 (now 00000077)"), std::string::npos);
  wr32(0x5595A0, 3);
  EXPECT_EQ(log_count("watch: write"), 2u);
}

TEST_F(GuestFaults, WatchStopsAfterItsHits) {
  // Hex 10 is the length, hence the end 5595b0, and 3 is the hit limit. Later stores still land,
  // so the fifth, back at 5595A0, leaves 4.
  set_env("MX_WATCH", "5595A0,10,3");
  rt_arm_watch();
  EXPECT_NE(log_text().find("watch: armed on 005595a0-005595b0"), std::string::npos);
  // The watch counts store instructions through page faults; the fence keeps
  // the compiler from folding the five plain stores into fewer.
  for (std::uint32_t i = 0; i < 5; ++i) {
    wr32(0x5595A0 + 4 * (i % 4), i);
    std::atomic_signal_fence(std::memory_order_seq_cst);
  }
  EXPECT_EQ(log_count("watch: write"), 3u);
  EXPECT_EQ(rd32(0x5595A0), 4u);
}

TEST_F(GuestFaults, CommitRangeLetsSystemCallsWriteUntouchedMemory) {
  // A system call fails on an inaccessible page instead of raising the fault that would commit it,
  // so the range is committed first.
  ASSERT_TRUE(guest_commit_range(0x40001000, 0x20000));
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fputs("hello", file);
  std::rewind(file);
  EXPECT_EQ(std::fread(guest_ptr(0x40010FFE), 1, 5, file), 5u);
  std::fclose(file);
  EXPECT_EQ(peek_text(0x40010FFE).substr(0, 5), "hello");
  EXPECT_EQ(log_count("note: committed"), 0u);
}
