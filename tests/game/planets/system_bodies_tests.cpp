// A solar system's bodies built with the generator, the globe and the
// services around them faked: which neighbours are called with what, the
// random order, the orbits and the list.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <numbers>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/random_numbers.h"
#include "game/planets/planet_view.h"
#include "game/planets/solar_system.h"
#include "game/shell/node_pool.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/planets/planet_test.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

constexpr std::uint32_t kSystem = 0x2F0000;
constexpr std::uint32_t kPlanetArray = 0x300000;
constexpr std::uint32_t kMoonArrays = 0x310000;
constexpr std::uint32_t kSunItems = 0x320000;
// Two 16-bit words for the size and 100 * 100 pixels. Seven such items take 70028 bytes and end
// before kSunColours.
constexpr std::uint32_t kSunItemBytes = 10004;
constexpr std::uint32_t kSunColours = 0x340000;
constexpr std::uint32_t kBundleName = 0x4F6003;
constexpr std::uint32_t kSunTypeMessage = 0x4F600E;
constexpr std::uint32_t kColoursName = 0x4F601E;
// Seven 32-bit sizes take 28 bytes, so this table ends exactly where kBodySizes begins and an
// index of 7 would read the first body size.
constexpr std::uint32_t kSunSizes = 0x55A18C;
constexpr std::uint32_t kBodySizes = 0x55A1A8;
// Both tables hold 16 bytes per quadrant: a double to multiply the angle by, then a double to
// divide it by.
constexpr std::uint32_t kPlanetPairs = 0x4F6069;
constexpr std::uint32_t kMoonPairs = 0x4F60E7;

// The distance is units + 60 * sixties + 3600 * hours, and 300 times that is the orbit's radius
// for a planet.
struct MoonPlan {
  std::uint32_t identity;
  std::int8_t type;
  std::int32_t units, sixties, hours;
};

struct PlanetPlan {
  MoonPlan orbit;
  std::vector<MoonPlan> moons;
};

// The first pixel serves as a name tag: the fakes fill each picture with one value, so it tells
// which body an entry is.
struct BodyAt {
  std::int32_t x, y, z, size;
  std::uint8_t first_pixel;
  friend bool operator==(const BodyAt&, const BodyAt&) = default;
};

// GoogleTest calls this for failure messages. The pixel is widened to int because a byte would
// print as a character.
void PrintTo(const BodyAt& body, std::ostream* out) {
  *out << "(" << body.x << ", " << body.y << ", " << body.z << ", size " << body.size << ", pixel "
       << int{body.first_pixel} << ")";
}

// Where an orbit of radius r puts a body at a drawn angle, with the pairs
// the fixture pokes: the angle becomes a turn of A pi / (d (q + 1)) in
// quadrant q, and the quadrant's signs apply.
std::pair<std::int32_t, std::int32_t> orbit_place(std::int32_t angle, std::int32_t radius,
                                                  long double divisor) {
  // An angle on a boundary belongs to the higher quadrant: 90 is in quadrant 1.
  const int quadrant = angle < 90 ? 0 : angle < 180 ? 1 : angle < 270 ? 2 : 3;
  // With the divisors used here the turn stays below a quarter circle, so sine and cosine are
  // positive and the signs below come from the quadrant alone. Angle 45 with divisor 720 gives pi
  // / 16.
  const auto turn =
      static_cast<double>(angle * std::numbers::pi_v<long double> / (divisor * (quadrant + 1)));
  const long double sign_x = quadrant == 0 || quadrant == 3 ? 1 : -1;
  const long double sign_y = quadrant < 2 ? 1 : -1;
  // The turn, the cosine and the sine are narrowed to double before the product is cut toward
  // zero, since a difference in the last bit could change the whole number.
  return {static_cast<std::int32_t>(std::trunc(
              sign_x * radius * static_cast<double>(std::cos(static_cast<long double>(turn))))),
          static_cast<std::int32_t>(std::trunc(
              sign_y * radius * static_cast<double>(std::sin(static_cast<long double>(turn)))))};
}

