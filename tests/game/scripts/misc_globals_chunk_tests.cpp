// The saved-game chunk of six small globals: its layout, a byte-for-byte
// round trip, tags in another order or left out, chunks that end early or
// hold an unknown tag, and a load's checking pass, which changes nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/shell/saved_game_check.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/scripts/chunk_file_test.h"
#include "tests/support/bytes.h"

namespace {

using namespace std::string_literals;

// An entry's index in the table below is its tag in the chunk, and `bytes` is the number of raw
// bytes that follow that tag.
struct CarriedValue {
  std::uint32_t address, bytes;
};
const CarriedValue kCarriedValues[] = {{0x502F14, 4}, {0x502F18, 4}, {0x611568, 32},
                                       {0x610350, 4}, {0x559EBC, 1}, {0x60FDC8, 4}};
// Seven four-byte tags, the end tag included, take 28 bytes and the values 4 + 4 + 32 + 4 + 1 + 4
// = 49, which makes 77.
constexpr std::size_t kMiscChunkBytes = 77;
constexpr std::uint32_t kEndTag = 0xFFFFFFFF;

class MiscGlobalsChunk : public ChunkFileTest {
 protected:
  // Each global filled with bytes of its own: value `seed` + tag x 40 + i.
  static void fill_globals(std::uint8_t seed) {
    // The step of 40 exceeds the longest value, 32 bytes, so with seed 1 no byte value occurs
    // twice: tag 2 gets 81 to 112 and tag 3 starts at 121. Seed 100 wraps past 255, tag 4 getting
    // 260 - 256 = 4, but each byte still differs from the one seed 1 gives.
    for (std::uint32_t tag = 0; tag < 6; ++tag) {
      Bytes bytes;
      for (std::uint32_t i = 0; i < kCarriedValues[tag].bytes; ++i)
        bytes.push_back(static_cast<std::uint8_t>(seed + tag * 40 + i));
      poke_bytes(kCarriedValues[tag].address, bytes);
    }
  }
  static std::string value(std::uint32_t tag) {
    const Bytes bytes = peek_bytes(kCarriedValues[tag].address, kCarriedValues[tag].bytes);
    // Built from the range, so zero bytes inside a value are kept.
    return {bytes.begin(), bytes.end()};
  }
  static std::vector<std::string> values() {
    std::vector<std::string> all;
    for (std::uint32_t tag = 0; tag < 6; ++tag) all.push_back(value(tag));
    return all;
  }
  // A tag and the value bytes behind it.
  static std::string tagged(std::uint32_t tag, const std::string& bytes) {
    return chunk_word(tag) + bytes;
  }

  std::string written() { return write_chunk(GameFn::misc_globals_serialize); }
  ChunkRead read(const std::string& file) { return read_chunk(GameFn::misc_globals_serialize, file); }
};

TEST_F(MiscGlobalsChunk, TheChunkHoldsEachValueBehindItsTagAndEndsWithTheEndTag) {
  fill_globals(1);
  const std::string file = written();
  ASSERT_EQ(file.size(), kMiscChunkBytes);
  // Tag 2 starts at 16; its 4 tag bytes and 32 value bytes put tag 3 at 52. The one-byte value of
  // tag 4 puts tag 5 at 65, with no padding between.
  const std::size_t tag_offsets[] = {0, 8, 16, 52, 60, 65};
  for (std::uint32_t tag = 0; tag < 6; ++tag) {
    EXPECT_EQ(file.substr(tag_offsets[tag], 4), chunk_word(tag)) << tag;
    EXPECT_EQ(file.substr(tag_offsets[tag] + 4, kCarriedValues[tag].bytes), value(tag)) << tag;
  }
  EXPECT_EQ(file.substr(73), chunk_word(kEndTag));
}

TEST_F(MiscGlobalsChunk, ValuesRoundTripByteForByte) {
  fill_globals(1);
  const std::vector<std::string> saved = values();
  const std::string file = written();
  // Overwrites every global, so that the match below can only come from the load.
  fill_globals(100);
  const ChunkRead loaded = read(file);
  EXPECT_EQ(loaded.result, 0);
  EXPECT_EQ(loaded.position, static_cast<std::int32_t>(kMiscChunkBytes));
  EXPECT_EQ(values(), saved);
}

TEST_F(MiscGlobalsChunk, TheCheckingPassReadsTheWholeChunkAndChangesNothing) {
  fill_globals(1);
  const std::string file = written();
  fill_globals(100);
  const std::vector<std::string> running = values();
  // The pass lasts as long as this object, so it has to exist before the read.
  const SavedGameCheckingPass checking;
  const ChunkRead checked = read(file);
  EXPECT_EQ(checked.result, 0);
  EXPECT_EQ(checked.position, static_cast<std::int32_t>(kMiscChunkBytes));
  EXPECT_EQ(values(), running);
}

TEST_F(MiscGlobalsChunk, TagsInAnotherOrderOrLeftOutAreRead) {
  fill_globals(1);
  const std::vector<std::string> before = values();
  // The s suffix keeps the zero bytes; without it the string would end at the first one and tag 5
  // would have one value byte instead of four.
  const std::string file = tagged(5, "\x0C\0\0\0"s) + tagged(4, "\xFE") + tagged(0, "abcd") +
                           chunk_word(kEndTag);
  const ChunkRead loaded = read(file);
  EXPECT_EQ(loaded.result, 0);
  EXPECT_EQ(loaded.position, static_cast<std::int32_t>(file.size()));
  std::vector<std::string> expected = before;
  expected[0] = "abcd";
  expected[4] = "\xFE";
  expected[5] = "\x0C\0\0\0"s;
  EXPECT_EQ(values(), expected);
}

TEST_F(MiscGlobalsChunk, OnlyTheEndTagChangesNothing) {
  fill_globals(1);
  const std::vector<std::string> before = values();
  EXPECT_EQ(read(chunk_word(kEndTag)).result, 0);
  EXPECT_EQ(values(), before);
}

TEST_F(MiscGlobalsChunk, ADamagedChunkFailsAtOnceAndChangesNothing) {
  fill_globals(1);
  const std::string good = written();
  fill_globals(100);
  const std::vector<std::string> before = values();
  const struct {
    const char* name;
    std::string file;
    // The chunk length given to the reader, apart from what the file holds: 40 bytes with a size
    // of 77 run out early, while 81 takes in the four bytes after the end tag.
    std::int32_t size;
  } cases[] = {
      {"a chunk cut in a value", good.substr(0, 30), 30},
      {"a chunk cut in a tag", good.substr(0, 18), 18},
      {"a chunk without its end tag", good.substr(0, 73), 73},
      {"a file that ends before the chunk does", good.substr(0, 40), 77},
      {"an unknown tag", tagged(0, "abcd") + tagged(6, "abcd") + chunk_word(kEndTag), 20},
      {"bytes behind the end tag", good + "xyzw", 81},
  };
  // The pass ends with its loop iteration, so the second round applies. There a good tag 0 value
  // ahead of the unknown tag 6 must still not reach its global.
  for (const bool checking : {true, false}) {
    std::optional<SavedGameCheckingPass> pass;
    if (checking) pass.emplace();
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (checking ? ", checking" : ", applying"));
      EXPECT_EQ(read_chunk(GameFn::misc_globals_serialize, c.file, c.size).result, -1);
      EXPECT_EQ(values(), before);
    }
  }
}

}  // namespace
