/*
 * Checks the library's one buffered stream against a member held in host memory. Delivered bytes
 * show whether the position is right, and the recorded sizes of resource reads show whether they
 * came from the buffer or straight from the resource. The stream's slot, buffer address and unread
 * count are guest globals, which the tests read directly. Opening fills them and closing resets
 * them, so a test that compares them with later calls must read them while the stream is open.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/files.h"
#include "game/pictures/picture_stream.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/pictures/picture_data.h"
#include "tests/game/pictures/picture_test.h"

namespace {


// The i / 256 term shifts the pattern by one every 256 bytes, so a position that is off by a whole
// buffer shows: byte 120 is 72, while byte 120 + 4096 is 88.
Bytes counting_bytes(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  return bytes;
}

Bytes slice(const Bytes& bytes, std::size_t from, std::size_t count) {
  return {bytes.begin() + static_cast<std::ptrdiff_t>(from),
          bytes.begin() + static_cast<std::ptrdiff_t>(from + count)};
}

class PictureStream : public PictureTest {
 protected:
  void SetUp() override {
    // The base set-up empties the member list, so the member has to be added after it.
    PictureTest::SetUp();
    add_member("SHIP.GIF", member_);
  }

  // Signed, so that the end and failures compare as -1.
  static std::int32_t getc() {
    return static_cast<std::int32_t>(game_call<GameFn::picture_stream_getc>());
  }
  // What a read of `n` bytes answers, and the bytes it delivered.
  std::pair<std::int32_t, Bytes> read(std::int32_t n) {
    const std::uint32_t buffer = guest_buffer(static_cast<std::uint32_t>(n));
    const auto result =
        static_cast<std::int32_t>(game_call<GameFn::picture_stream_read>(buffer, n));
    // A failed read answers -1, which must not become a huge byte count; it delivers no bytes.
    return {result, peek_bytes(buffer, static_cast<std::size_t>(std::max(result, 0)))};
  }
  static void seek(std::int32_t offset, std::int32_t origin) {
    EXPECT_EQ(game_call<GameFn::picture_stream_seek>(offset, origin), 1u);
  }

  // Long enough for two full buffers of 4096 bytes and a partial third.
  const Bytes member_ = counting_bytes(10000);
};

TEST_F(PictureStream, ShortReadAfterTheOpenComesStraightFromTheResourceAndGetcRefillsFromThere) {
  ASSERT_EQ(open("C:\\ART\\SHIP.GIF"), 1u);
  EXPECT_EQ(read(3), std::pair(3, slice(member_, 0, 3)));
  EXPECT_EQ(getc(), member_[3]);
  EXPECT_EQ(getc(), member_[4]);
  // The 3 went past the buffer; the first getc filled it with 4096 bytes and the second needed no
  // read.
  EXPECT_EQ(g_memory_resources.reads, (std::vector<std::int32_t>{3, 4096}));
}

TEST_F(PictureStream, ReadLargerThanTheBufferedBytesTakesTheRestStraightFromTheResource) {
  ASSERT_EQ(open("SHIP.GIF"), 1u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(getc(), member_[static_cast<std::size_t>(i)]);
  EXPECT_EQ(read(5000), std::pair(5000, slice(member_, 10, 5000)));
  // 4086 bytes came from the buffer and 914 from the resource; the buffer is
  // empty afterwards, so the next byte refills it.
  EXPECT_EQ(g_memory_resources.reads, (std::vector<std::int32_t>{4096, 914}));
  EXPECT_EQ(getc(), member_[5010]);
  EXPECT_EQ(read(20), std::pair(20, slice(member_, 5011, 20)));
  // The third read was the refill for byte 5010, which also held the 20 bytes after it.
  EXPECT_EQ(g_memory_resources.reads.size(), 3u);
}

TEST_F(PictureStream, SeeksEmptyTheBufferAndMoveTheResourcePosition) {
  ASSERT_EQ(open("SHIP.GIF"), 1u);
  seek(12, kSeekSet);
  EXPECT_EQ(read(4), std::pair(4, slice(member_, 12, 4)));
  EXPECT_EQ(read(4), std::pair(4, slice(member_, 16, 4)));
  // The two reads of 4 left the position at 12 + 8 = 20, so this leads to 120.
  seek(100, kSeekCurrent);
  EXPECT_EQ(getc(), member_[120]);
  // A relative seek counts from the resource's position, past the bytes
  // that the buffer still held.
  seek(0, kSeekCurrent);
  EXPECT_EQ(getc(), member_[120 + 4096]);
  // From the end, a negative offset counts back.
  seek(-769, kSeekEnd);
  EXPECT_EQ(read(2), std::pair(2, slice(member_, member_.size() - 769, 2)));
}

TEST_F(PictureStream, SecondOpenIsRefusedWithTheBusyMessageAndTheFirstStaysReadable) {
  add_member("OTHER.PCX", {1, 2, 3});
  ASSERT_EQ(open("SHIP.GIF"), 1u);
  EXPECT_EQ(getc(), member_[0]);
  EXPECT_EQ(open("OTHER.PCX"), 0u);
  // Refused for both reasons at once, a stream in use and no mode, yet it prints the message just
  // once.
  EXPECT_EQ(game_call<GameFn::picture_stream_open>(guest_text("OTHER.PCX"), 0u), 0u);
  const std::vector<std::uint32_t> busy = {kMessageFormat, kBusyMessage};
  EXPECT_EQ(g_service_fakes.prints, (std::vector{busy, busy}));
  // Byte 0 was taken before the refused opens, so reading on at byte 1 shows that they left
  // position and buffer alone.
  EXPECT_EQ(read(3), std::pair(3, slice(member_, 1, 3)));
}

TEST_F(PictureStream, OpenWithoutAModeIsRefusedWithTheBusyMessage) {
  EXPECT_EQ(game_call<GameFn::picture_stream_open>(guest_text("SHIP.GIF"), 0u), 0u);
  EXPECT_EQ(g_service_fakes.prints.size(), 1u);
  // The slot still says that no stream is open.
  EXPECT_EQ(rds32(kPictureStreamSlot), -1);
}

TEST_F(PictureStream, MissingMemberIsNotOpenedAndSaysNothing) {
  EXPECT_EQ(open("C:\\ART\\NONE.GIF"), 0u);
  EXPECT_LT(rds32(kPictureStreamSlot), 0);
  EXPECT_TRUE(g_service_fakes.prints.empty());
  EXPECT_TRUE(g_shell_fakes.blocks.empty());
  // Closing after a failed open must not pass the negative slot on to the resource layer.
  close();
  EXPECT_TRUE(g_memory_resources.closes.empty());
  // The stream is free for the next open.
  EXPECT_EQ(open("SHIP.GIF"), 1u);
}

TEST_F(PictureStream, AtTheMembersEndReadsGiveTheShortCountAndGetcMinusOneAtOnce) {
  add_member("SHORT.PCX", counting_bytes(10));
  ASSERT_EQ(open("SHORT.PCX"), 1u);
  EXPECT_EQ(read(4), std::pair(4, slice(counting_bytes(10), 0, 4)));
  // Only 6 of the 10 bytes are left, and the count says so; a short read is not an error.
  EXPECT_EQ(read(20), std::pair(6, slice(counting_bytes(10), 4, 6)));
  EXPECT_EQ(getc(), -1);
  EXPECT_EQ(getc(), -1);
  EXPECT_EQ(read(5000), std::pair(0, Bytes{}));
  // After a seek back the member reads again.
  seek(8, kSeekSet);
  EXPECT_EQ(getc(), counting_bytes(10)[8]);
  EXPECT_EQ(getc(), counting_bytes(10)[9]);
  EXPECT_EQ(getc(), -1);
  // A bound and not an exact count: it catches a stream that keeps asking the resource at the end,
  // but leaves the number of attempts open.
  EXPECT_LE(g_memory_resources.reads.size(), 10u);
}

// The failing byte lies beyond the first read of 4000, but both the refill from there, up to 8096,
// and the read of 2000, up to 6000, would cross it.
TEST_F(PictureStream, FailedResourceReadsAnswerMinusOne) {
  g_memory_resources.fail_reads_at = 5000;
  ASSERT_EQ(open("SHIP.GIF"), 1u);
  EXPECT_EQ(read(4000).first, 4000);
  // The refill that reaches the failing byte fails; the buffer counts as
  // empty afterwards.
  EXPECT_EQ(getc(), -1);
  EXPECT_LT(rds32(kPictureStreamUnread), 0);
  EXPECT_EQ(read(2000).first, -1);
  g_memory_resources.fail_reads_at.reset();
  // The failure does not stick: once the resource works again, so does the stream.
  EXPECT_EQ(read(2).first, 2);
}

TEST_F(PictureStream, CloseFreesTheBufferAndClosingAgainTouchesNoSlot) {
  ASSERT_EQ(open("SHIP.GIF"), 1u);
  // Slot and buffer address are noted now, as closing overwrites them with -1 and 0.
  const std::int32_t slot = rds32(kPictureStreamSlot);
  const std::uint32_t buffer = rd32(kPictureStreamBuffer);
  ASSERT_EQ(g_shell_fakes.blocks.size(), 1u);
  EXPECT_EQ(g_shell_fakes.blocks[0].address, buffer);
  EXPECT_EQ(g_shell_fakes.allocs,
            (std::vector<AllocCall>{{kPictureStreamBufferBytes, kBufferKind, kBufferSource, 361}}));

  close();
  close();
  // One entry in each list although close ran twice.
  EXPECT_EQ(g_memory_resources.closes, std::vector<std::int32_t>{slot});
  EXPECT_EQ(g_shell_fakes.frees, (std::vector<FreeCall>{{buffer, kReleaseSource, 383}}));
  EXPECT_EQ(rds32(kPictureStreamSlot), -1);
  EXPECT_EQ(rd32(kPictureStreamBuffer), 0u);
}

TEST_F(PictureStream, BufferThatCannotBeAllocatedEndsTheGame) {
  // Every size fails, the stream's buffer included.
  g_shell_fakes.alloc_fails_for = [](std::uint32_t) { return true; };
  // The open does not return to its caller here; the exit reaches the test as an exception, after
  // two prints and one fatal call.
  EXPECT_THROW(open("SHIP.GIF"), GuestProgramExit);
  EXPECT_EQ(g_service_fakes.prints,
            (std::vector<std::vector<std::uint32_t>>{
                {kNoBufferFormat, kNoBufferText}, {kNoBufferWhereFormat, kNoBufferSource, 363}}));
  EXPECT_EQ(g_service_fakes.fatals, (std::vector<FatalCall>{{0, kNoBufferMessage, 0xFFFFFFFF}}));
}

}  // namespace