class SystemBodies : public PlanetTest {
 protected:
  void SetUp() override {
    PlanetTest::SetUp();
    poke_text(kBundleName, "SUNS");
    poke_text(kSunTypeMessage, "bad sun type");
    poke_text(kColoursName, "SUNCOLS");
    // Every kind gets its own size and its own pixel value, so a wrong index shows in both: kind 3
    // has size 4000 and pixel 0xA3.
    for (std::uint32_t kind = 0; kind < 7; ++kind) {
      wr32(kSunSizes + 4 * kind, 1000 * (kind + 1));
      const std::uint32_t item = kSunItems + kind * kSunItemBytes;
      wr16(item, 100);
      wr16(item + 2, 100);
      poke_bytes(item + 4, std::vector<std::uint8_t>(kSunItemBytes - 4,
                                                     static_cast<std::uint8_t>(0xA0 + kind)));
    }
    for (std::uint32_t type = 0; type < 16; ++type) wr32(kBodySizes + 4 * type, 100 + type);
    // The divisor grows with the quadrant and is twice as large for moons, so reading the wrong
    // pair or the wrong table puts a body somewhere else.
    for (std::uint32_t q = 0; q < 4; ++q) {
      guest_write<double>(kPlanetPairs + 16 * q, std::numbers::pi);
      guest_write<double>(kPlanetPairs + 16 * q + 8, 720.0 * (q + 1));
      guest_write<double>(kMoonPairs + 16 * q, std::numbers::pi);
      guest_write<double>(kMoonPairs + 16 * q + 8, 1440.0 * (q + 1));
    }
    fake_neighbours();
    set_system(3, 5, 7, 35);
  }

  void fake_neighbours() {
    // Queued draws are used first. Once they run out the real generator answers, so a test lists
    // only the draws it cares about, and srand calls take effect from then on.
    recorder_.fake(GameFn::rand, 0, [this](const RecordedCall&) {
      if (draws_.empty()) return static_cast<std::uint32_t>(crt_rand());
      const std::uint32_t drawn = draws_.front();
      draws_.pop_front();
      return drawn;
    });
    recorder_.fake(GameFn::load_bundle, 2,
                   [](const RecordedCall& call) { return call.arguments[0]; });
    // The address depends on the item number alone, so the picture that comes back shows which
    // number was asked for.
    recorder_.fake(GameFn::get_bundle_item, 2, [](const RecordedCall& call) {
      return kSunItems + call.arguments[1] * kSunItemBytes;
    });
    recorder_.fake(GameFn::free_bundle, 1);
    recorder_.fake(GameFn::load_resource, 2, [](const RecordedCall&) { return kSunColours; });
    recorder_.fake(GameFn::release_resource, 1);
    recorder_.fake(GameFn::remap_picture_to_palette, 4);
    recorder_.fake(GameFn::draw_picture, 3);
    recorder_.fake(GameFn::mark_rect_dirty, 4);
    recorder_.fake(GameFn::rt_hook_hr_flush, 0);
    // Stands in for the generator by seeding and by pointing the system at the records that plan()
    // has already written. With no plan the planet count is 0.
    recorder_.fake(GameFn::system_generate_bodies, 2, [this](const RecordedCall& call) {
      const SolarSystemRecord system(call.arguments[0]);
      game_call<GameFn::srand>(system.seed().get());
      system.planet_count().set(static_cast<std::int32_t>(planets_.size()));
      system.planets().set(kPlanetArray);
      return 0u;
    });
    recorder_.fake(GameFn::system_free_bodies, 1);
    // The generator reseeds from the identity; the globe shows the low word.
    recorder_.fake(GameFn::generate_planet_surface, 2, [](const RecordedCall&) {
      const PlanetView world(kWorldPlanetView);
      // Checked inside the fake because one world record serves all the bodies and is written
      // again for the next.
      EXPECT_EQ(rd16(kWorldPlanetView), 0x0101);
      game_call<GameFn::srand>(static_cast<std::uint32_t>(world.seed_low().get()));
      return 0u;
    });
    recorder_.fake(GameFn::planet_render_globe, 2, [](const RecordedCall&) {
      const PlanetView world(kWorldPlanetView);
      // Fills the 14400 pixels after the picture's 4-byte header with the low byte of the
      // identity: a body with identity 0x531 gets pixels of 0x31.
      poke_bytes(
          world.picture().get() + kPlanetGlobePictureOffset + 4,
          std::vector<std::uint8_t>(14400, static_cast<std::uint8_t>(world.seed_low().get())));
      return 0u;
    });
  }

  // The name and the designated planet get junk values so that a build which fails to clear them
  // is noticed.
  static void set_system(std::int32_t x, std::int32_t y, std::int32_t z, std::int16_t sun_type) {
    const SolarSystemRecord system(kSystem);
    system.x().set(x);
    system.y().set(y);
    system.z().set(z);
    system.class_code().set(sun_type);
    system.seed().set(77);
    system.name().set(0xDEAD);
    system.designated_planet().set(0xBEEF);
  }

