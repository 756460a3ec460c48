/*
 * Tests reading a resource in pieces, each chunk call fitted to a time budget. An open gives the
 * address of a block, chunk calls fill it and store the running byte count, and their result turns
 * from 0 to 1 once the whole resource is in. The first call also measures how long one 2048-byte
 * block takes on the game clock, which sets the size of later calls. kPreloadSlot links these
 * calls: it is -1 while no stream is open, and a second open is refused until the first stream is
 * closed. A failed open, allocation or read ends in GuestProgramExit.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/resources/preload_stream.h"
#include "game/records/resource_layout.h"
#include "game/resources/resource_streams.h"
#include "game/records/game_clock.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/resources/resource_test.h"

namespace {

constexpr std::int32_t kClockPerBlock = 20;

// A medium that takes 20 units of game clock for every 2048 bytes read.
std::int32_t timed_stream_read(std::uint32_t set, std::int32_t slot, std::uint32_t buffer,
                               std::uint32_t n) {
  const std::int32_t result = stream_read_slot(set, slot, buffer, n);
  // The clock moves after the read, so a caller comparing the clock before and after sees the
  // cost. Multiplying before dividing keeps short reads from costing nothing: 512 bytes add 20 *
  // 512 / 2048 = 5, and 10240 bytes add 100.
  wr32(kGameClock, rd32(kGameClock) + kClockPerBlock * n / 2048);
  return result;
}

using Prints = std::vector<std::vector<std::uint32_t>>;

class PreloadStream : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    use_loose_file_paths();
    wr32(kPreloadSlot, 0xFFFFFFFF);  // as the game's data holds it at load
    // One pair of formats for each way to fail: open, allocation, first read, later read. The
    // tests expect these addresses as the first word of each recorded print, followed by the
    // arguments.
    const std::pair<std::uint32_t, const char*> formats[] = {
        {0x4F155C, "%s\n"}, {0x4F1572, "%s %d\n"}, {0x4F15E6, "%s\n"}, {0x4F15FC, "%s %d\n"},
        {0x4F165B, "%s\n"}, {0x4F1671, "%s %d\n"}, {0x4F16C9, "%s\n"}, {0x4F16DF, "%s %d\n"},
    };
    for (const auto& [address, text] : formats) poke_text(address, text);
  }

  std::uint32_t open(std::string_view name) {
    return game_call<GameFn::open_preload_resource>(guest_text(name));
  }
  // The result of one chunk read and the bytes read so far that it stores.
  std::pair<std::uint32_t, std::uint32_t> chunk(std::int32_t budget) {
    // The count is not cleared beforehand, so a call that stored nothing would show the count of
    // the call before.
    const std::uint32_t result = game_call<GameFn::read_preload_chunk>(budget, count_address_);
    return {result, rd32(count_address_)};
  }

 private:
  const std::uint32_t count_address_ = guest_buffer(4);
};

}  // namespace

// 1000 bytes are less than one 2048-byte block, so the first call finishes. A further call on the
// finished stream reports the same result and count again.
TEST_F(PreloadStream, ASmallResourceIsReadWholeByTheFirstCall) {
  const Bytes data = picture_like_bytes(1000, 1);
  install_archive({{"INTRO.PAL", data, 0}});

  const std::uint32_t block = open("INTRO.PAL");
  ASSERT_NE(block, 0u);
  EXPECT_EQ(chunk(100), std::make_pair(1u, 1000u));
  EXPECT_EQ(peek_bytes(block, 1000), data);
  EXPECT_EQ(chunk(100), std::make_pair(1u, 1000u));
}

TEST_F(PreloadStream, LaterCallsReadAsManyBlocksAsTheMeasuredSpeedFitsTheBudget) {
  const ScopedGameFunction medium(GameFn::stream_read_slot, &game_function<&timed_stream_read>);
  const Bytes data = text_like_bytes(64000, 2);
  add_loose_file("cd/INTRO.ANM", "INTRO.ANM", 0x20, data);

  const std::uint32_t block = open("INTRO.ANM");
  EXPECT_EQ(chunk(100), std::make_pair(0u, 2048u)) << "one timed block first";
  EXPECT_EQ(rds32(kPreloadBlockTime), kClockPerBlock);
  // Each later call gets 100 / 20 = 5 blocks, or 10240 bytes: 2048 + 10240 = 12288 after the first
  // of them. The seventh finds only 512 bytes left after 63488 and returns 1.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> calls;
  for (int i = 0; i < 7; ++i) calls.push_back(chunk(100));

  const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {
      {0, 12288}, {0, 22528}, {0, 32768}, {0, 43008}, {0, 53248}, {0, 63488}, {1, 64000}};
  EXPECT_EQ(calls, expected) << "five blocks of 2048 bytes a call";
  EXPECT_EQ(peek_bytes(block, data.size()), data);
}

TEST_F(PreloadStream, EveryCallTakesAtLeastOneBlockWhateverTheBudgetAndMeasuredTime) {
  add_loose_file("cd/INTRO.ANM", "INTRO.ANM", 0x20, Bytes(64000, 7));
  const struct {
    std::int32_t block_time, budget;
    // The count includes the 2048 bytes of the first call. A budget of 100 at 300 a block gives 0
    // blocks and is raised to one, hence 4096. A block time of 0 or -20 gives the counts that a
    // time of 1 would: 100 blocks cover the rest, and a budget of 5 takes five blocks. At 20 a
    // block, 620 gives 31 blocks, just enough for the remaining 61952 bytes.
    std::pair<std::uint32_t, std::uint32_t> expected;
  } cases[] = {
      {20, 100, {0, 12288}},  {300, 100, {0, 4096}}, {20, -100, {0, 4096}},
      {0, 100, {1, 64000}},   {-20, 5, {0, 12288}},  {20, 620, {1, 64000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.block_time << " per block, budget " << c.budget);
    open("INTRO.ANM");
    chunk(100);
    // This must follow the first chunk call, which stores its own measured time here.
    wr32(kPreloadBlockTime, static_cast<std::uint32_t>(c.block_time));
    EXPECT_EQ(chunk(c.budget), c.expected);
    game_call<GameFn::close_preload_resource>();
  }
}

TEST_F(PreloadStream, OnlyOnePreloadStreamIsOpenAtATime) {
  install_archive({{"ONE.BIN", Bytes(100, 1), 0}, {"TWO.BIN", Bytes(100, 2), 0}});
  ASSERT_NE(open("ONE.BIN"), 0u);
  const std::uint32_t slot = rd32(kPreloadSlot);

  EXPECT_EQ(open("TWO.BIN"), 0u);
  // A stream opened by the refused call would be expected in the next slot, so its size must still
  // be 0.
  EXPECT_EQ(rd32(kResourceSet + kSetStreams + kStreamSlotSize * (slot + 1) + kStreamSize), 0u)
      << "nothing else opened";
  game_call<GameFn::close_preload_resource>();
  EXPECT_EQ(rds32(kPreloadSlot), -1);
  EXPECT_EQ(rd32(kResourceSet + kSetStreams + kStreamSlotSize * slot + kStreamSize), 0u);
  EXPECT_NE(open("TWO.BIN"), 0u);
}

TEST_F(PreloadStream, AResourceThatCannotBeOpenedEndsTheGame) {
  EXPECT_THROW(open("NOSUCH.ANM"), GuestProgramExit);
  EXPECT_EQ(g_service_fakes.prints, (Prints{{0x4F155C, 0x4F1546}, {0x4F1572, 0x4F1560, 403}}));
  EXPECT_EQ(g_service_fakes.fatals, (std::vector<FatalCall>{{0, 0x4F1596, 0xFFFFFFFF}}));
}

TEST_F(PreloadStream, ABlockThatCannotBeHadEndsTheGame) {
  install_archive({{"BIG.ANM", Bytes(5000, 1), 0}});
  // Only a request for exactly the resource's size fails; other allocations go through.
  g_resource_fakes.alloc_fails = [](std::uint32_t size) { return size == 5000; };

  EXPECT_THROW(open("BIG.ANM"), GuestProgramExit);
  EXPECT_EQ(g_service_fakes.prints, (Prints{{0x4F15E6, 0x4F15C5}, {0x4F15FC, 0x4F15EA, 410}}));
  EXPECT_EQ(g_service_fakes.fatals, (std::vector<FatalCall>{{0, 0x4F1620, 0xFFFFFFFF}}));
}

TEST_F(PreloadStream, AFailedReadEndsTheGameWithTheLinesOfItsCall) {
  // With no good calls the first read fails, with one a later read does; the two report different
  // addresses and numbers. The first chunk takes 2048 of the 10000 bytes, so the second call still
  // has data to ask for.
  const struct {
    int good_calls;
    Prints prints;
    std::uint32_t message;
  } cases[] = {
      {0, {{0x4F165B, 0x4F1641}, {0x4F1671, 0x4F165F, 438}}, 0x4F1695},
      {1, {{0x4F16C9, 0x4F16AF}, {0x4F16DF, 0x4F16CD, 457}}, 0x4F1703},
  };
  add_loose_file("cd/INTRO.ANM", "INTRO.ANM", 0x20, Bytes(10000, 7));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.good_calls);
    // The case before left by an exception without closing its stream. Its records would spoil the
    // comparisons, and its slot would make the next open return 0.
    g_service_fakes = {};
    wr32(kPreloadSlot, 0xFFFFFFFF);
    open("INTRO.ANM");
    for (int i = 0; i < c.good_calls; ++i) chunk(100);
    // The file's handle is closed behind the stream's back.
    const std::uint32_t record = kResourceSet + kSetStreams + kStreamSlotSize * rd32(kPreloadSlot);
    game_call<GameFn::close>(rd32(record + kStreamHandle));

    EXPECT_THROW(chunk(100), GuestProgramExit);
    EXPECT_EQ(g_service_fakes.prints, c.prints);
    EXPECT_EQ(g_service_fakes.fatals, (std::vector<FatalCall>{{0, c.message, 0xFFFFFFFF}}));
  }
}
