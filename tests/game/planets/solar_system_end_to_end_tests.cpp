// A solar system from files of the installation folder, read through the
// resource layer, with the real surface generator, globe and list library;
// only the screen and the background service are faked, and the body
// generation where a test says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/random_numbers.h"
#include "game/planets/planet_view.h"
#include "game/planets/solar_system.h"
#include "game/planets/surface_state.h"
#include "game/records/world_records.h"
#include "game/shell/node_pool.h"
#include "game/shell/palette.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/planets/planet_test.h"
#include "tests/game/planets/solar_system_member.h"
#include "tests/game/resources/resource_test.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"
#include "tests/game/support/world_entry_builder.h"

namespace {

constexpr std::uint32_t kWorldPlanetArray = 0x300000;
constexpr std::uint32_t kWorldMoonArray = 0x301000;
constexpr std::int16_t kSunTypeOfTheFiles = 42;
constexpr std::uint32_t kSunBundleItemBytes = 10004;

struct BodyMade {
  std::int32_t x, y, z, size;
  Bytes picture;
  friend bool operator==(const BodyMade&, const BodyMade&) = default;
};

// Seven sun pictures of 100 x 100, picture n in colours n to n + 9.
Bytes sun_bundle() {
  Bytes bundle;
  put_le(bundle, 7, 2);
  for (std::uint32_t n = 0; n < 7; ++n) put_le(bundle, 2 + 4 * 7 + n * kSunBundleItemBytes, 4);
  for (std::uint32_t n = 0; n < 7; ++n) {
    put_le(bundle, 100, 2);
    put_le(bundle, 100, 2);
    for (std::uint32_t i = 0; i < 10000; ++i)
      bundle.push_back(static_cast<std::uint8_t>(n + i % 10));
  }
  return bundle;
}

// 128 colours of 6-bit levels, a ramp of reds.
Bytes sun_colours() {
  Bytes colours;
  for (std::uint32_t i = 0; i < 128; ++i)
    append(colours, Bytes{static_cast<std::uint8_t>(i / 2), 8, 4});
  return colours;
}

void write_body(std::uint32_t address, std::uint32_t identity, std::int8_t type,
                std::uint32_t type_offset, std::int32_t units, std::int32_t sixties) {
  const GeneratedBody orbit(address);
  orbit.seed().set(identity);
  orbit.distance().seconds().set(units);
  orbit.distance().minutes().set(sixties);
  orbit.distance().hours().set(0);
  wr8(address + type_offset, static_cast<std::uint8_t>(type));
}

// The world list's body generation: seeds the generator from the record and
// gives two planets, the first with one moon.
std::uint32_t two_planets_one_moon(const RecordedCall& call) {
  const SolarSystemRecord system(call.arguments[0]);
  game_call<GameFn::srand>(system.seed().get());
  write_body(kWorldPlanetArray, 0x005, 1, PlanetRecord::kKindOffset, 30, 2);
  write_body(kWorldPlanetArray + PlanetRecord::kBytes, 0x007, 2, PlanetRecord::kKindOffset, 10, 5);
  write_body(kWorldMoonArray, 0x009, 3, MoonRecord::kKindOffset, 50, 2);
  const PlanetRecord first(kWorldPlanetArray);
  first.moon_count().set(1);
  first.moons().set(kWorldMoonArray);
  PlanetRecord(kWorldPlanetArray + PlanetRecord::kBytes).moon_count().set(0);
  system.planet_count().set(2);
  system.planets().set(kWorldPlanetArray);
  return 0;
}

void no_background_work() {}

class SolarSystemFromFiles : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    use_loose_file_paths();
    install_shell_fakes(fakes_);
    reset_shell_heap_fakes(true);
    fakes_.install(GameFn::service_sound_and_ui, &game_function<&no_background_work>);
    neighbours_.fake(GameFn::draw_picture, 3);
    neighbours_.fake(GameFn::mark_rect_dirty, 4);
    neighbours_.fake(GameFn::rt_hook_hr_flush, 0);
    poke_text(0x4F5F58, "SOLAR.DAT");
    poke_text(0x4F6003, "SUNS.BND");
    poke_text(0x4F601E, "SUNS.PAL");
    add_loose_file("hd/GAME/SOLAR.DAT", "SOLAR.DAT", 0x40,
                   solar_system_member({{3 * 64 + 2 * 8 + 1,
                                         {{31, 50, 70, 12, 1},
                                          {30, 50, 71, kSunTypeOfTheFiles, 99},
                                          {30, 50, 70, kSunTypeOfTheFiles, 1234}}}}));
    add_loose_file("hd/GAME/SUNS.BND", "SUNS.BND", 0x40, sun_bundle());
    add_loose_file("hd/GAME/SUNS.PAL", "SUNS.PAL", 0x40, sun_colours());
    poke_world_tables();
  }

  // The sizes, the orbits' angle pairs (degrees to radians), the planet
  // classes of every body, the height map's constants, the game palette (a
  // grey ramp) and the globe's disc.
  static void poke_world_tables() {
    for (std::uint32_t kind = 0; kind < 7; ++kind) wr32(0x55A18C + 4 * kind, 500 + 100 * kind);
    for (std::uint32_t type = 0; type < 16; ++type) wr32(0x55A1A8 + 4 * type, 40 + 10 * type);
    for (const std::uint32_t pairs : {0x4F6069u, 0x4F60E7u}) {
      for (std::uint32_t q = 0; q < 4; ++q) {
        guest_write<double>(pairs + 16 * q, std::numbers::pi);
        guest_write<double>(pairs + 16 * q + 8, 180.0);
      }
    }
    for (std::int32_t seed = 0; seed < 0x10000; seed += 0x100) {
      const PlanetClass planet_class = PlanetClass::of_seed(seed);
      planet_class.palette_code().set(8001);
      planet_class.letter().set('n');
      planet_class.scale().set(1.0);
    }
    kHeightScaleBase.set(2.0);
    kHeightAmplitudeBase.set(4.0f);
    kHeightLevels.set(256);
    for (std::uint32_t j = 0; j < 256; ++j)
      for (std::uint32_t c = 0; c < 3; ++c)
        wr8(kGamePalette + 3 * j + c, static_cast<std::uint8_t>(j / 4));
    poke_globe_disc_constants();
  }

  static std::vector<BodyMade> bodies_of(std::uint32_t list) {
    std::vector<BodyMade> made;
    for (std::uint32_t node = list; node != 0; node = rd32(node + kListNodeNext)) {
      const SystemBody body(rd32(node + kListNodeData));
      const std::uint32_t picture = body.picture().get();
      made.push_back({body.x().get(), body.y().get(), body.z().get(), body.size().get(),
                      peek_bytes(picture, 4 + std::size_t{rd16(picture)} * rd16(picture + 2))});
    }
    return made;
  }

  GameFunctionFakes fakes_;
  GameCallRecorder neighbours_;
};