  // Planet and moon records share this leading layout but keep their type at different offsets,
  // which is why the caller passes the offset.
  static void write_orbit(std::uint32_t address, const MoonPlan& plan, std::uint32_t type_offset) {
    const GeneratedBody orbit(address);
    orbit.seed().set(plan.identity);
    orbit.distance().seconds().set(plan.units);
    orbit.distance().minutes().set(plan.sixties);
    orbit.distance().hours().set(plan.hours);
    wr8(address + type_offset, static_cast<std::uint8_t>(plan.type));
  }

  // Call this before build(). The records stay in guest memory, so one plan serves several builds
  // in a row.
  void plan(const std::vector<PlanetPlan>& planets) {
    planets_ = planets;
    for (std::uint32_t i = 0; i < planets.size(); ++i) {
      const PlanetRecord planet(kPlanetArray + PlanetRecord::kBytes * i);
      write_orbit(planet.address(), planets[i].orbit, PlanetRecord::kKindOffset);
      // Each planet's moons get 0x1000 bytes of their own, which keeps the arrays of different
      // planets apart.
      const std::uint32_t moons = kMoonArrays + 0x1000 * i;
      planet.moon_count().set(static_cast<std::int32_t>(planets[i].moons.size()));
      planet.moons().set(moons);
      for (std::uint32_t j = 0; j < planets[i].moons.size(); ++j)
        write_orbit(moons + MoonRecord::kBytes * j, planets[i].moons[j], MoonRecord::kKindOffset);
    }
  }

  // The first draw goes to the sun's size; then each body takes one for its angle and one for its
  // size. Earlier calls are forgotten, so the recorder holds this build alone.
  std::uint32_t build(std::deque<std::uint32_t> draws) {
    draws_ = std::move(draws);
    recorder_.clear();
    return game_call<GameFn::build_system_bodies>(kSystem);
  }

  // Follows the list from its head, so the result is in list order, which is the reverse of the
  // order of building. The pixel is read past the picture's 4-byte header.
  static std::vector<BodyAt> bodies(std::uint32_t list) {
    std::vector<BodyAt> found;
    for (std::uint32_t node = list; node != 0; node = rd32(node + kListNodeNext)) {
      const SystemBody body(rd32(node + kListNodeData));
      found.push_back({body.x().get(), body.y().get(), body.z().get(), body.size().get(),
                       rd8(body.picture().get() + 4)});
    }
    return found;
  }

  std::deque<std::uint32_t> draws_;
  std::vector<PlanetPlan> planets_;
};

TEST_F(SystemBodies, ASunOnlySystemIsTheSunsPictureRemappedAndShown) {
  const std::uint32_t list = build({100});
  // Type 35 selects kind 3 with size 4000, and the sun's factor is 840 plus the draw, in
  // thousandths: 4000 * 940 / 1000 = 3760.
  ASSERT_EQ(bodies(list), (std::vector<BodyAt>{{0, 0, 0, 4000 * 940 / 1000, 0xA3}}));
  const SystemBody sun(rd32(list + kListNodeData));
  const std::uint32_t picture = sun.picture().get();
  EXPECT_EQ(peek_bytes(picture, kSunItemBytes),
            peek_bytes(kSunItems + 3 * kSunItemBytes, kSunItemBytes));
  // The bundle's address is chosen during the build, so it is taken from the recorded call and
  // then expected in all the later ones.
  const std::uint32_t bundle = recorder_.calls_of(GameFn::load_bundle).at(0).arguments[0];
  // The order matters as much as the calls: the picture is shown once as loaded and again after
  // remapping, the bundle is freed before the first drawing, and the generated bodies are freed at
  // the end.
  const std::vector<RecordedCall> expected = {
      {GameFn::rand, {}},
      {GameFn::load_bundle, {bundle, kBundleName}},
      {GameFn::get_bundle_item, {bundle, 3}},
      {GameFn::free_bundle, {bundle}},
      {GameFn::draw_picture, {0, 0, picture}},
      {GameFn::mark_rect_dirty, {0, 0, 120, 120}},
      {GameFn::rt_hook_hr_flush, {}},
      {GameFn::load_resource, {kColoursName, 0}},
      {GameFn::remap_picture_to_palette, {picture, kSunColours, 128, 128}},
      {GameFn::release_resource, {kSunColours}},
      {GameFn::draw_picture, {0, 0, picture}},
      {GameFn::mark_rect_dirty, {0, 0, 120, 120}},
      {GameFn::rt_hook_hr_flush, {}},
      {GameFn::system_generate_bodies, {kSystem, 3 + 8 * 5 + 64 * 7}},
      {GameFn::system_free_bodies, {kSystem}},
  };
  EXPECT_EQ(recorder_.calls(), expected);
  EXPECT_EQ(g_shell_fakes.releases, std::vector<std::uint32_t>{bundle});
  EXPECT_EQ(SolarSystemRecord(kSystem).name().get(), 0u);
  EXPECT_EQ(SolarSystemRecord(kSystem).designated_planet().get(), 0u);
  // The world's planet picture was there for the planets and is gone again.
  EXPECT_EQ(g_shell_fakes.allocs.back().size, kPlanetPictureBlockBytes);
  EXPECT_EQ(PlanetView(kWorldPlanetView).picture().get(), 0u);
}

