/*
 * Runs the CD extension and its device requests against files in host folders: cd is drive D, hd
 * is drive C and cdaudio holds the track list. The tests place paths, request headers and control
 * blocks in guest memory, make the call, then check registers, memory, the status word and the
 * log. A directory entry request is what gives a file its sectors, so the read tests ask for the
 * entry before they read by sector number. The sector table and the audio player are global, which
 * is why the fixture clears both around each test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/host/cd_audio.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/guest_pointers.h"
#include "runtime/machine/mscdex.h"
#include "runtime/machine/virtual_cd.h"
#include "tests/machine/dos_path_test.h"

namespace {

constexpr std::uint32_t kPath = 0x20000;
constexpr std::uint32_t kRecord = 0x21000;
// Device request header and its control block, both in DOS memory.
constexpr std::uint32_t kHeader = 0x30000;
constexpr std::uint32_t kBlock = 0x30100;
// Segment 0x3000 * 16 + offset 0x100 = 0x30100, so this must change together with kBlock. The same
// holds for kDataFarPointer and kData.
constexpr std::uint32_t kBlockFarPointer = 0x30000100;  // 3000:0100
constexpr std::uint32_t kData = 0x40000;
constexpr std::uint32_t kDataFarPointer = 0x40000000;  // 4000:0000

constexpr std::uint8_t kIoctlInput = 0x03;
constexpr std::uint8_t kIoctlOutput = 0x0C;
constexpr std::uint8_t kReadLong = 0x80;
constexpr std::uint8_t kPlayAudio = 0x84;
constexpr std::uint8_t kStopAudio = 0x85;
constexpr std::uint8_t kResumeAudio = 0x88;

// A file's contents where byte i is (i * 7 + seed) mod 256.
std::string pattern(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + seed) & 0xFF);
  return bytes;
}

class Mscdex : public DosPathTest {
 protected:
  // Starts each test with an empty sector table, so that the first file asked for gets sector
  // 1000. Without the reset, files listed by an earlier test would shift the numbers expected
  // here.
  void SetUp() override {
    DosPathTest::SetUp();
    rt_virtual_cd() = VirtualCd{};
    rt_cd_audio_shutdown();
  }
  void TearDown() override {
    rt_cd_audio_shutdown();
    rt_virtual_cd() = VirtualCd{};
    DosPathTest::TearDown();
  }

  // The path and record buffers are shared by successive calls, so a test must read the record
  // before it asks for another file.
  static bool dir_entry(const std::string& path) {
    poke_text(kPath, path);
    return rt_mscdex_directory_entry(kPath, kRecord);
  }
  // The expectation does not stop the test: after a failed lookup the returned number is whatever
  // the record buffer held before. Offset 2 is the little-endian copy of the sector number.
  static std::uint32_t first_sector_of(const std::string& path) {
    EXPECT_TRUE(dir_entry(path)) << path;
    return rd32(kRecord + 2);
  }

  // A device request with its command and the fields it needs; gives the
  // status word.
  static std::uint16_t request(std::uint8_t command) {
    wr8(kHeader + 2, command);
    // Preset to a value that no test expects, so that a request which leaves the status word
    // unwritten fails the comparison.
    wr16(kHeader + 3, 0xFFFF);
    rt_mscdex_device_request(kHeader);
    return rd16(kHeader + 3);
  }
  // Leaves the answer in kBlock, over the bytes that were sent, for the caller to inspect. The
  // first byte of the block is the control code.
  static std::uint16_t ioctl_input(std::vector<std::uint8_t> block) {
    poke_bytes(kBlock, block);
    wr32(kHeader + 14, kBlockFarPointer);
    return request(kIoctlInput);
  }
  // Header fields of a read: addressing mode at 13 (0 = sector number, 1 = Red Book), destination
  // far pointer at 14, 16-bit sector count at 18, first sector at 20.
  static std::uint16_t read_long(std::uint8_t mode, std::uint32_t first, std::uint16_t count) {
    wr8(kHeader + 13, mode);
    wr32(kHeader + 14, kDataFarPointer);
    wr16(kHeader + 18, count);
    wr32(kHeader + 20, first);
    return request(kReadLong);
  }
  // A play request has no buffer: the first sector takes offset 14, where a read keeps its far
  // pointer, and the count at 18 is 32 bits wide.
  static std::uint16_t play(std::uint32_t first, std::uint32_t count) {
    wr8(kHeader + 13, 0);
    wr32(kHeader + 14, first);
    wr32(kHeader + 18, count);
    return request(kPlayAudio);
  }
};

}  // namespace

TEST_F(Mscdex, FilesGetSectorsInTheOrderOfTheirFirstRequestWithSixteenEmptySectorsAfterEach) {
  // 5000 bytes need 3 sectors of 2048, so the next file starts at 1000 + 3 + 16 = 1019. The empty
  // file adds only its gap: 1019 + 0 + 16 = 1035.
  make_file("cd/data/merix.zip", std::string(5000, 'x'));  // 3 sectors
  make_file("cd/empty.dat");
  make_file("cd/last.dat", "z");

  EXPECT_EQ(first_sector_of("\\DATA\\MERIX.ZIP"), 1000u);
  EXPECT_EQ(first_sector_of("d:\\data\\Merix.Zip"), 1000u) << "the same file in another case";
  EXPECT_EQ(first_sector_of("\\EMPTY.DAT"), 1019u);
  EXPECT_EQ(rd32(kRecord + 10), 0u);
  EXPECT_EQ(first_sector_of("\\LAST.DAT"), 1035u) << "a file of 0 bytes has no sector";
  EXPECT_EQ(first_sector_of("\\DATA\\MERIX.ZIP"), 1000u);
  // The log quotes the path as the caller spelled it, so the lower-case request does not count
  // among these two.
  EXPECT_EQ(log_count("cd: dir entry '\\DATA\\MERIX.ZIP' -> lba 1000 size 5000\n"), 2u);
}

TEST_F(Mscdex, DirectoryRecordIsTheIso9660RecordOfTheFile) {
  make_file("cd/data/merix123.zip", std::string(0x12345, 'x'));
  // The filler shows where the record ends: byte 48 must still be 0xEE after a record of 48 bytes.
  poke_bytes(kRecord, std::vector<std::uint8_t>(80, 0xEE));
  ASSERT_TRUE(dir_entry("\\DATA\\MERIX123.ZIP"));

  std::vector<std::uint8_t> expected = {
      48,   0,                                   // record length, extended attributes
      0xE8, 0x03, 0,    0, 0, 0,    0x03, 0xE8,  // sector 1000, both byte orders
      0x45, 0x23, 0x01, 0, 0, 0x01, 0x23, 0x45,  // size, both byte orders
      95,   10,   12,   0, 0, 0,    0,           // 12 October 1995, GMT
      0,    0,    0,                             // flags, unit size, gap
      1,    0,    0,    1,                       // volume sequence number
      14};                                       // name length
  for (char c : std::string("MERIX123.ZIP;1")) expected.push_back(static_cast<std::uint8_t>(c));
  expected.push_back(0);  // pad after a name of even length
  expected.push_back(0xEE);
  EXPECT_EQ(peek_bytes(kRecord, 49), expected);
}

// The length is 33 fixed bytes plus the name with its ";1", plus one pad byte if the name is even:
// 33 + 13 = 46, 33 + 3 = 36, 33 + 39 = 72. The even case, 33 + 14 + 1 = 48, is in the test above.
TEST_F(Mscdex, RecordLengthFollowsTheNameLength) {
  struct Case {
    std::string file;
    std::uint8_t length;
  };
  const std::vector<Case> cases = {{"MERIX12.ZIP", 46},          // 13 characters with ";1": no pad
                                   {"A", 36},                    // "A;1"
                                   {std::string(50, 'N'), 72}};  // cut to 39 characters
  for (const Case& c : cases) {
    make_file("cd/" + c.file);
    ASSERT_TRUE(dir_entry("\\" + c.file)) << c.file;
    EXPECT_EQ(rd8(kRecord), c.length) << c.file;
    EXPECT_EQ(rd8(kRecord + 32), std::min<std::size_t>(c.file.size() + 2, 39)) << c.file;
  }
}

TEST_F(Mscdex, DirectoryEntryFunctionAnswersInTheRegisters) {
  make_file("cd/intro.fvf", "movie");
  make_file("hd/merix.ini", "settings");
  make_folder("cd/movies");
  struct Case {
    std::string path;
    bool found;
  };
  const std::vector<Case> cases = {
      {"INTRO.FVF", true},     {"D:\\INTRO.FVF", true},
      {"\\NONE.FVF", false},   {"C:\\MERIX.INI", false},  // only CD files have sectors
      {"\\MOVIES", false},                                // a folder is no file
      {"1:\\INTRO.FVF", false}};
  for (const Case& c : cases) {
    poke_text(kPath, c.path);
    g_cpu.es_base = 0;
    g_cpu.ebx = kPath;
    g_cpu.edi = kRecord;
    g_cpu.eax = 0xABCD150F;
    // Set to the opposite of the expected result, so that the check proves the call writes the
    // carry flag in both directions.
    g_cpu.CF = c.found ? 1 : 0;
    rt_mscdex();
    // Only AX carries the answer, 1 for found and 2 for not found; the upper half of EAX must
    // survive.
    EXPECT_EQ(g_cpu.eax, c.found ? 0xABCD0001u : 0xABCD0002u) << c.path;
    EXPECT_EQ(g_cpu.CF, c.found ? 0u : 1u) << c.path;
    if (!c.found) {
      EXPECT_EQ(log_count("cd: dir entry '" + c.path + "' not found\n"), 1u) << c.path;
    }
  }
}

TEST_F(Mscdex, DirectoryEntryBufferIsSiDiInASimulatedRealModeInterrupt) {
  make_file("cd/intro.fvf", "movie");
  poke_text(kPath, "\\INTRO.FVF");
  // In this mode addresses are segment * 16 + offset. Segment 0x2000 with BX = 0 gives kPath, and
  // SI:DI = 2100:0010 gives 0x21010, where the record is read back. The flat calls above take the
  // buffer from EDI alone.
  g_real_mode = {true, 0, 0x2000};
  g_cpu.ebx = kPath - 0x20000;
  g_cpu.esi = 0x2100;
  g_cpu.edi = 0x0010;
  set_low_word(g_cpu.eax, 0x150F);
  rt_mscdex();
  EXPECT_EQ(g_cpu.CF, 0u);
  EXPECT_EQ(rd32(0x21010 + 2), 1000u);
}

TEST_F(Mscdex, TableOf256FilesRefusesTheNext) {
  // Makes 257 files, F0 to F256, one more than the table holds.
  for (int i = 0; i <= 256; ++i) make_file("cd/f" + std::to_string(i));
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(dir_entry("\\F" + std::to_string(i))) << i;
  EXPECT_FALSE(dir_entry("\\F256"));
  EXPECT_TRUE(dir_entry("\\F0")) << "files already listed are still found";
}

TEST_F(Mscdex, DriveFunctionsAnswerOneDriveD) {
  struct Case {
    std::uint32_t eax, ecx;
    std::uint32_t eax_after, ebx_after, ecx_after;
  };
  // The upper register halves hold markers that must come back unchanged. Drive 3 is D: function
  // 150B puts 0xADAD in BX for either drive, and only AX tells them apart, 0 meaning that drive 2
  // is not a CD. Function 150E is not provided, so it leaves the registers alone and is logged.
  const std::vector<Case> cases = {{0x77771500, 0x88880000, 0x77771500, 0x99990001, 0x88880003},
                                   {0x7777150B, 0x88880003, 0x77775AD8, 0x9999ADAD, 0x88880003},
                                   {0x7777150B, 0x88880002, 0x77770000, 0x9999ADAD, 0x88880002},
                                   {0x7777150C, 0x88880000, 0x7777150C, 0x99990215, 0x88880000},
                                   {0x7777150E, 0x88880000, 0x7777150E, 0x99990000, 0x88880000}};
  for (const Case& c : cases) {
    g_cpu.eax = c.eax;
    g_cpu.ebx = 0x99990000;
    g_cpu.ecx = c.ecx;
    rt_mscdex();
    EXPECT_EQ(g_cpu.eax, c.eax_after) << std::hex << c.eax;
    EXPECT_EQ(g_cpu.ebx, c.ebx_after) << std::hex << c.eax;
    EXPECT_EQ(g_cpu.ecx, c.ecx_after) << std::hex << c.eax;
  }
  EXPECT_EQ(log_count("int2f: ax=150e not provided\n"), 1u);

  g_cpu.es_base = 0;
  g_cpu.ebx = kRecord;
  // Function 150D writes its list of drive numbers to memory at ES:BX, here one byte, 3 for D.
  set_low_word(g_cpu.eax, 0x150D);
  rt_mscdex();
  EXPECT_EQ(rd8(kRecord), 3u);
}

TEST_F(Mscdex, ReadLongAcrossTheEndOfAFilePadsItsLastSectorAndTheGapWithZeros) {
  // 2148 bytes fill sector 1000 and 100 bytes of sector 1001; sector 1002 already belongs to the
  // gap. The extra 0xEE byte in the buffer catches a write past the three sectors asked for.
  const std::string content = pattern(2048 + 100, 1);
  make_file("cd/data.bin", content);
  ASSERT_EQ(first_sector_of("\\DATA.BIN"), 1000u);
  poke_bytes(kData, std::vector<std::uint8_t>(3 * 2048 + 1, 0xEE));

  EXPECT_EQ(read_long(0, 1000, 3), 0x0100);
  std::vector<std::uint8_t> expected(content.begin(), content.end());
  expected.resize(3 * 2048, 0);
  expected.push_back(0xEE);
  EXPECT_EQ(peek_bytes(kData, 3 * 2048 + 1), expected);
  EXPECT_EQ(log_count("cd: read"), 0u) << "logged only with MX_CDLOG";
}

TEST_F(Mscdex, ReadLongTakesARedBookAddressInAddressingMode1) {
  make_file("cd/a.bin", pattern(4096, 3));
  make_file("cd/b.bin", pattern(2048, 5));
  ASSERT_EQ(first_sector_of("\\A.BIN"), 1000u);
  ASSERT_EQ(first_sector_of("\\B.BIN"), 1018u);
  set_env("MX_CDLOG", "1");
  struct Case {
    std::uint8_t mode;
    std::uint32_t first;
    std::uint8_t first_byte;
  };
  // A Red Book address packs minute, second and frame into one byte each, with 75 frames to a
  // second and sector 0 at 00:02:00. So 0x000F1A is 15 * 75 + 26 - 150 = 1001, and 0x000F2B is 15
  // * 75 + 43 - 150 = 1018.
  const std::vector<Case> cases = {{0, 1001, (2048 * 7 + 3) & 0xFF},
                                   {1, 0x000F1A, (2048 * 7 + 3) & 0xFF},  // 00:15:26 is sector 1001
                                   {1, 0x000F2B, 5},                      // 00:15:43, b.bin
                                   {1, 0x000F2C, 0},                      // 00:15:44, after b.bin
                                   {1, 0x000200, 0}};                     // 00:02:00 is sector 0
  for (const Case& c : cases) {
    wr8(kData, 0xEE);
    EXPECT_EQ(read_long(c.mode, c.first, 1), 0x0100);
    EXPECT_EQ(rd8(kData), c.first_byte) << std::hex << c.first;
  }
  // Both addressing modes log the translated sector number, which is why the first two cases give
  // the same line. The destination is logged as a linear address.
  EXPECT_EQ(log_count("cd: read 1 sectors at 1001 -> 00040000\n"), 2u);
  EXPECT_EQ(log_count("cd: read 1 sectors at 0 -> 00040000\n"), 1u);
}

TEST_F(Mscdex, SectorsOfAFileThatCannotBeOpenedReadAsZerosAndAreLoggedOnce) {
  make_file("cd/gone.bin", pattern(4096, 9));
  make_file("cd/kept.bin", pattern(2048, 9));
  ASSERT_EQ(first_sector_of("\\GONE.BIN"), 1000u);
  ASSERT_EQ(first_sector_of("\\KEPT.BIN"), 1018u);
  // Removed only after it was listed: the file keeps its sectors, and reading them still reports
  // success, with zeros as data.
  std::filesystem::remove(host("cd/gone.bin"));

  for (int pass = 0; pass < 2; ++pass) {
    poke_bytes(kData, std::vector<std::uint8_t>(2 * 2048, 0xEE));
    EXPECT_EQ(read_long(0, 1000, 2), 0x0100);
    EXPECT_EQ(peek_bytes(kData, 2 * 2048), std::vector<std::uint8_t>(2 * 2048, 0));
    EXPECT_EQ(read_long(0, 1018, 1), 0x0100) << "another file is read between";
  }
  // Two passes ask for the missing file, with a good read of another file in between, yet the
  // failure is logged once.
  EXPECT_EQ(log_count("cd: cannot open " + host("cd/gone.bin").string()), 1u) << log_text();
}

TEST_F(Mscdex, IoctlInputAnswersFromTheDiscAndItsTrackList) {
  make_file("cdaudio/toc.txt", "1 0 15000\n2 15000 20000\n3 35000 10000\n");
  make_file("cd/a.bin", "a");  // next free sector 1017
  ASSERT_TRUE(dir_entry("\\A.BIN"));
  rt_cd_set_volume(200);
  struct Case {
    std::vector<std::uint8_t> block;
    std::vector<std::uint8_t> answer;
  };
  // The trailing 9 in each answer is a byte that the call must not touch; other 9s that remain are
  // input fields left as they were. Addresses in answers 10 and 11 are stored frame first.
  // Lead-out 45000 + 150 = 45150 frames = 602 seconds = 10:02:00, and track 2 is 15150 frames =
  // 03:22:00. Track 4 is not in the list and gets the answer of track 1.
  const std::vector<Case> cases = {
      {{1, 9, 9, 9, 9, 9, 9}, {1, 9, 0, 0, 0, 0, 9}},
      {{4, 9, 9, 9, 9, 9, 9, 9, 9, 9}, {4, 0, 200, 1, 200, 2, 0, 3, 0, 9}},
      {{6, 9, 9, 9, 9, 9}, {6, 0x12, 0x03, 0, 0, 9}},
      {{7, 5, 9, 9, 9}, {7, 5, 0x00, 0x08, 9}},
      {{8, 9, 9, 9, 9, 9}, {8, 0xE1, 0x07, 0, 0, 9}},  // 1017 + 1000
      {{9, 9, 9}, {9, 1, 9}},
      {{10, 9, 9, 9, 9, 9, 9, 9}, {10, 1, 3, 0, 2, 10, 0, 9}},     // lead-out 10:02:00
      {{11, 2, 9, 9, 9, 9, 9, 9}, {11, 2, 0, 22, 3, 0, 0x01, 9}},  // 03:22:00
      {{11, 0, 9, 9, 9, 9, 9, 9}, {11, 0, 0, 2, 0, 0, 0x41, 9}},   // track 1 at 00:02:00
      {{11, 4, 9, 9, 9, 9, 9, 9}, {11, 4, 0, 2, 0, 0, 0x41, 9}},
      {{2, 9, 9}, {2, 9, 9}}};
  for (const Case& c : cases) {
    EXPECT_EQ(ioctl_input(c.block), 0x0100) << int{c.block[0]};
    EXPECT_EQ(peek_bytes(kBlock, c.answer.size()), c.answer) << int{c.block[0]};
  }
  EXPECT_EQ(log_count("cd: ioctl input 2\n"), 1u);
  EXPECT_EQ(log_count("cdaudio: tracks 1-3, leadout 45000\n"), 1u);
}

TEST_F(Mscdex, IoctlOutputSetsTheVolumeThatAudioChannelInformationReports) {
  // The block holds an input and a volume for each channel. The volume of the first, 77, becomes
  // the CD volume; the 99 of the second does not.
  poke_bytes(kBlock, {3, 0, 77, 1, 99});
  wr32(kHeader + 14, kBlockFarPointer);
  EXPECT_EQ(request(kIoctlOutput), 0x0100);
  EXPECT_EQ(rt_cd_volume(), 77);
  poke_bytes(kBlock, {5, 0, 11});
  EXPECT_EQ(request(kIoctlOutput), 0x0100);
  EXPECT_EQ(rt_cd_volume(), 77) << "other control codes change nothing";
}

TEST_F(Mscdex, PlayStopAndResumeShowInTheStatusWordAndTheAudioQueries) {
  make_file("cdaudio/toc.txt", "1 0 15000\n2 15000 20000\n3 35000 10000\n");
  const auto q_channel = [] {
    ioctl_input({12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    return peek_bytes(kBlock + 1, 10);
  };
  const auto audio_status = [] {
    ioctl_input({15, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    return peek_bytes(kBlock + 1, 10);
  };

  // Bit 8 of the status word means done and bit 9 busy. An unknown command adds the error bit 15
  // and code 3, so 0x81 gives 0x8303 during a play and 0x8103 without one.
  EXPECT_EQ(play(16000, 100), 0x0300) << "busy while the audio plays";
  EXPECT_EQ(request(0x07), 0x0300);
  EXPECT_EQ(request(0x81), 0x8303);
  EXPECT_EQ(log_count("cd: device request 129 not provided\n"), 1u);
  // Track 2, 00:13:25 into it, 03:35:25 into the disc.
  const std::vector<std::uint8_t> at_16000 = {0x01, 0x02, 1, 0, 13, 25, 0, 3, 35, 25};
  EXPECT_EQ(q_channel(), at_16000);

  EXPECT_EQ(request(kStopAudio), 0x0100) << "the first stop pauses";
  // The first byte says paused; start and end follow, frame first. Start 16000 + 150 = 16150
  // frames is 03:35:25, and end 16100 + 150 = 16250 is 03:36:50.
  EXPECT_EQ(audio_status(), (std::vector<std::uint8_t>{1, 0, 25, 35, 3, 0, 50, 36, 3, 0}));
  EXPECT_EQ(q_channel(), at_16000) << "a paused play keeps its position";
  EXPECT_EQ(request(kResumeAudio), 0x0300);
  // Resuming makes the next stop a pause again, so it takes one more stop to end the play and lose
  // its position.
  EXPECT_EQ(request(kStopAudio), 0x0100);

  EXPECT_EQ(request(kStopAudio), 0x0100) << "the second stop ends the play";
  EXPECT_EQ(audio_status()[0], 0u);
  EXPECT_EQ(q_channel(), (std::vector<std::uint8_t>{0x41, 0x01, 1, 0, 0, 0, 0, 0, 2, 0}));
  EXPECT_EQ(request(kResumeAudio), 0x0100) << "nothing to resume";
  EXPECT_EQ(request(0x81), 0x8103);
}

TEST_F(Mscdex, PlayAudioTakesARedBookFirstSector) {
  make_file("cdaudio/toc.txt", "1 0 15000\n2 15000 20000\n");
  // The fields are written by hand because play() sets addressing mode 0. 03:22:00 is 202 * 75 -
  // 150 = 15000, and the end sector is the first one not played, 15000 + 75.
  wr8(kHeader + 13, 1);
  wr32(kHeader + 14, 0x031600);  // 03:22:00
  wr32(kHeader + 18, 75);
  EXPECT_EQ(request(kPlayAudio), 0x0300);
  EXPECT_EQ(rt_cd_audio_status().start_sector, 15000u);
  EXPECT_EQ(rt_cd_audio_status().end_sector, 15075u);
}
