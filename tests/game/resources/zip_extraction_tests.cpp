/*
 * Runs the guest's member extraction, output flush and input refill on archives built in the test,
 * and checks result codes, output bytes and file position. The functions under test share their
 * state through guest memory: the archive handle, the output block and its count, the input
 * pointers and the in-progress flag. A test therefore opens an archive at the member's offset and
 * prepares the output block before it extracts, and a real inflate also needs its tables and input
 * values set. The second fixture replaces the inflate and the table release with counting fakes,
 * so that dispatch and result mapping can be tested without packed data.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/resources/archive_state.h"
#include "game/resources/zip_extraction.h"
#include "game/shell/memory.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/resources/inflate_member.h"
#include "tests/game/resources/resource_test.h"

namespace {

// Fills output blocks before a call, so a byte that still holds this value afterwards counts as
// not written.
constexpr std::uint8_t kUntouched = 0xCD;

// The inflate as the reader sees it: a result code and what it does first.
struct FakeInflate {
  std::uint32_t result = 0;
  std::function<void()> run;
  int calls = 0;
  int released_tables = 0;
  // Sampled during the call, because the flag is back at 0 once the extraction returns.
  std::uint8_t in_progress_seen = 0;
  std::uint32_t compressed_seen = 0;
};
FakeInflate g_inflate;

// Takes its samples before `run`, which may call back into the flush and change guest state.
std::uint32_t fake_inflate_member() {
  ++g_inflate.calls;
  g_inflate.in_progress_seen = rd8(kExtractionInProgress);
  g_inflate.compressed_seen = rd32(kCompressedLeft);
  // Calling an empty std::function would throw, and the tests that set no `run` rely on this
  // check.
  if (g_inflate.run) g_inflate.run();
  return g_inflate.result;
}

std::uint32_t fake_release_fixed_tables() {
  ++g_inflate.released_tables;
  return 0;
}

class ZipExtraction : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    // The 16 extra bytes give the refill test room for a marker right behind the buffer.
    wr32(kInputBuffer, mem_alloc(kInputBufferSize + 16));
    wr32(kInflateWindow, mem_alloc(kInflateWindowSize));
  }

  // Opens an archive file holding `bytes` as the archive handle, at `offset`.
  void open_archive(const Bytes& bytes, std::int32_t offset = 0) {
    write_file("cd/DATA.ZIP", bytes);
    const std::uint32_t handle = game_call<GameFn::open>(guest_text("D:\\DATA.ZIP"), 0x200u);
    wr32(kArchiveHandle, handle);
    // Extraction starts at the handle's current position, so `offset` is where the member begins.
    game_call<GameFn::lseek>(handle, offset, 0u);
  }

  // An output block of `size` bytes as the loader sets it up, with 16 marked
  // bytes behind it.
  void prepare_output(std::uint32_t size) {
    const std::uint32_t block = mem_alloc(size + 16);
    for (std::uint32_t i = 0; i < size + 16; ++i) wr8(block + i, kUntouched);
    wr32(kOutputBlock, block);
    wr32(kOutputCount, 0);
    // The announced size leaves out the 16 marked bytes, so a write slightly past the end hits
    // marks inside the same allocation.
    g_output_block_size = size;
  }

  static Bytes output(std::uint32_t n) {
    return peek_bytes(rd32(kOutputBlock), n);
  }

  // A seek by 0 from the current position returns the offset without moving it.
  static std::int32_t position() {
    return static_cast<std::int32_t>(game_call<GameFn::lseek>(rds32(kArchiveHandle), 0, 1u));
  }

  // The reader's values as the loader sets them before an extraction.
  static void prepare_input(std::uint32_t packed_size) {
    wr32(kInputReadPointer, rd32(kInputBuffer));
    // With nothing unread, the first byte asked for has to come from a refill.
    wr32(kInputUnread, 0);
    wr32(kInputRefillSize, std::min(packed_size, kInputBufferSize));
  }
};

class ZipExtractionWithFakeInflate : public ZipExtraction {
 protected:
  void SetUp() override {
    ZipExtraction::SetUp();
    // The fake's record is a global and would otherwise carry counts over from the test before.
    g_inflate = {};
    fakes_.push_back(std::make_unique<ScopedGameFunction>(GameFn::inflate_member,
                                                          &game_function<&fake_inflate_member>));
    fakes_.push_back(std::make_unique<ScopedGameFunction>(
        GameFn::release_fixed_tables, &game_function<&fake_release_fixed_tables>));
  }
  void TearDown() override {
    // The replacements end here, before the base class tears down; left to the destructor, they
    // would outlive that teardown.
    fakes_.clear();
    ZipExtraction::TearDown();
  }

 private:
  std::vector<std::unique_ptr<ScopedGameFunction>> fakes_;
};

TEST_F(ZipExtraction, StoredMembersAreCopiedInChunksOf20480WithTheSoundServiceAfterEach) {
  struct Case {
    std::uint32_t size;
    int chunks;
  };
  // The chunk count is the size divided by 20480 and rounded up, except that an empty member still
  // gets one sound call. 50000 bytes go as 20480, 20480 and 9040; exactly 20480 bytes need no
  // second, empty chunk.
  for (const Case& c : {Case{20480, 1}, Case{20481, 2}, Case{50000, 3}, Case{0, 1}}) {
    const Bytes member = picture_like_bytes(c.size, c.size);
    Bytes archive(7, 0x11);
    archive.insert(archive.end(), member.begin(), member.end());
    open_archive(archive, 7);
    prepare_output(c.size);
    g_resource_fakes.sound_calls = 0;
    std::vector<std::uint8_t> in_progress;
    // Notes the flag at every sound call, which shows that it is set between chunks and not just
    // at the start.
    g_resource_fakes.inside_sound = [&] { in_progress.push_back(rd8(kExtractionInProgress)); };

    EXPECT_EQ(game_call<GameFn::zip_extract_member>(0u, c.size), kExtractDone) << c.size;

    EXPECT_EQ(g_resource_fakes.sound_calls, c.chunks) << c.size;
    EXPECT_EQ(in_progress, std::vector<std::uint8_t>(c.chunks, 1)) << c.size;
    EXPECT_EQ(rd8(kExtractionInProgress), 0) << c.size;
    EXPECT_EQ(output(c.size), member) << c.size;
    EXPECT_EQ(rd8(rd32(kOutputBlock) + c.size), kUntouched) << c.size;
  }
}

TEST_F(ZipExtraction, AStoredMemberCutShortByTheArchiveFailsWithTwoAndALogLine) {
  // From offset 100, 29900 of the 40000 bytes are there: one full chunk of 20480 and then 9420, so
  // the shortfall shows in the second chunk.
  open_archive(Bytes(30000, 0x22), 100);
  prepare_output(40000);

  EXPECT_EQ(game_call<GameFn::zip_extract_member>(0u, 40000u), kExtractBadData);

  EXPECT_EQ(rd8(kExtractionInProgress), 0);
  EXPECT_EQ(log_count("zip: stored member at 100 (40000 bytes) cut off after 29900 bytes"), 1u);
}

TEST_F(ZipExtraction, AStoredMemberLargerThanItsBlockIsNotRead) {
  open_archive(Bytes(300, 0x33));
  prepare_output(100);

  EXPECT_EQ(game_call<GameFn::zip_extract_member>(0u, 200u), kExtractBadData);

  // The size is checked before any read: the file position has not moved, and the 100 bytes and
  // the 16 marks behind them are unchanged.
  EXPECT_EQ(position(), 0);
  EXPECT_EQ(output(116), Bytes(116, kUntouched));
}

TEST_F(ZipExtractionWithFakeInflate, OtherMethodsThanStoredAndDeflatedGiveOneAndReadNothing) {
  open_archive(Bytes(300, 0x44), 10);
  prepare_output(100);
  // 7 and 9 are the neighbours of the deflated method, 8. The fake inflate is in place so that a
  // wrong dispatch would be counted.
  for (const std::uint32_t method : {1u, 6u, 7u, 9u, 0xFFFFu}) {
    EXPECT_EQ(game_call<GameFn::zip_extract_member>(method, 100u), kExtractUnsupportedMethod);
    EXPECT_EQ(position(), 10) << method;
  }
  EXPECT_EQ(g_resource_fakes.sound_calls, 0);
  EXPECT_EQ(g_inflate.calls, 0);
  EXPECT_EQ(output(100), Bytes(100, kUntouched));
}

TEST_F(ZipExtractionWithFakeInflate, DeflatedMembersGoThroughTheInflateWhoseResultIsMapped) {
  struct Case {
    std::uint32_t inflate_result, result;
  };
  // 0 and 3 have results of their own, and the other codes tried become bad data. The fake writes
  // nothing into the 10-byte block, yet 0 still gives done, so an output shorter than the block is
  // not a failure here.
  for (const Case& c :
       {Case{0, kExtractDone}, Case{3, kExtractOutOfMemory}, Case{1, kExtractBadData},
        Case{2, kExtractBadData}, Case{4, kExtractBadData}}) {
    g_inflate = {};
    g_inflate.result = c.inflate_result;
    prepare_output(10);

    EXPECT_EQ(game_call<GameFn::zip_extract_member>(8u, 1234u), c.result) << c.inflate_result;

    EXPECT_EQ(g_inflate.in_progress_seen, 1);
    EXPECT_EQ(g_inflate.compressed_seen, 1234u);
    EXPECT_EQ(rd8(kExtractionInProgress), 0);
    // The tables are released once whether the inflate succeeded or failed.
    EXPECT_EQ(g_inflate.released_tables, 1);
  }
}

TEST_F(ZipExtractionWithFakeInflate, FlushesAppendToTheBlockButNeverBeyondTheMembersSize) {
  struct Case {
    std::vector<std::uint32_t> flushes;
    std::uint32_t result;
    std::uint8_t last_byte;
  };
  // Window bytes equal their index, so the last output byte tells which part of a flush was kept.
  // 40 + 0 + 60 fills the block and ends with window byte 59; of 60 + 60 the second flush is cut
  // to 40 and ends with 39; in 100 + 1 the extra byte is dropped.
  for (const Case& c : {Case{{40, 0, 60}, kExtractDone, 59}, Case{{60, 60}, kExtractBadData, 39},
                        Case{{100, 1}, kExtractBadData, 99}}) {
    const std::uint32_t window = guest_buffer(128);
    for (std::uint32_t i = 0; i < 128; ++i) wr8(window + i, static_cast<std::uint8_t>(i));
    prepare_output(100);
    g_inflate.run = [&] {
      // A flush returns 0 even when it is cut, and the fake inflate reports 0 too. The overflow
      // therefore has to reach the caller through the extraction's own result.
      for (const std::uint32_t n : c.flushes)
        EXPECT_EQ(game_call<GameFn::zip_flush_output>(window, n, 0u), 0u);
    };

    EXPECT_EQ(game_call<GameFn::zip_extract_member>(8u, 50u), c.result) << c.flushes.size();

    EXPECT_EQ(rd32(kOutputCount), 100u);
    EXPECT_EQ(rd8(rd32(kOutputBlock)), 0);
    EXPECT_EQ(rd8(rd32(kOutputBlock) + 99), c.last_byte);
    EXPECT_EQ(rd8(rd32(kOutputBlock) + 100), kUntouched);
  }
}

TEST_F(ZipExtraction, DeflatedMembersAreInflatedIntoTheirBlockThroughRefillsAndFlushes) {
  for (const Bytes& member : {text_like_bytes(100000, 4), picture_like_bytes(70000, 5)}) {
    poke_inflate_tables();
    const Bytes packed = zlib_deflate(member, 6, 0);
    Bytes archive(3, 0x55);
    archive.insert(archive.end(), packed.begin(), packed.end());
    // The archive goes on after the member, so the end of the file does not stop the input; the
    // packed size has to.
    archive.resize(archive.size() + 100, 0x66);
    open_archive(archive, 3);
    prepare_input(static_cast<std::uint32_t>(packed.size()));
    const auto size = static_cast<std::uint32_t>(member.size());
    prepare_output(size);

    EXPECT_EQ(game_call<GameFn::zip_extract_member>(8u, static_cast<std::uint32_t>(packed.size())),
              kExtractDone);
    EXPECT_EQ(output(size), member);
    EXPECT_EQ(rd32(kOutputCount), size);
    EXPECT_EQ(rd8(kExtractionInProgress), 0);

    // The same member announced one byte smaller: what does not fit is not
    // written, and the extraction fails.
    open_archive(archive, 3);
    // The first extraction has used up the input values and moved the file position, so both are
    // set again.
    prepare_input(static_cast<std::uint32_t>(packed.size()));
    prepare_output(size - 1);
    EXPECT_EQ(game_call<GameFn::zip_extract_member>(8u, static_cast<std::uint32_t>(packed.size())),
              kExtractBadData);
    EXPECT_EQ(rd8(rd32(kOutputBlock) + size - 1), kUntouched);
  }
}

TEST_F(ZipExtraction, EachRefillReadsTheChunksOfTheRefillSizeAroundTheSoundService) {
  const Bytes archive = text_like_bytes(30000, 9);
  open_archive(archive);
  const std::uint32_t buffer = rd32(kInputBuffer);
  wr8(buffer + kInputBufferSize, kUntouched);
  struct Step {
    std::uint32_t refill_size;
    std::int32_t byte;
    std::uint32_t unread;
    // The call refills from the start of the buffer without looking at what is unread: after the
    // first step 20479 bytes are left, yet the second returns archive[20480]. The third starts at
    // 21480 and gets the remaining 8520 bytes, one of which is returned. At the end of the file
    // the result is -1, with one sound call instead of two.
    int sound_calls;
  };
  // A refill size above the buffer's reads only what the buffer holds.
  for (const Step& s : {Step{20480, archive[0], 20479, 2}, Step{1000, archive[20480], 999, 2},
                        Step{50000, archive[21480], 8519, 2}, Step{100, -1, 0, 1}}) {
    wr32(kInputRefillSize, s.refill_size);
    g_resource_fakes.sound_calls = 0;
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::zip_fill_input>()), s.byte);
    EXPECT_EQ(rd32(kInputUnread), s.unread);
    EXPECT_EQ(g_resource_fakes.sound_calls, s.sound_calls);
    if (s.byte >= 0) {
      EXPECT_EQ(rd32(kInputReadPointer), buffer + 1);
    }
  }
  EXPECT_EQ(rd8(buffer + kInputBufferSize), kUntouched);
}

}  // namespace
