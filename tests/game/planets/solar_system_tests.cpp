// Finding a solar system by its coordinates in the sector blocks of the
// solar-system resource, whose stream is faked over a member made here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/planets/solar_system.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/planets/planet_test.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"
#include "tests/support/bytes.h"

namespace {

constexpr std::uint32_t kMemberName = 0x4F5F58;
constexpr std::uint32_t kSectorCount = 512;
constexpr std::uint32_t kOffsetTableBytes = 4 * (kSectorCount + 1);
constexpr std::uint32_t kBodyList = 0xB0D1E5;
constexpr std::int32_t kOpenSlot = 3;

struct SystemAt {
  std::int32_t x, y, z;
};

// A sector's block: the header with the count, then one record per system
// (coordinates only; the rest is zero).
Bytes sector_block(const std::vector<SystemAt>& systems) {
  Bytes block(kSectorHeaderBytes, 0);
  for (std::size_t i = 0; i < 4; ++i)
    block[kSectorCountOffset + i] = static_cast<std::uint8_t>(systems.size() >> (8 * i));
  for (const SystemAt& system : systems) {
    Bytes record(SolarSystemRecord::kBytes, 0);
    for (std::size_t i = 0; i < 4; ++i) {
      record[12 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(system.x) >> (8 * i));
      record[16 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(system.y) >> (8 * i));
      record[20 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(system.z) >> (8 * i));
    }
    append(block, record);
  }
  return block;
}

// The offset table of 513 entries, then every sector's block: those given,
// and a header without systems for the others.
Bytes solar_member(const std::map<std::uint32_t, Bytes>& blocks) {
  Bytes table, data;
  for (std::uint32_t sector = 0; sector < kSectorCount; ++sector) {
    put_le(table, kOffsetTableBytes + static_cast<std::uint32_t>(data.size()), 4);
    const auto given = blocks.find(sector);
    append(data, given != blocks.end() ? given->second : sector_block({}));
  }
  put_le(table, kOffsetTableBytes + static_cast<std::uint32_t>(data.size()), 4);
  append(table, data);
  return table;
}

void set_entry(Bytes& member, std::uint32_t index, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i)
    member[4 * index + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t entry(const Bytes& member, std::uint32_t index) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= std::uint32_t{member[4 * index + i]} << (8 * i);
  return value;
}

class SolarSystemLookup : public PlanetTest {
 protected:
  void SetUp() override {
    PlanetTest::SetUp();
    poke_text(kMemberName, "SOLAR.DAT");
    recorder_.fake(GameFn::resource_open, 2, [this](const RecordedCall& call) {
      if (open_fails_) return 0xFFFFFFFFu;
      wr32(call.arguments[1], static_cast<std::uint32_t>(member_.size()));
      return static_cast<std::uint32_t>(kOpenSlot);
    });
    recorder_.fake(GameFn::resource_seek, 3, [this](const RecordedCall& call) {
      position_ = call.arguments[1];
      return 0u;
    });
    recorder_.fake(GameFn::resource_read, 3, [this](const RecordedCall& call) {
      const std::size_t available = position_ < member_.size() ? member_.size() - position_ : 0;
      const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(call.arguments[2], available));
      poke_bytes(call.arguments[1], Bytes(member_.begin() + position_,
                                          member_.begin() + position_ + n));
      position_ += n;
      return n;
    });
    recorder_.fake(GameFn::resource_close, 1);
    recorder_.fake(GameFn::build_system_bodies, 1, [](const RecordedCall&) { return kBodyList; });
  }

  std::uint32_t load(std::int32_t x, std::int32_t y, std::int32_t z) {
    recorder_.clear();
    g_shell_fakes.allocs.clear();
    g_shell_fakes.frees.clear();
    return game_call<GameFn::load_solar_system>(x, y, z);
  }

  std::vector<std::uint32_t> seeks() const {
    std::vector<std::uint32_t> offsets;
    for (const RecordedCall& call : recorder_.calls_of(GameFn::resource_seek))
      offsets.push_back(call.arguments[1]);
    return offsets;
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
    EXPECT_EQ(g_shell_fakes.allocs.size(), g_shell_fakes.frees.size()) << message;
    EXPECT_TRUE(recorder_.calls_of(GameFn::build_system_bodies).empty());
  }

  Bytes member_;
  std::size_t position_ = 0;
  bool open_fails_ = false;
};

