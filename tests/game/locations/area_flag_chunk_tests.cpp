// The saved-game chunk of the area flag records, written to and read from a
// real stream of the library: records round-trip in order, and a damaged
// chunk fails without a write outside a block or a read past its end, and
// leaves the records of the running game; a load's checking pass reads and
// checks the same chunk without allocating or changing anything.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/shell/saved_game_check.h"
#include "game/records/location_record.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/crt/crt_test.h"
#include "tests/game/support/area_resource_builder.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/support/bytes.h"

namespace {

constexpr std::uint32_t kChunkLocation = 0x00900000;
constexpr std::uint32_t kFlagList = kChunkLocation + kLocationAreaFlags;

std::string text(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

std::string word(std::uint32_t value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
  return bytes;
}

std::string saved(const std::string& record) {
  return word(static_cast<std::uint32_t>(record.size())) + record;
}

const std::string kFirst = text(area_flag_record({7, 2, {1, 0, 1}}));
const std::string kSecond = text(area_flag_record({9, 4, {0}}));
const std::string kEnd = word(0xFFFFFFFF);

class AreaFlagChunk : public CrtTest {
 protected:
  void SetUp() override {
    CrtTest::SetUp();
    install_shell_fakes(fakes_);
    reset_shell_heap_fakes(true);
    wr32(kCurrentLocation, kChunkLocation);
  }
  void TearDown() override {
    expect_no_heap_overruns();
    fakes_.clear();
    CrtTest::TearDown();
  }

  // A record in a block of the game's allocation, appended to the list.
  static std::uint32_t add_record(const std::string& bytes) {
    const auto size = static_cast<std::uint32_t>(bytes.size());
    const std::uint32_t record = game_call<GameFn::mem_alloc>(size + 1, 0u, 0u, 0u);
    poke_bytes(record, Bytes(bytes.begin(), bytes.end()));
    wr32(kFlagList, game_call<GameFn::list_append>(rd32(kFlagList), record));
    return record;
  }
  // The first bytes of each record of the list, as saved.
  static std::vector<std::string> records() {
    std::vector<std::string> bytes;
    for (std::uint32_t node = rd32(kFlagList); node != 0; node = rd32(node + 8)) {
      const std::uint32_t record = rd32(node);
      const Bytes saved_bytes = peek_bytes(record, rd32(record + 8) + 15);
      bytes.emplace_back(saved_bytes.begin(), saved_bytes.end());
    }
    return bytes;
  }
  std::uint32_t open(std::string_view mode) {
    return game_call<GameFn::fopen>(guest_text("C:\\FLAGS.DAT"), guest_text(mode));
  }
  // Reads a chunk of `size` bytes from a file that holds `file`: the result
  // and where the stream stopped.
  struct Read {
    std::int32_t result;
    std::int32_t position;
  };
  Read read_chunk(const std::string& file, std::int32_t size) {
    make_file("hd/FLAGS.DAT", file);
    const std::uint32_t stream = open("rb");
    const auto result = static_cast<std::int32_t>(game_call<GameFn::serialize_area_flags>(stream, size));
    const auto position = static_cast<std::int32_t>(game_call<GameFn::ftell>(stream));
    game_call<GameFn::fclose>(stream);
    return {result, position};
  }

 private:
  GameFunctionFakes fakes_;
};

TEST_F(AreaFlagChunk, TwoRecordsRoundTripInOrder) {
  const std::uint32_t first = add_record(kFirst);
  const std::uint32_t second = add_record(kSecond);
  const std::uint32_t out = open("wb");
  EXPECT_EQ(game_call<GameFn::serialize_area_flags>(out, 0), 1u);
  game_call<GameFn::fclose>(out);
  const std::string file = text(area_flag_chunk({{7, 2, {1, 0, 1}}, {9, 4, {0}}}));
  EXPECT_EQ(host_file("hd/FLAGS.DAT"), file);

  const Read read = read_chunk(file, static_cast<std::int32_t>(file.size()));
  EXPECT_EQ(read.result, 1);
  EXPECT_EQ(read.position, static_cast<std::int32_t>(file.size()));
  EXPECT_EQ(records(), (std::vector<std::string>{kFirst, kSecond}));
  // The records before were freed, and the new ones are blocks of their own.
  EXPECT_EQ(g_shell_fakes.frees.size(), 2u);
  EXPECT_EQ(g_shell_fakes.frees[0].block, first);
  EXPECT_EQ(g_shell_fakes.frees[1].block, second);
  EXPECT_EQ(live_heap_blocks().size(), 3u);  // two records and the node pool
}

TEST_F(AreaFlagChunk, TheCheckingPassReadsTheWholeChunkAndChangesNothing) {
  add_record(kSecond);
  const std::string file = text(area_flag_chunk({{7, 2, {1, 0, 1}}, {9, 4, {0}}}));
  const std::size_t blocks = live_heap_blocks().size();
  const SavedGameCheckingPass checking;
  const Read read = read_chunk(file, static_cast<std::int32_t>(file.size()));
  EXPECT_EQ(read.result, 1);
  EXPECT_EQ(read.position, static_cast<std::int32_t>(file.size()));
  EXPECT_EQ(records(), std::vector<std::string>{kSecond});
  EXPECT_EQ(live_heap_blocks().size(), blocks);
  EXPECT_TRUE(g_shell_fakes.frees.empty());
}

TEST_F(AreaFlagChunk, AnEmptyListIsTheEndMarkAlone) {
  const std::uint32_t out = open("wb");
  EXPECT_EQ(game_call<GameFn::serialize_area_flags>(out, 0), 1u);
  game_call<GameFn::fclose>(out);
  EXPECT_EQ(host_file("hd/FLAGS.DAT"), kEnd);
}

// A view whose area table is empty keeps a record without enabled bytes.
TEST_F(AreaFlagChunk, ARecordWithoutAreasRoundTrips) {
  const std::string empty_view = text(area_flag_record({3, 1, {}}));
  add_record(empty_view);
  const std::uint32_t out = open("wb");
  EXPECT_EQ(game_call<GameFn::serialize_area_flags>(out, 0), 1u);
  game_call<GameFn::fclose>(out);
  const std::string file = saved(empty_view) + kEnd;
  EXPECT_EQ(host_file("hd/FLAGS.DAT"), file);
  EXPECT_EQ(read_chunk(file, static_cast<std::int32_t>(file.size())).result, 1);
  EXPECT_EQ(records(), (std::vector<std::string>{empty_view}));
}

TEST_F(AreaFlagChunk, AFailedWriteFails) {
  add_record(kFirst);
  make_file("hd/FLAGS.DAT", "");
  const std::uint32_t stream = open("rb");
  EXPECT_EQ(game_call<GameFn::serialize_area_flags>(stream, 0), 0xFFFFFFFFu);
  game_call<GameFn::fclose>(stream);
}

struct DamagedChunk {
  std::string name;
  std::string file;
  std::int32_t size;
  friend void PrintTo(const DamagedChunk& c, std::ostream* out) { *out << c.name; }
};

class DamagedAreaFlagChunk : public AreaFlagChunk,
                             public ::testing::WithParamInterface<DamagedChunk> {};

// A good record comes first in each damaged chunk: what was read is freed,
// the list of the running game stays, and the stream never passes the
// chunk's end; the checking pass refuses the chunk as well.
TEST_P(DamagedAreaFlagChunk, FailsLeavingTheListAsItWas) {
  const DamagedChunk& c = GetParam();
  add_record(kSecond);
  for (const bool checking : {true, false}) {
    SCOPED_TRACE(checking ? "checking" : "applying");
    std::optional<SavedGameCheckingPass> pass;
    if (checking) pass.emplace();
    const auto size = static_cast<std::int32_t>(saved(kFirst).size()) + c.size;
    const Read read = read_chunk(saved(kFirst) + c.file, size);
    EXPECT_EQ(read.result, -1);
    EXPECT_LE(read.position, size);
    EXPECT_EQ(records(), std::vector<std::string>{kSecond});
    EXPECT_EQ(live_heap_blocks().size(), 2u);  // the record before and the node pool
  }
}

const std::string kShortRecord = text(area_flag_record({1, 1, {}})).substr(0, 14);

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedAreaFlagChunk,
    ::testing::Values(
        DamagedChunk{"CountShorterThanAHeaderAndItsZeros", word(14) + kShortRecord + kEnd, 22},
        DamagedChunk{"CountNotTheAreasAndFifteen", saved(kSecond + "x") + kEnd, 25},
        DamagedChunk{"CountPastTheChunk", saved(kSecond) + kEnd + "more", 12},
        DamagedChunk{"ChunkEndsInACount", saved(kSecond) + kEnd, 22},
        DamagedChunk{"NoEndMark", saved(kSecond) + kEnd, 20},
        DamagedChunk{"BytesAfterTheEndMark", kEnd + "late", 8},
        DamagedChunk{"ShortReadOfACount", std::string("\x10\0", 2), 24},
        DamagedChunk{"ShortReadOfARecord", word(16) + "only ten b", 24},
        DamagedChunk{"HugeCount", word(0x7FFFFFF0) + kEnd, 8}),
    [](const auto& test) { return test.param.name; });

TEST_F(AreaFlagChunk, WithoutMemoryForARecordTheReadFails) {
  const std::string file = saved(kFirst) + kEnd;
  g_shell_fakes.alloc_fails_for = [](std::uint32_t size) { return size == kFirst.size(); };
  EXPECT_EQ(read_chunk(file, static_cast<std::int32_t>(file.size())).result, -1);
  EXPECT_TRUE(records().empty());
}

}  // namespace
