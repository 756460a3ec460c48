// The number table read from its text: comments, blank lines, the text's
// end marks, and texts with nothing to read.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/location_objects/number_table.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/object_test.h"

namespace {

using namespace std::string_literals;

// Feeds texts to object_table_load through the fake resource store and reads the table back from
// guest memory.
class NumberTable : public ObjectTest {
 protected:
  // The table's values, or nothing when no table was made.
  static std::optional<std::vector<std::uint32_t>> table_values(std::uint32_t table) {
    // An absent table and an empty one stay distinct: address 0 gives no value, while a table with
    // count 0 would give an empty vector.
    if (table == 0) return std::nullopt;
    std::vector<std::uint32_t> values(rd32(table + kNumberTableCount));
    for (std::size_t i = 0; i < values.size(); ++i)
      values[i] = rd32(table + kNumberTableValues + 4 * static_cast<std::uint32_t>(i));
    return values;
  }
};

TEST_F(NumberTable, EveryLineThatIsNotACommentIsAnEntryUpToTheEndOfTheText) {
  using Values = std::vector<std::uint32_t>;
  // In "1\n\n2\n" the blank line's number is sought past its line feed and found as 2; the line of
  // the 2 then gives it once more, hence 1, 2, 2. The texts are std::string because the last one
  // holds a 0 byte, which a plain C string would end at.
  const struct {
    const char* name;
    std::string text;
    Values values;
  } cases[] = {
      {"comments between entries", "# objects\n12\n#\n# more\n7\n300\n", {12, 7, 300}},
      {"a blank and then '#' begins an entry", " #x\n5\n", {0, 5}},
      {"a blank line reads the next line's number, which is read again", "1\n\n2\n", {1, 2, 2}},
      {"a blank line runs over every blank line behind it", "1\n\n\n  \n2\n", {1, 2, 2, 2, 2}},
      {"a last line without a line feed", "1\n2", {1, 2}},
      {"0x1A on the first line is an entry", "\x1A\n3\n", {0, 3}},
      {"0x1A on a later line ends the text", "1\n\x1A\n2\n", {1}},
      {"a number that cannot be read is 0", "x\n-4\n", {0, 0xFFFFFFFC}},
      {"carriage returns and blanks around the numbers", "  8 \r\n\t9\r\n", {8, 9}},
      {"a last line of blanks reads nothing behind the text", "4\n   ", {4, 0}},
      {"a 0 byte ends the search for a line feed", "1\n2\0\n3\n"s, {1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    forget_resource_loads();
    // Allocations are forgotten along with the loads, so that each case can expect exactly one.
    g_shell_fakes.allocs.clear();
    add_number_table(c.text);

    const std::uint32_t table = game_call<GameFn::object_table_load>();

    EXPECT_EQ(table_values(table), c.values);
    const auto count = static_cast<std::uint32_t>(c.values.size());
    ASSERT_EQ(g_shell_fakes.allocs.size(), 1u);
    // The 8 bytes beyond the values are the count in front and a closing 0 word; two entries
    // therefore need 16 bytes.
    EXPECT_EQ(g_shell_fakes.allocs[0], (AllocCall{8 + 4 * count, 0x4FED8C, 0x4FED77, 1207}));
    EXPECT_EQ(rd32(table + kNumberTableValues + 4 * count), 0u) << "the last word stays 0";
    EXPECT_TRUE(unreleased_blobs().empty());
  }
  EXPECT_FALSE(read_past_a_resource());
}

TEST_F(NumberTable, ATextWithoutEntriesOrNoTextGivesNoTable) {
  for (const char* text : {"# only\n#comments\n", "#", ""}) {
    SCOPED_TRACE(text);
    forget_resource_loads();
    add_number_table(text);
    EXPECT_EQ(game_call<GameFn::object_table_load>(), 0u);
    // The text goes back even though no table comes of it.
    EXPECT_EQ(g_resource_blobs.releases.size(), 1u) << "the text is released";
  }
  forget_resource_loads();
  // Now the resource itself is gone, which differs from the empty text above: there is no block to
  // give back.
  g_resource_blobs.blobs.clear();
  EXPECT_EQ(game_call<GameFn::object_table_load>(), 0u);
  EXPECT_TRUE(g_resource_blobs.releases.empty()) << "nothing to release";
  // The allocations are not cleared between the rounds, so this covers all of them.
  EXPECT_TRUE(g_shell_fakes.allocs.empty());
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

TEST_F(NumberTable, NoMemoryForTheTableEndsTheGame) {
  const AssertionFailure kNoMemory{0x4FEDA8, 0x4FED98, 0x4FEDC1, 0x4FEDAC, 1208, 0x4FEDE5};
  arm_assertion(kNoMemory);
  // The text needs at least one entry, since a text without any asks for no memory and would never
  // reach the assertion.
  add_number_table("1\n2\n");
  g_shell_fakes.alloc_fails = true;
  expect_game_end([] { game_call<GameFn::object_table_load>(); });
  expect_assertion(kNoMemory);
}

}  // namespace
