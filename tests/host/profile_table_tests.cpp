/*
 * Tests a hash table that counts 32-bit offsets, with linear probing from a home slot and a limit
 * of 64 probes. To make collisions at a chosen slot, offsets_with_home runs the multiplicative
 * hash backwards; the tests then check slots, counts and the text listing.
 */
#include "runtime/host/profile_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Has to equal the factor behind home_slot, or the offsets built here would not share a home.
constexpr std::uint32_t kHashFactor = 0x9E3779B1u;

// The inverse of an odd factor modulo 2^32, by Newton's iteration.
constexpr std::uint32_t inverse(std::uint32_t odd) {
  // An odd number is its own inverse modulo 8, so 3 bits are right at the start. Each step doubles
  // them: 6, 12, 24, 48, past the 32 needed after four steps.
  std::uint32_t x = odd;
  for (int i = 0; i < 5; ++i) x *= 2 - odd * x;
  return x;
}
static_assert(inverse(kHashFactor) * kHashFactor == 1);

// The first `count` offsets, in order of their 16-byte blocks, whose home
// slot is `home`.
std::vector<std::uint32_t> offsets_with_home(std::uint32_t home, std::size_t count) {
  std::vector<std::uint32_t> offsets;
  for (std::uint32_t low = 0; low < 4096 && offsets.size() < count; ++low) {
    // The home slot is the product's top 20 bits, so each value of the low 12 gives another
    // candidate block.
    const std::uint32_t block = ((home << 12) | low) * inverse(kHashFactor);
    if (block >= (1u << 28)) continue;  // not the block of a 32-bit offset
    for (std::uint32_t byte = 0; byte < 16 && offsets.size() < count; ++byte)
      offsets.push_back(block << 4 | byte);
  }
  return offsets;
}

TEST(ProfileTable, TheSameOffsetCountsInOneSlot) {
  ProfileTable table;
  const std::uint32_t home = ProfileTable::home_slot(0x12345);
  EXPECT_TRUE(table.record(0x12345));
  EXPECT_TRUE(table.record(0x12345));
  EXPECT_EQ(table.offset_in(home), 0x12345u);
  EXPECT_EQ(table.count_in(home), 2u);
  EXPECT_EQ(table.count_in((home + 1) % ProfileTable::kSlots), 0u);
  EXPECT_EQ(table.text(), "12345 2\n");
}

TEST(ProfileTable, CollidingOffsetsTakeTheFollowingSlotsAndThe65thIsDropped) {
  // The second home lies 10 slots before the end, so the probe for i = 10 wraps to slot 0.
  for (const std::uint32_t home : {0x01234u, ProfileTable::kSlots - 10}) {
    SCOPED_TRACE(home);
    ProfileTable table;
    const std::vector<std::uint32_t> offsets = offsets_with_home(home, 65);
    ASSERT_EQ(offsets.size(), 65u);
    for (std::size_t i = 0; i < 64; ++i) EXPECT_TRUE(table.record(offsets[i]));
    EXPECT_FALSE(table.record(offsets[64]));
    EXPECT_TRUE(table.record(offsets[63]));  // an offset already in keeps counting
    for (std::uint32_t i = 0; i < 64; ++i) {
      const std::uint32_t slot = (home + i) % ProfileTable::kSlots;
      EXPECT_EQ(table.offset_in(slot), offsets[i]) << "probe " << i;
      EXPECT_EQ(table.count_in(slot), i == 63 ? 2u : 1u) << "probe " << i;
    }
    // The refused offset must not have spilled into the slot after the 64th probe.
    EXPECT_EQ(table.count_in((home + 64) % ProfileTable::kSlots), 0u);
  }
}

TEST(ProfileTable, TheTextListsUsedSlotsInSlotOrder) {
  ProfileTable table;
  struct Sample {
    std::uint32_t offset;
    std::uint32_t count;
  };
  // Slot 900 is recorded before slot 7, so the order of recording would give another text. Offset
  // 0 must be listed as well: a zero offset does not mark a slot as empty.
  const Sample samples[] = {
      {offsets_with_home(900, 1)[0], 1},
      {offsets_with_home(7, 2)[1], 3},
      {0, 1},           // the load address itself
      {0xFFFFFFF0, 2},  // far outside the image, as a system library is
  };
  std::map<std::uint32_t, std::string> lines_by_slot;
  for (const Sample& sample : samples) {
    for (std::uint32_t i = 0; i < sample.count; ++i) table.record(sample.offset);
    char line[32];
    std::snprintf(line, sizeof line, "%x %u\n", sample.offset, sample.count);
    lines_by_slot[ProfileTable::home_slot(sample.offset)] = line;
  }
  // Two samples with one home would overwrite each other's line and spoil the expected text.
  ASSERT_EQ(lines_by_slot.size(), std::size(samples));
  std::string expected;
  for (const auto& [slot, line] : lines_by_slot) expected += line;
  EXPECT_EQ(table.text(), expected);
  EXPECT_EQ(ProfileTable().text(), "");
}

}  // namespace