TEST_F(SolarSystemLookup, TheCoordinatesSelectTheirSectorsBlock) {
  member_ = solar_member({});
  struct Case {
    SystemAt at;
    std::uint32_t sector;
  };
  const Case cases[] = {{{19, 19, 19}, 0}, {{0, 0, 0}, 0},    {{20, 0, 0}, 1},
                        {{0, 20, 0}, 8},   {{0, 0, 20}, 64},  {{159, 159, 159}, 511},
                        {{45, 70, 130}, 6 * 64 + 3 * 8 + 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(load(c.at.x, c.at.y, c.at.z), 0u);
    EXPECT_EQ(seeks(), (std::vector<std::uint32_t>{4 * c.sector, entry(member_, c.sector)}))
        << c.sector;
    ASSERT_EQ(g_shell_fakes.allocs.size(), 1u);
    EXPECT_EQ(g_shell_fakes.allocs[0].size, kSectorHeaderBytes);
    EXPECT_EQ(g_shell_fakes.frees.size(), 1u);
    EXPECT_EQ(recorder_.calls_of(GameFn::resource_close).size(), 1u);
  }
}

TEST_F(SolarSystemLookup, OnlyASystemAtAllThreeCoordinatesIsBuilt) {
  member_ = solar_member(
      {{0, sector_block({{5, 6, 8}, {5, 7, 7}, {6, 6, 7}, {5, 6, 7}, {5, 6, 7}})}});
  EXPECT_EQ(load(5, 6, 7), kBodyList);
  const std::vector<RecordedCall> builds = recorder_.calls_of(GameFn::build_system_bodies);
  ASSERT_EQ(builds.size(), 1u);
  const SolarSystemRecord matched(builds[0].arguments[0]);
  EXPECT_EQ(matched.address(), g_shell_fakes.frees.at(0).block + kSectorHeaderBytes +
                                   3 * SolarSystemRecord::kBytes);
  EXPECT_EQ(load(5, 6, 9), 0u) << "no system there";
  EXPECT_TRUE(recorder_.calls_of(GameFn::build_system_bodies).empty());
  EXPECT_EQ(g_shell_fakes.frees.size(), 1u);
}

TEST_F(SolarSystemLookup, CoordinatesOutsideTheWorldEndTheGameWithTheirMessage) {
  member_ = solar_member({});
  poke_text(0x4F5F28, "x out of range");
  poke_text(0x4F5F38, "y out of range");
  poke_text(0x4F5F48, "z out of range");
  struct Case {
    SystemAt at;
    const char* message;
  };
  const Case cases[] = {{{-1, 0, 0}, "x out of range"},   {{160, 0, 0}, "x out of range"},
                        {{0, -1, 0}, "y out of range"},   {{0, 160, 0}, "y out of range"},
                        {{0, 0, -1}, "z out of range"},   {{0, 0, 160}, "z out of range"},
                        {{-5, 999, 999}, "x out of range"}, {{0, 200, -3}, "y out of range"}};
  for (const Case& c : cases) {
    expect_fatal_load(c.at.x, c.at.y, c.at.z, c.message);
    EXPECT_EQ(g_service_fakes.fatals[0].extra, 0xFFFFFFFFu);
    EXPECT_TRUE(recorder_.calls_of(GameFn::resource_open).empty());
  }
}

TEST_F(SolarSystemLookup, ABlockThatDoesNotFitTheMemberEndsTheGameNamingIt) {
  const Bytes good = solar_member({{9, sector_block({{1, 1, 1}, {2, 2, 2}})}});
  struct Case {
    const char* what;
    std::uint32_t sector;
    std::function<void(Bytes&)> spoil;
  };
  const Case cases[] = {
      {"end before start", 9, [](Bytes& m) { set_entry(m, 10, entry(m, 9) - 1); }},
      {"end past the member", 511,
       [](Bytes& m) { set_entry(m, 512, static_cast<std::uint32_t>(m.size()) + 1); }},
      {"a count that does not fit", 9, [](Bytes& m) { m[entry(m, 9) + kSectorCountOffset] = 3; }},
      {"a huge count", 9, [](Bytes& m) { m[entry(m, 9) + kSectorCountOffset + 3] = 0x40; }},
      {"a block shorter than its header", 9,
       [](Bytes& m) { set_entry(m, 10, entry(m, 9) + kSectorHeaderBytes - 1); }},
      {"an offset table cut short", 300, [](Bytes& m) { m.resize(1200); }},
  };
  for (const Case& c : cases) {
    member_ = good;
    c.spoil(member_);
    const std::int32_t x = static_cast<std::int32_t>(c.sector % 8) * 20;
    const std::int32_t y = static_cast<std::int32_t>(c.sector / 8 % 8) * 20;
    const std::int32_t z = static_cast<std::int32_t>(c.sector / 64) * 20;
    SCOPED_TRACE(c.what);
    expect_fatal_load(x, y, z, "Malformed resource SOLAR.DAT");
    EXPECT_EQ(recorder_.calls_of(GameFn::resource_close).size(), 1u);
    for (const AllocCall& call : g_shell_fakes.allocs) EXPECT_LE(call.size, member_.size());
  }
  // A negative count is no system at all.
  member_ = good;
  member_[entry(member_, 9) + kSectorCountOffset + 3] = 0x80;
  EXPECT_EQ(load(20, 20, 0), 0u);
}

TEST_F(SolarSystemLookup, AMemberThatCannotBeOpenedOrReadEndsTheGameNamingIt) {
  member_ = solar_member({});
  open_fails_ = true;
  expect_fatal_load(0, 0, 0, "Cannot load resource SOLAR.DAT");
  open_fails_ = false;
  // The block's own read comes up short although the member is long enough.
  int offsets_read = 0;
  recorder_.fake(GameFn::resource_read, 3, [&offsets_read](const RecordedCall& call) {
    if (call.arguments[2] != 4) return 0u;
    wr32(call.arguments[1], ++offsets_read == 1 ? 2052u : 2088u);
    return 4u;
  });
  expect_fatal_load(0, 0, 0, "Cannot load resource SOLAR.DAT");
}

}  // namespace