TEST_F(SolarSystemFromFiles, TheSystemsBodiesAreTheSameOnEveryLoadAndAllGoAgain) {
  neighbours_.fake(GameFn::system_generate_bodies, 2, &two_planets_one_moon);
  neighbours_.fake(GameFn::system_free_bodies, 1);
  crt_srand(5);
  const std::uint32_t first_list = game_call<GameFn::load_solar_system>(30, 50, 70);
  const std::vector<BodyMade> first = bodies_of(first_list);
  ASSERT_EQ(first.size(), 4u);
  EXPECT_EQ(neighbours_.calls_of(GameFn::system_generate_bodies).size(), 1u);
  // The second planet, the first planet's moon, the first planet, the sun.
  const std::int32_t sizes_per_mille[] = {60, 70, 50, 900};
  for (std::size_t i = 0; i < first.size(); ++i) {
    const BodyMade& body = first[i];
    const std::uint16_t side = i + 1 == first.size() ? 100 : 120;
    EXPECT_EQ(body.picture[0] | body.picture[1] << 8, side) << i;
    EXPECT_EQ(body.picture.size(), 4u + side * side) << i;
    EXPECT_GT(
        std::ranges::count_if(body.picture, [&](std::uint8_t b) { return b != body.picture[4]; }),
        1000)
        << i;
    EXPECT_EQ(body.z, 0);
    EXPECT_GE(body.size, sizes_per_mille[i] * 3 / 4) << i;
    EXPECT_LE(body.size, sizes_per_mille[i] * 5 / 4 + 1) << i;
  }
  EXPECT_EQ(first[3].x, 0);
  EXPECT_EQ(first[3].y, 0);
  // The planets' distances from the sun, the moon's from its planet.
  const auto distance = [](std::int64_t dx, std::int64_t dy) {
    return std::sqrt(static_cast<double>(dx * dx + dy * dy));
  };
  EXPECT_NEAR(distance(first[0].x, first[0].y), 300.0 * 310, 2.0);
  EXPECT_NEAR(distance(first[2].x, first[2].y), 300.0 * 150, 2.0);
  EXPECT_NEAR(distance(first[1].x - first[2].x, first[1].y - first[2].y), 300.0 * 20, 2.0);
  game_call<GameFn::free_system_bodies>(first_list);
  // The globe's row tables and the list nodes' pool stay; everything else
  // of the load went again.
  const std::vector<std::uint32_t> settled = live_heap_addresses();

  crt_srand(5);
  const std::uint32_t second_list = game_call<GameFn::load_solar_system>(30, 50, 70);
  EXPECT_EQ(bodies_of(second_list), first);
  EXPECT_EQ(live_heap_blocks().size(), settled.size() + 8);
  game_call<GameFn::free_system_bodies>(second_list);
  EXPECT_EQ(live_heap_addresses(), settled);
  EXPECT_TRUE(overrun_heap_blocks().empty());
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

// The world's system as the entry tables give it, its bodies made by the
// body generator: every planet on the circle of its light time, every moon on
// its own around its planet, the sun in the middle.
TEST_F(SolarSystemFromFiles, DrawsAWorldSystemWithTheBodiesOfItsSeed) {
  constexpr std::int32_t kCell = 1 + 8 * 2 + 64 * 3;
  for (std::uint32_t n = 0; n <= 11; ++n)
    wr16(0x56053A + 2 * n, static_cast<std::uint16_t>(3 + 4 * n));
  wr32(kPlaceFlagsPointer, 0x380000);
  poke_text(0x4F65A0, "WORLD.DAT");
  WorldEntryPlan world;
  world.cells[kCell].systems.push_back(
      {.key = {1, 2, 3}, .name = "Tor", .class_code = kSunTypeOfTheFiles, .spacing_base = 600});
  // A seed whose system has two or three planets and a moon.
  const SystemEntry probe(0x390000);
  for (std::uint32_t seed = 1; world.cells[kCell].systems[0].seed == 0; ++seed) {
    probe.seed().set(seed);
    probe.class_code().set(kSunTypeOfTheFiles);
    probe.spacing_base().set(600);
    game_call<GameFn::system_generate_bodies>(probe.address(), 0);
    std::int32_t moons = 0;
    for (std::int32_t i = 0; i < probe.planet_count().get(); ++i)
      moons += nth_record<PlanetRecord>(probe.planets().get(), i).moon_count().get();
    if (probe.planet_count().get() >= 2 && probe.planet_count().get() <= 3 && moons > 0)
      world.cells[kCell].systems[0].seed = seed;
    game_call<GameFn::system_free_bodies>(probe.address());
  }
  add_loose_file("hd/GAME/WORLD.DAT", "WORLD.DAT", 0x40, world.resource());
  game_call<GameFn::world_tables_load>(kWorldTablesPointer);
  const SystemEntry system = linked_system(rd32(kWorldTablesPointer), kCell, 0);

  // Where the bodies must lie, in the list's order: each planet from the
  // last, after its moons from the last; the sun at the end.
  struct Orbit {
    std::int32_t radius;
    std::size_t centre;  // the list index of a moon's planet; the sun's for a planet
  };
  game_call<GameFn::system_generate_bodies>(system.address(), 0);
  std::vector<Orbit> orbits;
  for (std::int32_t i = system.planet_count().get() - 1; i >= 0; --i) {
    const PlanetRecord planet = nth_record<PlanetRecord>(system.planets().get(), i);
    const std::int32_t from_sun = planet.distance().total_seconds();
    const std::size_t planet_at =
        orbits.size() + static_cast<std::size_t>(planet.moon_count().get());
    for (std::int32_t k = planet.moon_count().get() - 1; k >= 0; --k)
      orbits.push_back(
          {nth_record<MoonRecord>(planet.moons().get(), k).distance().total_seconds() - from_sun,
           planet_at});
    orbits.push_back({from_sun, SIZE_MAX});
  }
  game_call<GameFn::system_free_bodies>(system.address());

  const std::uint32_t list = game_call<GameFn::build_system_bodies>(system.address());
  const std::vector<BodyMade> bodies = bodies_of(list);
  ASSERT_GE(orbits.size(), 3u);
  ASSERT_EQ(bodies.size(), orbits.size() + 1);
  EXPECT_EQ(bodies.back().x, 0);
  EXPECT_EQ(bodies.back().y, 0);
  for (std::size_t i = 0; i < orbits.size(); ++i) {
    const BodyMade centre = orbits[i].centre == SIZE_MAX ? bodies.back() : bodies[orbits[i].centre];
    const double dx = bodies[i].x - centre.x;
    const double dy = bodies[i].y - centre.y;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 300.0 * orbits[i].radius, 2.0) << i;
  }
  EXPECT_EQ(system.planets().get(), 0u);
  game_call<GameFn::free_system_bodies>(list);
  EXPECT_TRUE(overrun_heap_blocks().empty());
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

}  // namespace
