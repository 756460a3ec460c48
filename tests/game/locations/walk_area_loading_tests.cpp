// Loading a view's walk areas: the palette, the area resource checked whole
// before use and relocated, and the view's flag record, made once.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/location_record.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/resource_mutations.h"
#include "tests/game/support/walk_area_test.h"

namespace {

// Texts of the game's data: the lines and the message of a view that is not
// in the table, and the debug lines of a missing resource and of a failed
// flag record.
constexpr std::uint32_t kNoSuchViewFirstLine = 0x4F4798;
constexpr std::uint32_t kNoSuchViewFormat = 0x4F47BD;
constexpr std::uint32_t kNoSuchViewText = 0x4F47B3;
constexpr std::uint32_t kWhereFormat = 0x4F47D8;
constexpr std::uint32_t kSourceFile = 0x4F47C1;
constexpr std::uint32_t kNoSuchViewFatalMessage = 0x4F47FC;
constexpr std::uint32_t kNoAreasMessage = 0x4F482B;
constexpr std::uint32_t kNoFlagRecordMessage = 0x4F4823;

// Two areas that share the edge x = 300 and link to each other. The last 0 makes area 2 disabled
// by default, so the two enabled bytes differ and a mix-up between them shows.
std::vector<AreaPlan> two_areas() {
  return {{1, rectangle(100, 100, 300, 200), {{2, 1}}},
          {2, rectangle(300, 100, 500, 200), {{1, 3}}, 0}};
}

// Reads a location's loaded area table and its list of flag records straight from guest memory, so
// the tests see what loading stored and not what a lookup makes of it.
class WalkAreaLoading : public WalkAreaTest {
 protected:
  static std::vector<std::uint32_t> flag_records() {
    return list_data(rd32(kTestLocation + kLocationAreaFlags));
  }
  static std::uint32_t loaded_table() { return rd32(kTestLocation + kLocationAreas); }
};

TEST_F(WalkAreaLoading, LoadsThePaletteAndTheAreasAndRelocatesTheEntries) {
  load_areas(two_areas());
  const std::vector<NeighbourCall> palette = calls_of(GameFn::apply_palette_resource);
  ASSERT_EQ(palette.size(), 1u);
  EXPECT_EQ(peek_text(palette[0].arguments[0]), kPaletteResourceName);
  EXPECT_EQ(palette[0].arguments[1], 3u);
  ASSERT_EQ(g_resource_blobs.loads.size(), 1u);
  EXPECT_EQ(g_resource_blobs.loads[0].name, kAreaResourceName);
  // The table is the loaded block itself and not a copy, which is why the block must stay
  // allocated as long as the view's areas are in use.
  EXPECT_EQ(loaded_table(), g_resource_blobs.loads[0].block);
  // In the resource an entry holds its record's offset from the start; loading adds the block's
  // address. The id in the entry's first word must come through unchanged.
  EXPECT_EQ(area_record(1), loaded_table() + area_record_offset(two_areas(), 1));
  EXPECT_EQ(rd32(area_entry(1)), 2u);
}

TEST_F(WalkAreaLoading, AViewsFlagRecordTakesTheAreasDefaults) {
  load_areas(two_areas());
  const std::vector<std::uint32_t> records = flag_records();
  ASSERT_EQ(records.size(), 1u);
  // Little-endian words for the location, the view and the number of areas, 2, followed by the
  // enabled bytes, which start with 1 for area 1.
  EXPECT_EQ(peek_bytes(records[0], 18),
            (Bytes{7, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(g_shell_fakes.allocs.front(), (AllocCall{18, 0x4F481D, 0x4F4806, 943}));
}

TEST_F(WalkAreaLoading, LoadingTheViewAgainKeepsTheBytesThatScriptsChanged) {
  load_areas(two_areas());
  // Both defaults are turned round, from 1 and 0 to 0 and 1. A record made afresh on the second
  // load would bring back 1 and 0 and be noticed.
  game_call<GameFn::area_enable>(2);
  game_call<GameFn::area_disable>(1);
  const std::uint32_t first_table = loaded_table();
  load_view(kWalkLocation, kWalkView);
  // The second load must release the first table exactly once; the flag record, in contrast,
  // outlives it.
  EXPECT_EQ(g_resource_blobs.releases, (std::vector<std::uint32_t>{first_table}));
  ASSERT_EQ(flag_records().size(), 1u);
  EXPECT_EQ(rd8(enabled_address(0)), 0);
  EXPECT_EQ(rd8(enabled_address(1)), 1);
}

TEST_F(WalkAreaLoading, EachNewViewGetsItsRecordAtTheFrontOfTheList) {
  load_areas(two_areas());
  add_view(4, "OTHER.PAL", "OTHER.WLK");
  g_resource_blobs.blobs["OTHER.WLK"] = area_resource({{6, rectangle(0, 0, 10, 10)}});
  load_view(kWalkLocation, 4);
  // The same view under another location gets its own record, so location and view together form
  // the key. Three loads of different pairs give three records, the newest first.
  load_view(kWalkLocation + 1, 4);
  const std::vector<std::uint32_t> records = flag_records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(rd32(records[0]), static_cast<std::uint32_t>(kWalkLocation + 1));
  EXPECT_EQ(rd32(records[1] + 4), 4u);
  EXPECT_EQ(rd32(records[2] + 4), static_cast<std::uint32_t>(kWalkView));
}

TEST_F(WalkAreaLoading, AViewNotInTheTableEndsTheGame) {
  expect_game_end([] { load_view(kWalkLocation, 99); });
  EXPECT_EQ(g_service_fakes.prints, (std::vector<std::vector<std::uint32_t>>{
                                        {kNoSuchViewFirstLine}, {kNoSuchViewFormat}, {kWhereFormat}}));
  EXPECT_EQ(g_service_fakes.fatals,
            (std::vector<FatalCall>{{0, kNoSuchViewFatalMessage, 0xFFFFFFFF}}));
}

TEST_F(WalkAreaLoading, TheNoSuchViewLinesCarryTheirTexts) {
  // Recorded lines carry as many arguments as their format asks for. With the format texts in
  // place the arguments appear; in the test above the same lines are recorded as bare addresses.
  poke_text(kNoSuchViewFormat, "%s\n");
  poke_text(kWhereFormat, "%s %d\n");
  expect_game_end([] { load_view(kWalkLocation, 99); });
  EXPECT_EQ(g_service_fakes.prints,
            (std::vector<std::vector<std::uint32_t>>{{kNoSuchViewFirstLine},
                                                     {kNoSuchViewFormat, kNoSuchViewText},
                                                     {kWhereFormat, kSourceFile, 916}}));
}

TEST_F(WalkAreaLoading, WithoutItsAreaResourceAViewHasNoAreas) {
  // A first load with areas makes sure there is an old table, so the 0 found later shows that it
  // was dropped and not merely never set.
  load_areas(two_areas());
  g_resource_blobs.blobs.clear();
  g_service_fakes.prints.clear();
  load_view(kWalkLocation, kWalkView);
  EXPECT_EQ(loaded_table(), 0u);
  EXPECT_EQ(g_service_fakes.prints, (std::vector<std::vector<std::uint32_t>>{{kNoAreasMessage}}));
  poke_words(0x300000, {0, 0});
  // Without a table a lookup still succeeds: area -1 at scale 256. The zeros written beforehand
  // show that both words were filled in.
  EXPECT_EQ(game_call<GameFn::locate_walk_area>(0, 150, 150, 0x300000, 0x300004), 1u);
  EXPECT_EQ(rd32(0x300000), 0xFFFFFFFFu);
  EXPECT_EQ(rd32(0x300004), 256u);
}

TEST_F(WalkAreaLoading, WithoutMemoryForTheFlagRecordTheAreasHaveNoFlags) {
  g_shell_fakes.alloc_fails = true;
  load_areas(two_areas());
  EXPECT_NE(loaded_table(), 0u);
  EXPECT_TRUE(flag_records().empty());
  EXPECT_EQ(g_service_fakes.prints, (std::vector<std::vector<std::uint32_t>>{{kNoFlagRecordMessage}}));
  // Area 1 holds (150, 150) and its table is loaded, but without a flag record it has no enabled
  // byte and mode 0 does not find it.
  EXPECT_EQ(game_call<GameFn::area_find_at>(150, 150, 0), 0u);
}

// Each damaged resource: how it is damaged, as bytes of a good one changed.
struct DamageCase {
  std::string name;
  Bytes resource;
  friend void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }
};

// Writes the lowest `width` bytes of `value`, lowest first: 0x10000 with width 4 becomes 00 00 01
// 00. at() throws on a position outside the bytes, so a wrong offset in a case fails at once.
void set_word(Bytes& bytes, std::size_t at, std::uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

Bytes damaged(std::size_t at, std::uint32_t value, int width) {
  Bytes bytes = area_resource(two_areas());
  set_word(bytes, at, value, width);
  return bytes;
}

Bytes cut(std::size_t size) {
  Bytes bytes = area_resource(two_areas());
  bytes.resize(size);
  return bytes;
}

// Offset of area 2's record from the start of the resource; the cases below reach its counts from
// here.
const std::uint32_t kSecondRecord = area_record_offset(two_areas(), 1);

// Offsets follow the layout: a 2-byte count, then 8-byte entries of id and record offset, so the
// second entry's offset is at 2 + 8 + 4 = 14. In a record the vertex count is at +3 and the
// vertices start at +4; four of 6 bytes each take 24, which puts the link count at +28. The offset
// 0xFFFFFFFE passes a check that adds in 32 bits and lets the sum wrap. The last case moves one
// record two bytes forward into its neighbour.
std::vector<DamageCase> damage_cases() {
  return {
      {"NoCount", cut(1)},
      {"NegativeCount", damaged(0, 0xFFFF, 2)},
      {"EntriesPastTheEnd", damaged(0, 200, 2)},
      {"RecordPastTheEnd", damaged(2 + 8 + 4, 0x10000, 4)},
      {"RecordOffsetThatWrapsAround", damaged(2 + 8 + 4, 0xFFFFFFFE, 4)},
      {"RecordInsideTheEntries", damaged(2 + 4, 4, 4)},
      {"VerticesPastTheEnd", damaged(kSecondRecord + 3, 40, 1)},
      {"LinksPastTheEnd", damaged(kSecondRecord + 4 + 24, 5, 1)},
      {"LinkCountCut", cut(kSecondRecord + 4 + 24)},
      {"OverlappingRecords", damaged(2 + 8 + 4, kSecondRecord - 2, 4)},
  };
}

class DamagedAreaResource : public WalkAreaLoading,
                            public ::testing::WithParamInterface<DamageCase> {};

// The game must end with the malformed-resource message, and it must do so before any byte behind
// the resource is read: finding the damage after such a read fails as well.
TEST_P(DamagedAreaResource, EndsTheGameNamingTheResource) {
  expect_game_end([this] { load_area_bytes(GetParam().resource); });
  expect_malformed(kAreaResourceName, "load_location_areas");
  EXPECT_FALSE(read_past_a_resource());
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedAreaResource, ::testing::ValuesIn(damage_cases()),
                         [](const auto& test) { return test.param.name; });

TEST_F(WalkAreaLoading, AreasWithoutOutlineAndWithoutLinksAndSharedRecordsAreWellFormed) {
  std::vector<AreaPlan> areas = two_areas();
  areas[0].outline = false;
  areas.push_back({3, rectangle(0, 0, 10, 10)});
  Bytes bytes = area_resource(areas);
  // Area 3's entry names area 2's record as well.
  set_word(bytes, 2 + 16 + 4, area_record_offset(areas, 1), 4);
  load_area_bytes(bytes);
  EXPECT_EQ(area_record(2), area_record(1));
  // Area 3's corner was here, but its entry now leads to area 2's outline, far from (0, 0), and
  // area 1 has no outline.
  EXPECT_EQ(game_call<GameFn::area_find_at>(0, 0, 0), 0u);
}

// Damaged copies of a rich resource either load or end the game naming it;
// what loads answers lookups and searches without a read behind it.
TEST_F(WalkAreaLoading, DamagedResourcesNeverLeadToAReadBehindThem) {
  const std::vector<AreaPlan> areas = {
      {1, rectangle(10, 10, 200, 100), {{2, 1}, {3, 2}}},
      {2, rectangle(200, 10, 400, 100), {{1, 3}, {3, 2}, {9, 0}}},
      {3, {{10, 100, 120}, {400, 100, 200}, {300, 300, 280}, {100, 300, 260}}, {{1, 0}, {2, 0}}},
      {4, rectangle(500, 400, 600, 450), {}, 0}};
  const Bytes original = area_resource(areas);
  const std::uint32_t walker = make_walker(3, 50, 50, 1);
  place_obstacle(40, 250, 60, 20);
  ResourceMutator mutator(70, {0x0000, 0xFFFF, 0x0001, 0x0080, 0x7F7F, 0x0203});
  ParseEnds ends;
  for (int mutant = 0; mutant < 600; ++mutant) {
    // Adds the mutant's number to each failure inside the loop, since nothing else tells which of
    // the 600 went wrong.
    SCOPED_TRACE(mutant);
    const Bytes bytes = mutator.mutant(original);
    count_end(
        [&] {
          // Everything that reads the table runs inside the counted body: lookups in the three
          // modes, a search between areas and one to (900, -300), outside all the undamaged areas.
          // A mutant that loads but misleads one of these is thus caught too.
          load_area_bytes(bytes);
          for (const std::int32_t mode : {0, 1, 2})
            game_call<GameFn::locate_walk_area>(mode, 150, 60, 0x300000, 0x300004);
          search(walker, 50, 50, 350, 250);
          search(walker, 50, 50, 900, -300);
        },
        {}, "Malformed resource " + std::string(kAreaResourceName), ends);
  }
  EXPECT_FALSE(read_past_a_resource());
  // Both outcomes must occur. If all mutants were refused, the lookups would never run on damaged
  // data; if all loaded, the checks would not have been put to use.
  EXPECT_GT(ends.parsed, 0);
  EXPECT_GT(ends.malformed, 0);
}

}  // namespace
