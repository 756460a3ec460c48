// Finding a solar system by its coordinates in the sector blocks of the
// solar-system resource, read from a member in host memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/planets/solar_system.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/planets/planet_test.h"
#include "tests/game/planets/solar_system_member.h"
#include "tests/game/support/memory_resources.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

// Guest address at which SetUp writes the member's name for the loader to read.
constexpr std::uint32_t kSolarMemberName = 0x4F5F58;
// A marker answered by the faked body builder; a load that returns it has passed the builder's
// result through.
constexpr std::uint32_t kFoundBodyList = 0xB0D1E5;

class SolarSystemLookup : public PlanetTest {
 protected:
  void SetUp() override {
    PlanetTest::SetUp();
    poke_text(kSolarMemberName, "SOLAR.DAT");
    // The fake resources are a global shared by the tests, so members, logs and failure settings
    // left by an earlier test are dropped here.
    g_memory_resources = {};
    fakes_.install(memory_resource_bindings());
    recorder_.fake(GameFn::build_system_bodies, 1,
                   [](const RecordedCall&) { return kFoundBodyList; });
  }

  static void use_member(Bytes member) {
    g_memory_resources.members["SOLAR.DAT"] = std::move(member);
  }

  std::uint32_t load(std::int32_t x, std::int32_t y, std::int32_t z) {
    // The logs are emptied before the call, so the counts checked afterwards belong to this one
    // load. The fatals and the opens are not cleared here; tests that need them fresh do it
    // themselves.
    recorder_.clear();
    g_memory_resources.closes.clear();
    g_shell_fakes.allocs.clear();
    g_shell_fakes.frees.clear();
    return game_call<GameFn::load_solar_system>(x, y, z);
  }

  // The record that the body builder was given, by its coordinates.
  std::vector<std::int32_t> built_system() const {
    const std::vector<RecordedCall> builds = recorder_.calls_of(GameFn::build_system_bodies);
    // No build, or more than one, gives an empty list, which cannot equal the four numbers a test
    // expects.
    if (builds.size() != 1) return {};
    const SolarSystemRecord system(builds[0].arguments[0]);
    return {system.x().get(), system.y().get(), system.z().get(), system.class_code().get()};
  }

  // Ends the game as the load of (x, y, z) must, with exit code 1 and the
  // message; nothing allocated for the member stays so.
  void expect_fatal_load(std::int32_t x, std::int32_t y, std::int32_t z,
                         const std::string& message) {
    g_service_fakes.fatals.clear();
    expect_game_end([&] { load(x, y, z); });
    ASSERT_EQ(g_service_fakes.fatals.size(), 1u) << message;
    EXPECT_EQ(g_service_fakes.fatals[0].code, 1u);
    EXPECT_EQ(peek_text(g_service_fakes.fatals[0].message), message);
    // Equal counts allow both endings: the load failed before it allocated, or it freed its block
    // before ending the game.
    EXPECT_EQ(g_shell_fakes.allocs.size(), g_shell_fakes.frees.size()) << message;
    EXPECT_TRUE(recorder_.calls_of(GameFn::build_system_bodies).empty());
  }
};

TEST_F(SolarSystemLookup, TheCoordinatesSelectTheirSectorsBlock) {
  struct Case {
    SolarSystemEntry at;
    std::uint32_t sector;
  };
  // A sector is a cube of side 20, numbered x / 20 + 8 * (y / 20) + 64 * (z / 20). So (45, 70,
  // 130) gives 2, 3 and 6, which is sector 410, and 159 on each axis gives 7 + 56 + 448 = 511.
  const Case cases[] = {{{19, 19, 19, 1}, 0},
                        {{0, 0, 0, 2}, 0},
                        {{20, 0, 0, 3}, 1},
                        {{0, 20, 0, 4}, 8},
                        {{0, 0, 20, 5}, 64},
                        {{159, 159, 159, 6}, 511},
                        {{45, 70, 130, 7}, 6 * 64 + 3 * 8 + 2}};
  std::map<std::uint32_t, std::vector<SolarSystemEntry>> sectors;
  // Sector 0 receives two systems, (19, 19, 19) and (0, 0, 0), so its block is 36 + 2 * 68 = 172
  // bytes while the other sectors used here have 104.
  for (const Case& c : cases) sectors[c.sector].push_back(c.at);
  use_member(solar_system_member(sectors));
  for (const Case& c : cases) {
    EXPECT_EQ(load(c.at.x, c.at.y, c.at.z), kFoundBodyList) << c.sector;
    EXPECT_EQ(built_system(), (std::vector<std::int32_t>{c.at.x, c.at.y, c.at.z, c.at.sun_type}));
    ASSERT_EQ(g_shell_fakes.allocs.size(), 1u);
    // The one allocation is as long as the sector's block, header included, not as the whole
    // member.
    EXPECT_EQ(g_shell_fakes.allocs[0].size, 36 + 68 * sectors[c.sector].size());
    EXPECT_EQ(g_shell_fakes.frees.size(), 1u);
    EXPECT_EQ(g_memory_resources.closes.size(), 1u);
  }
}

