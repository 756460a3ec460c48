// The world's line resource: lines by number, lines past the end and lines
// without their CR LF.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/worldtext/world_text_lines.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/worlddb/world_database_test.h"

namespace {

struct LineCase {
  std::string resource;
  std::int32_t line;
  std::string expected;
};

class WorldTextLines : public WorldDatabaseTest {
 protected:
  void SetUp() override {
    WorldDatabaseTest::SetUp();
    reset_shell_heap_fakes(true);
    poke_text(0x4F4FBF, "WLINES");
  }
  // Serves `text` as the line resource the way the loader hands a resource
  // over: its bytes, then its name and a terminator, in one block.
  void serve_lines(const std::string& text) {
    // The name behind the text is a trap for a missed end: a line past the last one would then
    // read LINES instead of nothing. For "Alpha\r\nLast" the block has 17 bytes, but the size
    // reported is 11, so the reader has to go by the size and not by a terminator.
    fake_neighbour(GameFn::load_resource, [text](const NeighbourCall& call) {
      const std::string block_text = text + "LINES" + std::string(1, '\0');
      const std::uint32_t block =
          game_call<GameFn::mem_alloc>(static_cast<std::uint32_t>(block_text.size()));
      guest_copy_in(block, block_text.data(), block_text.size());
      wr32(call.arguments[1], static_cast<std::uint32_t>(text.size()));
      return block;
    });
  }
  static std::string line(std::int32_t n) {
    return peek_text(game_call<GameFn::world_text_line>(n));
  }
};

TEST_F(WorldTextLines, LinesByNumber) {
  const std::string crlf = "Alpha\r\nBeta\r\nGamma\r\n";
  // In the LF-only text the first LF is at offset 2, and a step of two bytes lands on offset 4,
  // the D. The next goes from 5 to 7, the F; the third would reach 10, past the 9 bytes, and must
  // yield an empty line.
  const std::vector<LineCase> cases = {
      {crlf, 0, "Alpha"},
      {crlf, -1, "Alpha"},
      {crlf, -70000, "Alpha"},
      {crlf, 1, "Beta"},
      {crlf, 2, "Gamma"},
      {crlf, 3, ""},
      {crlf, 4, ""},
      {crlf, 0x7FFFFFFF, ""},
      {"Alpha\r\nLast", 1, "Last"},
      {"Alpha\r\nLast", 2, ""},
      {"", 0, ""},
      {"", 5, ""},
      // Lines that end in LF alone: each step skips one byte too many.
      {"AB\nCD\nEF\n", 1, "D"},
      {"AB\nCD\nEF\n", 2, "F"},
      {"AB\nCD\nEF\n", 3, ""},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << " of " << testing::PrintToString(c.resource));
    // A loaded resource is kept from call to call, so without this reset each case would read the
    // text of the first.
    kWorldLinesPointer.set(0);
    serve_lines(c.resource);
    EXPECT_EQ(line(c.line), c.expected);
    const std::uint32_t text = kWorldLinesPointer.get();
    const std::uint32_t answer = game_call<GameFn::world_text_line>(c.line);
    // An empty line may point at the end of the text but not beyond it. For the empty resource the
    // two bounds meet, and the answer must be the start of the text.
    EXPECT_LE(answer, text + c.resource.size());
    EXPECT_GE(answer, text);
  }
  expect_no_heap_overruns();
}

TEST_F(WorldTextLines, LoadsOnceAndKeepsTheResource) {
  kWorldLinesPointer.set(0);
  serve_lines("One\r\nTwo\r\n");
  EXPECT_EQ(line(1), "Two");
  EXPECT_EQ(line(0), "One");
  EXPECT_EQ(calls_of(GameFn::load_resource).size(), 1u);
  EXPECT_EQ(peek_text(calls_of(GameFn::load_resource)[0].arguments[0]), "WLINES");
  EXPECT_TRUE(g_shell_fakes.releases.empty());
}

TEST_F(WorldTextLines, AMissingResourceEndsTheGameNamingIt) {
  kWorldLinesPointer.set(0);
  // A loader answer of 0 stands for the resource that is not there.
  fake_neighbour(GameFn::load_resource, 0);
  expect_game_end([] { game_call<GameFn::world_text_line>(0); });
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 1u);
  EXPECT_EQ(peek_text(g_service_fakes.fatals[0].message), "Cannot load resource WLINES");
}

}  // namespace