// The type is divided by 10 and cut toward zero, so -9 to 9 all give kind 0. With a draw of 0 the
// factor is 840: type 69 gives 7000 * 840 / 1000 = 5880.
TEST_F(SystemBodies, TheSunTypesTensDigitSelectsPictureAndSizeWithinItsRange) {
  struct Case {
    std::int16_t type;
    std::uint32_t kind;
  };
  const Case cases[] = {{-9, 0}, {-5, 0}, {0, 0}, {9, 0}, {10, 1}, {69, 6}};
  for (const Case& c : cases) {
    set_system(0, 0, 0, c.type);
    const std::vector<BodyAt> made = bodies(build({0}));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].size, static_cast<std::int32_t>(1000 * (c.kind + 1) * 840 / 1000)) << c.type;
    EXPECT_EQ(made[0].first_pixel, 0xA0 + c.kind) << c.type;
  }
  // 70 / 10 = 7 and -10 / 10 = -1 are the first kinds outside 0 to 6 on either side; the other two
  // are the ends of the 16-bit range.
  for (const std::int16_t type : {70, -10, 32767, -32768}) {
    set_system(0, 0, 0, type);
    g_service_fakes.fatals.clear();
    expect_game_end([this] { build({0}); });
    ASSERT_EQ(g_service_fakes.fatals.size(), 1u) << type;
    EXPECT_EQ(g_service_fakes.fatals[0], (FatalCall{1, kSunTypeMessage, 0xFFFFFFFF})) << type;
    // The range is checked before any picture is asked for, so a bad kind does not become an item
    // number.
    EXPECT_TRUE(recorder_.calls_of(GameFn::get_bundle_item).empty()) << type;
  }
}

// A new body goes to the front of the list. Building runs sun, planet 0x10, its moons 0x21 and
// 0x22, planet 0x30 and moon 0x31, and the list reads backwards.
TEST_F(SystemBodies, EachPlanetsMoonsComeBeforeItTheLastPlanetFirstAndTheSunLast) {
  plan({{{0x110, 1, 10, 0, 0}, {{0x221, 2, 11, 0, 0}, {0x322, 3, 12, 0, 0}}},
        {{0x430, 4, 20, 0, 0}, {{0x531, 5, 21, 0, 0}}}});
  const std::vector<BodyAt> made = bodies(build({}));
  std::vector<std::uint8_t> order;
  for (const BodyAt& body : made) order.push_back(body.first_pixel);
  EXPECT_EQ(order, (std::vector<std::uint8_t>{0x31, 0x30, 0x22, 0x21, 0x10, 0xA3}));
  for (const RecordedCall& call : recorder_.calls_of(GameFn::generate_planet_surface))
    EXPECT_EQ(call.arguments, (std::vector<std::uint32_t>{kWorldPlanetView, 1}));
  for (const RecordedCall& call : recorder_.calls_of(GameFn::planet_render_globe))
    EXPECT_EQ(call.arguments, (std::vector<std::uint32_t>{kWorldPlanetView, 13}));
  // Per body: the angle, the size factor, then the generation and the globe.
  std::vector<GameFn> sequence;
  for (const RecordedCall& call : recorder_.calls_among(
           {GameFn::rand, GameFn::generate_planet_surface, GameFn::planet_render_globe}))
    sequence.push_back(call.function);
  // This one draw is the sun's, which has neither an angle nor a generated surface.
  std::vector<GameFn> expected = {GameFn::rand};
  for (int body = 0; body < 5; ++body)
    expected.insert(expected.end(), {GameFn::rand, GameFn::rand, GameFn::generate_planet_surface,
                                     GameFn::planet_render_globe});
  EXPECT_EQ(sequence, expected);
  const PlanetView world(kWorldPlanetView);
  // The world record still describes the last body built, the moon with identity 0x531.
  EXPECT_EQ(world.seed_high().get(), 5);
  EXPECT_EQ(world.seed_mid().get(), 5);
  EXPECT_EQ(world.seed_low().get(), 0x31);
}

