// How far a section reader may read: up to the innermost chunk bound of its
// stream, else up to the stream's end.
#include "game/location_objects/saved_chunk_bound.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "game/binding/game_function.h"
#include "game/crt/files.h"
#include "tests/game/crt/crt_test.h"

namespace {

class SavedChunkBoundTest : public CrtTest {
 protected:
  // The file is made on the host and opened through the game's own fopen, which finds drive C: in
  // the host folder hd.
  std::uint32_t open_file(const char* dos_name, const char* host_name, std::size_t bytes) {
    make_file(host_name, std::string(bytes, 'x'));
    return game_call<GameFn::fopen>(guest_text(dos_name), guest_text("rb"));
  }
  static void skip(std::uint32_t stream, std::uint32_t bytes) {
    game_call<GameFn::fseek>(stream, bytes, kSeekCurrent);
  }
};

TEST_F(SavedChunkBoundTest, ReadersSeeTheInnermostBoundOfTheirStream) {
  const std::uint32_t chunk = open_file("C:\\CHUNK.DAT", "hd/CHUNK.DAT", 100);
  const std::uint32_t other = open_file("C:\\OTHER.DAT", "hd/OTHER.DAT", 30);
  skip(chunk, 10);
  EXPECT_EQ(saved_chunk_bytes_left(chunk), 90) << "no bound: the stream's end";
  {
    const SavedChunkBound outer(chunk, 60);
    // A bound counts from the position at which it is made: 10 + 60 = 70.
    EXPECT_EQ(outer.end(), 70);
    skip(chunk, 5);
    EXPECT_EQ(saved_chunk_bytes_left(chunk), 55);
    EXPECT_EQ(saved_chunk_bytes_left(other), 30) << "another stream keeps its own end";
    {
      const SavedChunkBound inner(chunk, 20);
      // Made at 15, the inner bound ends at 35. The skip goes on to 40, so the answer is 35 - 40 =
      // -5, not cut off at 0.
      skip(chunk, 25);
      EXPECT_EQ(saved_chunk_bytes_left(chunk), -5) << "past the inner chunk's end";
    }
    // The inner bound ended with its scope, which leaves 70 - 40 = 30. Once the outer one is gone
    // too, 100 - 40 = 60 remain to the file's end.
    EXPECT_EQ(saved_chunk_bytes_left(chunk), 30) << "the outer bound again";
    EXPECT_EQ(game_call<GameFn::ftell>(chunk), 40u) << "the query leaves the position";
  }
  EXPECT_EQ(saved_chunk_bytes_left(chunk), 60);
  EXPECT_EQ(game_call<GameFn::ftell>(chunk), 40u);
  game_call<GameFn::fclose>(chunk);
  game_call<GameFn::fclose>(other);
}

TEST_F(SavedChunkBoundTest, BytesReadIntoTheProgramStayInsideTheBound) {
  std::string file;
  for (int i = 0; i < 3000; ++i) file.push_back(static_cast<char>(i * 7));
  make_file("hd/CHUNK.DAT", file);
  const std::uint32_t stream = game_call<GameFn::fopen>(guest_text("C:\\CHUNK.DAT"), guest_text("rb"));
  {
    const SavedChunkBound chunk(stream, 2600);
    SavedChunkReader in(stream);
    const std::optional<SavedBytes> first = in.saved_bytes(2500);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(std::string(first->begin(), first->end()), file.substr(0, 2500));
    // Bytes 4 to 7 are 28, 35, 42 and 49, in hex 1C 23 2A 31, and the word is read with the lowest
    // byte first.
    EXPECT_EQ(saved_word(*first, 4), 0x312A231Cu);
    // 2500 + 101 passes the bound at 2600, though the file has 3000 bytes. The 100 bytes that end
    // right on the bound are given.
    EXPECT_FALSE(in.saved_bytes(101).has_value()) << "one byte past the bound";
    EXPECT_EQ(game_call<GameFn::ftell>(stream), 2500u) << "nothing read for it";
    EXPECT_EQ(in.saved_bytes(100)->size(), 100u);
  }
  game_call<GameFn::fclose>(stream);
}

}  // namespace