TEST_F(SolarSystemLookup, OnlyASystemAtAllThreeCoordinatesIsBuilt) {
  // The first three records each miss (5, 6, 7) in a single coordinate. The last two both match
  // and differ in sun type, so a result of 4 shows that the search stops at the first match.
  use_member(solar_system_member(
      {{0, {{5, 6, 8, 1}, {5, 7, 7, 2}, {6, 6, 7, 3}, {5, 6, 7, 4}, {5, 6, 7, 5}}}}));
  EXPECT_EQ(load(5, 6, 7), kFoundBodyList);
  EXPECT_EQ(built_system(), (std::vector<std::int32_t>{5, 6, 7, 4})) << "the first match";
  // The first two places lie in sector 0, whose records do not match; x = 25 lies in sector 1,
  // whose block has no records. Both kinds return 0 and still free their block.
  for (const SolarSystemEntry& elsewhere :
       {SolarSystemEntry{5, 6, 9}, SolarSystemEntry{4, 6, 7}, SolarSystemEntry{25, 6, 7}}) {
    EXPECT_EQ(load(elsewhere.x, elsewhere.y, elsewhere.z), 0u);
    EXPECT_TRUE(recorder_.calls_of(GameFn::build_system_bodies).empty());
    EXPECT_EQ(g_shell_fakes.frees.size(), 1u);
  }
}

TEST_F(SolarSystemLookup, CoordinatesOutsideTheWorldEndTheGameWithTheirMessage) {
  use_member(solar_system_member({}));
  poke_text(0x4F5F28, "x out of range");
  poke_text(0x4F5F38, "y out of range");
  poke_text(0x4F5F48, "z out of range");
  struct Case {
    std::int32_t x, y, z;
    const char* message;
  };
  // The last two cases break several limits at once and fix the order of the checks: x is reported
  // before y, and y before z.
  const Case cases[] = {{-1, 0, 0, "x out of range"},     {160, 0, 0, "x out of range"},
                        {0, -1, 0, "y out of range"},     {0, 160, 0, "y out of range"},
                        {0, 0, -1, "z out of range"},     {0, 0, 160, "z out of range"},
                        {-5, 999, 999, "x out of range"}, {0, 200, -3, "y out of range"}};
  for (const Case& c : cases) {
    // load leaves this log alone, so it is cleared here to show that the range check comes before
    // the member is opened.
    g_memory_resources.opens.clear();
    expect_fatal_load(c.x, c.y, c.z, c.message);
    EXPECT_EQ(g_service_fakes.fatals[0].extra, 0xFFFFFFFFu);
    EXPECT_TRUE(g_memory_resources.opens.empty());
  }
}

TEST_F(SolarSystemLookup, ABlockThatDoesNotFitTheMemberEndsTheGameNamingIt) {
  // Block 9 holds two records and is 36 + 136 = 172 bytes long; the cases below spoil it, its
  // bounds or the table around it.
  const Bytes good = solar_system_member({{9, {{1, 21, 0}, {2, 22, 0}}}});
  const std::uint32_t block_9 = solar_offset(good, 9);
  struct Case {
    const char* what;
    std::uint32_t sector;
    std::function<void(Bytes&)> spoil;
  };
  // Entry 10 is the end of block 9, and bytes 4 to 7 of a block are its count, low byte first. A
  // count of 3 needs 240 bytes where 172 are present. The huge count is 0x40000002: times 68 it
  // wraps in 32 bits to 136, the size of the two real records, so a 32-bit product would hide it.
  // Entry 300 starts at byte 1200, so 1202 bytes cut it in half.
  const Case cases[] = {
      {"end before start", 9, [&](Bytes& m) { set_solar_offset(m, 10, block_9 - 1); }},
      {"end past the member", 511,
       [](Bytes& m) { set_solar_offset(m, 512, static_cast<std::uint32_t>(m.size()) + 1); }},
      {"a count that does not fit", 9, [&](Bytes& m) { m[block_9 + 4] = 3; }},
      {"a huge count", 9, [&](Bytes& m) { m[block_9 + 7] = 0x40; }},
      {"a block shorter than its header", 9,
       [&](Bytes& m) { set_solar_offset(m, 10, block_9 + 35); }},
      {"an offset table cut short", 300, [](Bytes& m) { m.resize(1202); }},
      {"an empty member", 56, [](Bytes& m) { m.clear(); }},
  };
  for (const Case& c : cases) {
    Bytes member = good;
    c.spoil(member);
    use_member(member);
    // The sector formula turned round, giving the lowest corner of the sector: 300 becomes (80,
    // 100, 80).
    const auto x = static_cast<std::int32_t>(c.sector % 8) * 20;
    const auto y = static_cast<std::int32_t>(c.sector / 8 % 8) * 20;
    const auto z = static_cast<std::int32_t>(c.sector / 64) * 20;
    SCOPED_TRACE(c.what);
    expect_fatal_load(x, y, z, "Malformed resource SOLAR.DAT");
    EXPECT_EQ(g_memory_resources.closes.size(), 1u);
    // A spoiled length must be refused before it is used as an allocation size.
    for (const AllocCall& call : g_shell_fakes.allocs) EXPECT_LE(call.size, member.size());
  }
  // A negative count is no system at all.
  Bytes member = good;
  // The count becomes 0x80000002, negative as a signed number, so the load finds nothing and
  // returns 0 instead of ending the game.
  member[block_9 + 7] = 0x80;
  use_member(member);
  EXPECT_EQ(load(20, 20, 0), 0u);
}

TEST_F(SolarSystemLookup, AMemberThatCannotBeOpenedOrReadEndsTheGameNamingIt) {
  // No member has been given yet, so the open itself fails.
  expect_fatal_load(0, 0, 0, "Cannot load resource SOLAR.DAT");
  const Bytes member = solar_system_member({{0, {{1, 1, 1}}}});
  use_member(member);
  // The failing position is 4 bytes into sector 0's first record, beyond the offset table and the
  // 36-byte header.
  g_memory_resources.fail_reads_at = solar_offset(member, 0) + 40;
  expect_fatal_load(1, 1, 1, "Cannot load resource SOLAR.DAT");
}

}  // namespace