// The angle is the draw modulo 360, plus 1 if it is a multiple of 90: 450 gives 90 and then 91,
// while 32767 gives 7. The step keeps a body off the axes, so neither coordinate's sign is in
// doubt.
TEST_F(SystemBodies, AnAngleOnAnAxisMovesOnByOneAndEachQuadrantHasItsSigns) {
  plan({{{0x101, 2, 10, 0, 0}, {}}});
  struct Case {
    std::uint32_t drawn;
    std::int32_t angle;
    int sign_x, sign_y;
  };
  const Case cases[] = {{0, 1, 1, 1},      {90, 91, -1, 1},   {180, 181, -1, -1}, {270, 271, 1, -1},
                        {45, 45, 1, 1},    {135, 135, -1, 1}, {225, 225, -1, -1}, {315, 315, 1, -1},
                        {359, 359, 1, -1}, {450, 91, -1, 1},  {32767, 7, 1, 1}};
  for (const Case& c : cases) {
    const std::vector<BodyAt> made = bodies(build({0, c.drawn, 250}));
    ASSERT_EQ(made.size(), 2u);
    // A distance of 10 units gives the radius 300 * 10 = 3000. The size draw of 250 makes the
    // factor 750 + 250 = 1000 thousandths, so type 2 keeps its full size of 102.
    const auto [x, y] = orbit_place(c.angle, 3000, 720.0L);
    EXPECT_EQ(made[0], (BodyAt{x, y, 0, 102, 1})) << c.drawn;
    EXPECT_EQ(x > 0 ? 1 : -1, c.sign_x) << c.drawn;
    EXPECT_EQ(y > 0 ? 1 : -1, c.sign_y) << c.drawn;
  }
}

// A moon's orbit radius comes from its distance less its planet's. The planet is at 5 + 60 = 65
// and the moon at 7 + 60 + 3600 = 3667, which leaves 3602. The resulting offset is added to the
// planet's position.
TEST_F(SystemBodies, AMoonIsPlacedFromItsPlanetOnItsOwnOrbitWithItsOwnSize) {
  plan({{{0x102, 2, 5, 1, 0}, {{0x203, 3, 7, 1, 1}}}});
  const std::vector<BodyAt> made = bodies(build({0, 45, 250, 10, 0}));
  ASSERT_EQ(made.size(), 3u);
  const auto [planet_x, planet_y] = orbit_place(45, 300 * 65, 720.0L);
  const auto [moon_x, moon_y] = orbit_place(10, 300 * (2 + 3600), 1440.0L);
  EXPECT_EQ(made[1], (BodyAt{planet_x, planet_y, 0, 102, 2}));
  // The moon's size draw of 0 gives the smallest factor, 750 thousandths: 103 * 750 / 1000 = 77
  // after truncation.
  EXPECT_EQ(made[0], (BodyAt{planet_x + moon_x, planet_y + moon_y, 0, 103 * 750 / 1000, 3}));
}

TEST_F(SystemBodies, ABlockThatCannotBeAllocatedEndsTheGame) {
  // A planet is needed so that the build also asks for a globe picture of 14404 bytes, 4 of header
  // and 14400 pixels.
  plan({{{0x101, 2, 10, 0, 0}, {}}});
  for (const std::uint32_t size : {20u, 10004u, 16u, 14404u}) {
    // Refuses requests of exactly this size, so the build gets as far as the first block of that
    // size. The setting is replaced on each round, so one size fails at a time.
    g_shell_fakes.alloc_fails_for = [size](std::uint32_t asked) { return asked == size; };
    g_service_fakes.fatals.clear();
    expect_game_end([this] { build({}); });
    ASSERT_EQ(g_service_fakes.fatals.size(), 1u) << size;
    EXPECT_EQ(g_service_fakes.fatals[0].code, 1u) << size;
  }
}

}  // namespace
