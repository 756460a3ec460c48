// The world's line resource: lines by number, lines past the end and lines
// without their CR LF.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/starmap/texts/world_text_lines.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/world_line_builder.h"
#include "tests/game/starmap/database/world_database_test.h"

namespace {

// Checks the routine that finds a line by number in the world's line resource, run against a fake
// resource store. serve_lines puts a text in the store and drops the pointer to the text loaded
// before; line asks for a line and reads the answer out of guest memory. The first request after
// serve_lines loads the text and later ones reuse it, so a case has to serve its text before it
// asks.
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
  static void serve_lines(const std::string& text) {
    // Zero makes the next request load again; without it the text of the case before would still
    // answer.
    kWorldLinesPointer.set(0);
    g_resource_blobs.blobs["WLINES"] = Bytes(text.begin(), text.end());
  }
  static std::string line(std::int32_t n) {
    return peek_text(game_call<GameFn::world_text_line>(n));
  }
};

TEST_F(WorldTextLines, LinesByNumber) {
  const std::string crlf = world_line_resource({"Alpha", "Beta", "Gamma"});
  const std::string open_end = world_line_resource({"Alpha", "Last"}, "\r\n", false);
  const std::string lf = world_line_resource({"AB", "CD", "EF"}, "\n");
  const std::vector<LineCase> cases = {
      {crlf, 0, "Alpha"},
      {crlf, -1, "Alpha"},
      {crlf, -70000, "Alpha"},
      {crlf, 1, "Beta"},
      {crlf, 2, "Gamma"},
      {crlf, 3, ""},
      {crlf, 4, ""},
      {crlf, 0x7FFFFFFF, ""},
      {open_end, 1, "Last"},
      {open_end, 2, ""},
      {"", 0, ""},
      {"", 5, ""},
      // Lines that end in LF alone: each step skips one byte too many.
      {lf, 1, "D"},
      {lf, 2, "F"},
      {lf, 3, ""},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "line " << c.line << " of " << testing::PrintToString(c.resource));
    serve_lines(c.resource);
    EXPECT_EQ(line(c.line), c.expected);
    // Read after the first request, since serve_lines left the pointer at zero and that request
    // filled it in.
    const std::uint32_t text = kWorldLinesPointer.get();
    const std::uint32_t answer = game_call<GameFn::world_text_line>(c.line);
    // The end itself is allowed: for the empty text, start and end are the same address.
    EXPECT_LE(answer, text + c.resource.size());
    EXPECT_GE(answer, text);
  }
  EXPECT_FALSE(read_past_a_resource());
  expect_no_heap_overruns();
}

TEST_F(WorldTextLines, LoadsOnceAndKeepsTheResourceOrItsTerminatedCopy) {
  serve_lines(world_line_resource({"One", "Two"}));
  EXPECT_EQ(line(1), "Two");
  EXPECT_EQ(line(0), "One");
  ASSERT_EQ(g_resource_blobs.loads.size(), 1u);
  EXPECT_EQ(g_resource_blobs.loads[0].name, "WLINES");
  EXPECT_EQ(kWorldLinesPointer.get(), g_resource_blobs.loads[0].block);
  EXPECT_TRUE(g_resource_blobs.releases.empty());

  // The last line has no CR LF here, so the text is kept as a heap copy and the resource block is
  // given back: the pointer is then the one live heap block.
  serve_lines(world_line_resource({"One", "Two"}, "\r\n", false));
  EXPECT_EQ(line(1), "Two");
  ASSERT_EQ(g_resource_blobs.loads.size(), 2u);
  EXPECT_EQ(g_resource_blobs.releases, std::vector<std::uint32_t>{g_resource_blobs.loads[1].block});
  EXPECT_EQ(live_heap_addresses(), std::vector<std::uint32_t>{kWorldLinesPointer.get()});
  EXPECT_FALSE(read_past_a_resource());
}

TEST_F(WorldTextLines, AMissingResourceEndsTheGameNamingIt) {
  kWorldLinesPointer.set(0);
  expect_game_end([] { game_call<GameFn::world_text_line>(0); });
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 1u);
  EXPECT_EQ(peek_text(g_service_fakes.fatals[0].message), "Cannot load resource WLINES");
}

}  // namespace
