/*
 * Checks the guest qsort with a comparison that the guest code reaches by address.
 * ScopedGameFunction puts deeper_first in place of the game's comparison for the length of a test,
 * and qsort receives the matching guest address. The host function reads both records from guest
 * memory and counts its calls in g_comparisons, which the tests reset before sorting.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/crt/crt_text_test.h"

namespace {

using Qsort = CrtTextTest;

constexpr std::uint32_t kCompareMarksByDepth = 0x44AEFD;
// The depth is the first word and the tag the last, at offset 16, so a swap that moved less than
// the whole record would separate them.
constexpr std::uint32_t kRecordSize = 20;

std::uint32_t g_comparisons = 0;

// Larger depths (the first word) first, as the game's mark comparison does.
std::int32_t deeper_first(std::uint32_t a, std::uint32_t b) {
  ++g_comparisons;
  const std::int32_t x = rds32(a);
  const std::int32_t y = rds32(b);
  // Comparing instead of subtracting avoids overflow for depths far apart. The read is signed, so
  // -3 sorts after 0.
  return x > y ? -1 : x < y ? 1 : 0;
}

// Records of (depth, tag); the tag shows where each record went.
std::vector<std::pair<std::int32_t, std::uint32_t>> records_at(std::uint32_t base,
                                                               std::uint32_t count) {
  std::vector<std::pair<std::int32_t, std::uint32_t>> records;
  for (std::uint32_t i = 0; i < count; ++i)
    records.emplace_back(rds32(base + i * kRecordSize), rd32(base + i * kRecordSize + 16));
  return records;
}

}  // namespace

TEST_F(Qsort, SortsRecordsWithTheGuestComparisonCalledThroughTheMap) {
  ScopedGameFunction compare(GameFn::compare_marks_by_depth, &game_function<&deeper_first>);
  const std::vector<std::int32_t> depths = {5, -3, 40, 5, 0, 40, 7};
  // Seven records are sorted; the eighth is a guard behind them.
  const std::uint32_t base = guest_buffer(kRecordSize * 8);
  for (std::uint32_t i = 0; i < depths.size(); ++i) {
    wr32(base + i * kRecordSize, static_cast<std::uint32_t>(depths[i]));
    wr32(base + i * kRecordSize + 16, i);
  }
  wr32(base + 7 * kRecordSize, 0xFEEDu);  // the record after the array stays
  // The sort calls back into a comparison many times, so an unbalanced push or pop would show in
  // esp afterwards.
  const std::uint32_t esp = g_cpu.esp;
  g_comparisons = 0;
  game_call<GameFn::qsort>(base, 7u, kRecordSize, kCompareMarksByDepth);
  // Equal depths are pinned too: tags 2 and 5 share depth 40, and tags 0 and 3 share depth 5.
  EXPECT_EQ(records_at(base, 7),
            (std::vector<std::pair<std::int32_t, std::uint32_t>>{
                {40, 2}, {40, 5}, {7, 6}, {5, 0}, {5, 3}, {0, 4}, {-3, 1}}));
  EXPECT_GT(g_comparisons, 0u);
  EXPECT_EQ(rd32(base + 7 * kRecordSize), 0xFEEDu);
  EXPECT_EQ(g_cpu.esp, esp);
}

TEST_F(Qsort, EmptyAndSingleArraysCallNoComparison) {
  ScopedGameFunction compare(GameFn::compare_marks_by_depth, &game_function<&deeper_first>);
  const std::uint32_t base = guest_buffer(kRecordSize);
  g_comparisons = 0;
  game_call<GameFn::qsort>(base, 0u, kRecordSize, kCompareMarksByDepth);
  game_call<GameFn::qsort>(base, 1u, kRecordSize, kCompareMarksByDepth);
  EXPECT_EQ(g_comparisons, 0u);
}
