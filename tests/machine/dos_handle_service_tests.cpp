/*
 * Checks the DOS calls that work on an open handle: read, write, seek, close, duplicate, ioctl and
 * file date, and the memory copy of an open file. The fixture puts unnamed host files straight
 * into the handle table, so no test here depends on path lookup or on the open call. Tests then
 * drive the handle through int 21h and compare registers, guest memory and the host file itself.
 * The host descriptor and the DOS handle share one file position, so the order of checks matters.
 * Many tests first mark the upper register halves to show which of them a call keeps.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/dos_file_state.h"
#include "runtime/machine/dos_host_steps.h"
#include "runtime/machine/guest_memory.h"
#include "tests/machine/dos_service_test.h"

namespace {

constexpr std::uint32_t kBuffer = 0x30000;

// Host files in the DOS handle table, as open and create leave them.
class DosHandles : public DosServiceTest {
 protected:
  // An unnamed host file holding `content`, positioned at its start, put
  // into DOS handle `handle`.
  static int place_file(unsigned handle, std::string_view content) {
    // mkstemp writes the chosen name over the X characters, so it needs a string it may change.
    std::string path = ::testing::TempDir() + "dos_handle_XXXXXX";
    const int file = mkstemp(path.data());
    EXPECT_GE(file, 0);
    // Without a name the file lives only as long as a descriptor to it is open, so nothing is left
    // to delete.
    unlink(path.c_str());
    EXPECT_EQ(write(file, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    // Writing left the position at the end, where the first DOS read would get nothing.
    lseek(file, 0, SEEK_SET);
    g_dos.host_files[handle] = file;
    return file;
  }

  // Finding the size moves the file's position to the end, and the DOS handle moves with it. Check
  // the position before calling this and seek again afterwards; pread itself moves nothing.
  static std::string content_of(int file) {
    std::string content(static_cast<std::size_t>(lseek(file, 0, SEEK_END)), '\0');
    EXPECT_EQ(pread(file, content.data(), content.size(), 0), static_cast<ssize_t>(content.size()));
    return content;
  }

  // The signed distance is split over CX and DX, high word first: -2 becomes FFFFh and FFFEh. The
  // upper halves of ECX and EDX stay as the test set them.
  static void seek(std::uint16_t handle, std::uint8_t origin, std::int32_t distance) {
    g_cpu.ebx = handle;
    set_low_word(g_cpu.ecx, static_cast<std::uint16_t>(static_cast<std::uint32_t>(distance) >> 16));
    set_low_word(g_cpu.edx, static_cast<std::uint16_t>(distance));
    int21(static_cast<std::uint16_t>(0x4200 | origin));
  }
};

}  // namespace

TEST_F(DosHandles, ReadsStopAtTheEndOfTheFile) {
  place_file(5, "0123456789");
  // This byte lies just after the ten that the file can fill; it survives if the second read,
  // which asks for 100, writes only 6.
  wr8(kBuffer + 10, '#');

  int21_with_buffer(0x3F00, 5, 4, kBuffer);
  EXPECT_EQ(g_cpu.eax, 4u);
  int21_with_buffer(0x3F00, 5, 100, kBuffer + 4);
  EXPECT_EQ(g_cpu.eax, 6u);
  EXPECT_EQ(g_cpu.CF, 0u);
  EXPECT_EQ(peek_text(kBuffer), "0123456789#");

  // At the end of the file a read succeeds with a count of 0; it is not an error.
  int21_with_buffer(0x3F00, 5, 100, kBuffer);
  EXPECT_EQ(g_cpu.eax, 0u);
  EXPECT_EQ(g_cpu.CF, 0u);
}

TEST_F(DosHandles, ReadingStandardInputGivesNothingAtOnce) {
  // The mark in the upper half shows that the count replaces all of EAX, not just AX.
  g_cpu.eax = 0xFFFF0000;
  int21_with_buffer(0x3F00, 0, 10, kBuffer);
  EXPECT_EQ(g_cpu.eax, 0u);
  EXPECT_EQ(g_cpu.CF, 0u);
}

TEST_F(DosHandles, ReadFillsGuestMemoryThatWasNeverTouched) {
  place_file(5, "fresh");
  constexpr std::uint32_t kUntouched = 0x30000000;  // above the memory committed at start
  int21_with_buffer(0x3F00, 5, 5, kUntouched);
  EXPECT_EQ(g_cpu.eax, 5u);
  // This is the last of the five bytes, so the transfer arrived whole.
  EXPECT_EQ(rd8(kUntouched + 4), 'h');
}

TEST_F(DosHandles, TransfersPastTheEndOfGuestMemoryAreRefused) {
  const int file = place_file(5, std::string(64, 'x'));
  for (const std::uint16_t ax : {0x3F00, 0x4000}) {
    // 32 bytes from 0xFFFFFFF0 would run 16 bytes past 4 GB. The call is refused as a whole and
    // does not transfer the part that fits.
    int21_with_buffer(ax, 5, 0x20, 0xFFFFFFF0);
    expect_error(5);
  }
  // This must come before content_of, which moves the position.
  EXPECT_EQ(lseek(file, 0, SEEK_CUR), 0);
  EXPECT_EQ(content_of(file), std::string(64, 'x'));
}

TEST_F(DosHandles, ReadsAreLoggedWithMxIolog) {
  place_file(5, "abc");
  set_env("MX_IOLOG", "1");
  int21_with_buffer(0x3F00, 5, 10, kBuffer);
  // The first count is 3 although the call asked for 10 bytes, so it is not the count that was
  // requested.
  EXPECT_NE(log_text().find("dos: read h5 3 bytes -> 3 at 00030000\n"), std::string::npos);
}

TEST_F(DosHandles, WritesGoToTheFileAndAnEmptyWriteCutsItAtThePosition) {
  const int file = place_file(6, "0123456789");
  poke_text(kBuffer, "ab");
  seek(6, 0, 8);
  int21_with_buffer(0x4000, 6, 2, kBuffer);
  EXPECT_EQ(g_cpu.eax, 2u);
  EXPECT_EQ(content_of(file), "01234567ab");

  // A write of no bytes makes the position the new end of the file: from 3, only 012 remains.
  seek(6, 0, 3);
  g_cpu.eax = 0xFFFF0000;
  int21_with_buffer(0x4000, 6, 0, kBuffer);
  EXPECT_EQ(g_cpu.eax, 0u);
  EXPECT_EQ(g_cpu.CF, 0u);
  EXPECT_EQ(content_of(file), "012");
}

TEST_F(DosHandles, HostFailuresAnswerError5) {
  const int file = place_file(5, "keep");
  // Opening through /proc reaches the unnamed file again with narrower rights. Both opens must
  // come before the close below, since the file is gone once its last descriptor closes.
  const std::string path = "/proc/self/fd/" + std::to_string(file);
  g_dos.host_files[5] = open(path.c_str(), O_RDONLY);
  g_dos.host_files[6] = open(path.c_str(), O_WRONLY);
  close(file);
  poke_text(kBuffer, "xx");

  int21_with_buffer(0x4000, 5, 2, kBuffer);  // writing a file open for reading
  expect_error(5);
  // From position 1 a cut that went through would leave only k, which the last check would notice.
  seek(5, 0, 1);
  int21_with_buffer(0x4000, 5, 0, kBuffer);  // cutting it
  expect_error(5);
  int21_with_buffer(0x3F00, 6, 2, kBuffer);  // reading a file open for writing
  expect_error(5);
  EXPECT_EQ(content_of(g_dos.host_files[5]), "keep");
}

namespace {

struct SeekCase {
  std::uint8_t origin;
  std::int32_t distance;
  // With 64 bits, -1 cannot be mistaken for a 32-bit position.
  std::int64_t expected;  // -1: seek error
};

class DosSeeks : public DosHandles, public ::testing::WithParamInterface<SeekCase> {};

}  // namespace

// From position 5 of a ten-byte file.
TEST_P(DosSeeks, MoveFromStartCurrentOrEnd) {
  place_file(5, "0123456789");
  seek(5, 0, 5);
  g_cpu.eax = 0xFFFF0000;
  // The new position comes back in DX:AX. For 0x12345, EAX is 0x2345 with its upper half cleared,
  // and EDX is 0xEEEE0001 with its upper half kept.
  g_cpu.edx = 0xEEEE0000;
  seek(5, GetParam().origin, GetParam().distance);
  if (GetParam().expected < 0) {
    expect_error(25);
    return;
  }
  const auto position = static_cast<std::uint32_t>(GetParam().expected);
  EXPECT_EQ(g_cpu.CF, 0u);
  EXPECT_EQ(g_cpu.eax, position & 0xFFFF);
  EXPECT_EQ(g_cpu.edx, 0xEEEE0000u | position >> 16);
}

// A position past the end is allowed, as 0x12345 shows, but one before the start is error 25: 5 -
// 6 and 0 - 1 both fail.
INSTANTIATE_TEST_SUITE_P(Cases, DosSeeks,
                         ::testing::Values(SeekCase{0, 3, 3}, SeekCase{1, -1, 4}, SeekCase{1, 2, 7},
                                           SeekCase{2, -2, 8},
                                           SeekCase{7, 0, 10},  // any other origin: the end
                                           SeekCase{0, 0x12345, 0x12345}, SeekCase{1, -6, -1},
                                           SeekCase{0, -1, -1}));

TEST_F(DosHandles, FunctionsOnABadHandleAnswerError6) {
  place_file(5, "x");
  struct BadHandle {
    std::uint16_t ax;
    std::uint16_t handle;
  };
  // Three kinds of handle are refused: numbers outside the table such as 64, slots with no file
  // such as 7 and 9, and standard handles for calls they do not take, such as reading from 1.
  for (const BadHandle bad :
       {BadHandle{0x3E00, 64}, {0x3E00, 7},  {0x3F00, 1}, {0x3F00, 4},  {0x3F00, 64}, {0x3F00, 9},
        {0x4000, 0},           {0x4000, 3},  {0x4000, 4}, {0x4000, 64}, {0x4000, 9},  {0x4200, 2},
        {0x4200, 0xFFFF},      {0x4400, 64}, {0x4400, 9}, {0x4500, 1},  {0x4500, 9},  {0x4500, 64},
        {0x5700, 0},           {0x5700, 64}, {0x5701, 9}}) {
    // An error replaces AX only, so the mark in the upper half must still be there, unlike after a
    // successful read.
    g_cpu.eax = 0xABCD0000;
    int21_with_buffer(bad.ax, bad.handle, 1, kBuffer);
    EXPECT_EQ(g_cpu.CF, 1u) << std::hex << bad.ax << " handle " << bad.handle;
    EXPECT_EQ(g_cpu.eax, 0xABCD0006u) << std::hex << bad.ax << " handle " << bad.handle;
  }
}

TEST_F(DosHandles, CloseEmptiesTheSlotAndLeavesTheStandardHandlesAlone) {
  const int file = place_file(5, "x");
  for (const std::uint16_t handle : {0, 1, 2, 3, 4, 5}) {
    g_cpu.ebx = handle;
    int21(0x3E00);
    EXPECT_EQ(g_cpu.CF, 0u) << handle;
  }
  EXPECT_EQ(g_dos.host_files[5], -1);
  // F_GETFD fails on a closed descriptor. No file is opened in between that could take the same
  // number.
  EXPECT_EQ(fcntl(file, F_GETFD), -1);  // the host file is closed
  g_cpu.ebx = 5;
  int21(0x3E00);
  expect_error(6);
}

TEST_F(DosHandles, DuplicateTakesTheLowestFreeHandleAndSharesThePosition) {
  place_file(5, "0123456789");
  // With 5 and 7 taken, the lowest free handle is 6, in the gap.
  place_file(7, "other");
  g_cpu.ebx = 5;
  int21(0x4500);
  EXPECT_EQ(g_cpu.CF, 0u);
  EXPECT_EQ(g_cpu.eax, 6u);

  seek(6, 0, 4);
  // Handle 5 was at 0, so reading 45 through it shows that the seek on 6 moved both.
  int21_with_buffer(0x3F00, 5, 2, kBuffer);
  EXPECT_EQ(peek_text(kBuffer).substr(0, 2), "45");
}

TEST_F(DosHandles, DuplicateWithEveryHandleTakenAnswersError4AndKeepsNoCopy) {
  const int file = place_file(5, "x");
  for (unsigned handle = 6; handle < kDosHandleCount; ++handle)
    g_dos.host_files[handle] = dup(file);
  // dup gives the lowest free descriptor, so taking one and closing it tells which number comes
  // next. If the refused call leaked its copy, the dup after it would get a higher number.
  const int next_free_descriptor = dup(file);
  close(next_free_descriptor);

  g_cpu.ebx = 5;
  int21(0x4500);
  expect_error(4);
  const int after = dup(file);
  EXPECT_EQ(after, next_free_descriptor);  // the refused copy was closed
  close(after);
}

// The copy is taken whole from the file's start, whatever the handle's
// position, and keeps those bytes when the file changes afterwards.
TEST_F(DosHandles, AMemoryCopyHoldsTheWholeFileAsItWasWhenTaken) {
  const int file = place_file(5, "0123456789");
  seek(5, 0, 7);
  const int copy = rt_dos_open_memory_copy(5);
  ASSERT_EQ(copy, 6);
  // pwrite leaves the position at 7, and the file is then cut to 7 bytes. The last read therefore
  // gives 0; had taking the copy rewound the file, it would give 7.
  ASSERT_EQ(pwrite(file, "changed", 7, 0), 7);
  ASSERT_EQ(ftruncate(file, 7), 0);

  int21_with_buffer(0x3F00, 6, 100, kBuffer);
  EXPECT_EQ(g_cpu.eax, 10u);
  EXPECT_EQ(peek_text(kBuffer).substr(0, 10), "0123456789");
  seek(6, 2, 0);
  EXPECT_EQ(g_cpu.eax, 10u) << "its end is the copy's";
  int21_with_buffer(0x3F00, 5, 100, kBuffer);
  EXPECT_EQ(g_cpu.eax, 0u) << "the original's position is where it was";
}

TEST_F(DosHandles, AMemoryCopyOfNoOpenFileOrWithEveryHandleTakenIsNone) {
  // Slot 5 is still empty here, 1 is a standard handle and kDosHandleCount is the first number
  // outside the table.
  EXPECT_EQ(rt_dos_open_memory_copy(5), -1);
  EXPECT_EQ(rt_dos_open_memory_copy(1), -1);
  EXPECT_EQ(rt_dos_open_memory_copy(kDosHandleCount), -1);
  const int file = place_file(5, "x");
  for (unsigned handle = 6; handle < kDosHandleCount; ++handle)
    g_dos.host_files[handle] = dup(file);
  const int next_free_descriptor = dup(file);
  close(next_free_descriptor);
  EXPECT_EQ(rt_dos_open_memory_copy(5), -1);
  const int after = dup(file);
  EXPECT_EQ(after, next_free_descriptor);  // the copy that found no handle was closed
  close(after);
}

namespace {

struct IoctlCase {
  std::uint16_t ax;
  std::uint16_t handle;
  std::uint32_t eax, edx;  // expected
};

class DosIoctl : public DosHandles, public ::testing::WithParamInterface<IoctlCase> {};

}  // namespace

TEST_P(DosIoctl, Answers) {
  place_file(5, "x");
  // The marks show which register parts each request writes: 4400h changes only DX, 440Eh clears
  // only AL, and 4408h replaces AX and leaves DX alone.
  g_cpu.eax = 0x77770000;
  g_cpu.edx = 0x66666666;
  g_cpu.ebx = GetParam().handle;
  int21(GetParam().ax);
  EXPECT_EQ(g_cpu.CF, 0u);
  EXPECT_EQ(g_cpu.eax, GetParam().eax);
  EXPECT_EQ(g_cpu.edx, GetParam().edx);
}

INSTANTIATE_TEST_SUITE_P(Cases, DosIoctl,
                         ::testing::Values(IoctlCase{0x4400, 0, 0x77774400, 0x666680D3},
                                           IoctlCase{0x4400, 4, 0x77774400, 0x666680D3},
                                           IoctlCase{0x4400, 5, 0x77774400, 0x66660002},
                                           IoctlCase{0x4408, 3, 0x77770001, 0x66666666},
                                           IoctlCase{0x4409, 3, 0x77774409, 0x66660000},
                                           IoctlCase{0x440E, 3, 0x77774400, 0x66666666},
                                           IoctlCase{0x4401, 5, 0x77774401, 0x66666666}));

TEST_F(DosHandles, OtherIoctlRequestsAreLogged) {
  g_cpu.ebx = 1;
  int21(0x4401);
  EXPECT_NE(log_text().find("dos: ioctl 01\n"), std::string::npos);
}

TEST_F(DosHandles, FileDateAndTimeArePackedFromTheLocalLastWrite) {
  const int file = place_file(5, "x");
  std::tm local{};
  local.tm_year = 1995 - 1900;
  local.tm_mon = 5;  // June
  local.tm_mday = 15;
  local.tm_hour = 13;
  local.tm_min = 45;
  // An odd second shows the rounding: DOS stores pairs of seconds, so 31 becomes 15.
  local.tm_sec = 31;
  local.tm_isdst = -1;
  const timespec stamps[2] = {{mktime(&local), 0}, {mktime(&local), 0}};
  ASSERT_EQ(futimens(file, stamps), 0);

  g_cpu.ecx = 0xAAAA0000;
  g_cpu.edx = 0xBBBB0000;
  g_cpu.ebx = 5;
  int21(0x5700);
  EXPECT_EQ(g_cpu.CF, 0u);
  // 13:45:31 packs to 6DAFh. The date packs to 1ECFh: year 15 counted from 1980, month 6 and day
  // 15.
  EXPECT_EQ(g_cpu.ecx, 0xAAAA0000u | 13 << 11 | 45 << 5 | 15);
  EXPECT_EQ(g_cpu.edx, 0xBBBB0000u | 15 << 9 | 6 << 5 | 15);

  g_cpu.ecx = 0x1234;  // setting is accepted and changes nothing
  // EBX still holds handle 5 from the call before.
  int21(0x5701);
  EXPECT_EQ(g_cpu.CF, 0u);
  EXPECT_EQ(g_cpu.ecx, 0x1234u);
  struct stat info {};
  fstat(file, &info);
  EXPECT_EQ(info.st_mtime, stamps[1].tv_sec);
}
