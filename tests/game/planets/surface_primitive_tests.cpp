/*
 * Runs the routines that draw on and filter a planet's surface map in guest memory, and checks the
 * bytes they leave behind. The fixture lays the work map between two guard regions. A typical test
 * fills the map with one value, calls a primitive, builds the expected map on the host and
 * compares the two whole, so a stray write inside the map fails as surely as a missing one. Walks
 * get their directions from a faked random source that gives a constant. Filters change which map
 * is the work map, so tests that run several of them set it again between runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/random_numbers.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/planets/planet_test.h"
#include "tests/game/support/binding_checks.h"

namespace {

// The two maps lie 0x100000 bytes apart, far more than one map with its guards, so a write that
// runs past the end of one is not mistaken for output in the other.
constexpr std::uint32_t kPrimitiveMap = 0x00400000;
constexpr std::uint32_t kPrimitiveOtherMap = 0x00500000;
// Bytes on both sides of a map that no primitive may touch.
constexpr std::uint32_t kPrimitiveGuardBytes = 4096;
constexpr std::uint8_t kPrimitiveGuardByte = 0xC7;

using Pixel = std::pair<std::int32_t, std::int32_t>;

// A 256 x 168 view whose work map lies between two guard regions.
class SurfacePrimitives : public PlanetTest {
 protected:
  // One write covers the front guard, the map and the rear guard, so the map itself also starts
  // out as guard bytes. A test that depends on the map's contents has to fill it first.
  void SetUp() override {
    PlanetTest::SetUp();
    set_generated_extent(kPrimitiveMap);
    poke_bytes(kPrimitiveMap - kPrimitiveGuardBytes,
               std::vector<std::uint8_t>(kSurfaceMapBytes + 2 * kPrimitiveGuardBytes,
                                         kPrimitiveGuardByte));
  }

  static void fill_map(std::uint32_t map, std::uint8_t value) {
    poke_bytes(map, std::vector<std::uint8_t>(kSurfaceMapBytes, value));
  }
  static std::vector<std::uint8_t> map_bytes(std::uint32_t map) {
    return peek_bytes(map, kSurfaceMapBytes);
  }
  // Nothing is wrapped or checked here, so callers pass columns from 0 to 255 and rows within the
  // map. Column 44 of row 110 is index 256 * 110 + 44 = 28204.
  static std::uint8_t& at(std::vector<std::uint8_t>& map, std::int32_t x, std::int32_t y) {
    return map[static_cast<std::size_t>(256 * y + x)];
  }
  // Looks at 4096 bytes on each side of the map; a write that lands farther away goes unseen.
  static bool guards_intact() {
    const std::vector<std::uint8_t> guard(kPrimitiveGuardBytes, kPrimitiveGuardByte);
    return peek_bytes(kPrimitiveMap - kPrimitiveGuardBytes, kPrimitiveGuardBytes) == guard &&
           peek_bytes(kPrimitiveMap + kSurfaceMapBytes, kPrimitiveGuardBytes) == guard;
  }

  // rand answers `value` every time.
  void draw_always(std::uint32_t value) {
    // With a constant answer every step of a walk goes the same way, so its path can be worked out
    // by hand.
    recorder_.fake(GameFn::rand, 0, [value](const RecordedCall&) { return value; });
  }
};

TEST_F(SurfacePrimitives, ThePrimitivesFiltersAndPassesAreBound) {
  const GameFn functions[] = {
      GameFn::surface_fill_row,           GameFn::surface_halve,
      GameFn::surface_dent_disc,          GameFn::surface_blend_spot,
      GameFn::surface_darken_walk,        GameFn::surface_smooth_box,
      GameFn::surface_smooth_row4,        GameFn::surface_smear_row8,
      GameFn::surface_pass_cratered,      GameFn::surface_pass_clouded,
      GameFn::surface_pass_banded_noise,  GameFn::surface_pass_banded_spots,
      GameFn::surface_pass_banded_trails,
  };
  // Comparing lists of names instead of a count makes a failure say which functions lack a
  // binding.
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

// The limit is the 256-row map and not the 168 rows of the view, so row 255 can still be filled.
// Rows outside 0 to 255 and negative counts leave the map as it was.
TEST_F(SurfacePrimitives, FillingARowSetsCountBytesFromItsFirstColumnCutToTheMap) {
  struct Case {
    std::int32_t row, count, value;
    std::uint32_t first, bytes;
  };
  const Case cases[] = {
      {3, 256, 0x1234, 3 * 256, 256},  // the low byte of the value
      {167, 10, -1, 167 * 256, 10},
      {255, 32767, 9, 255 * 256, 256},  // cut at the end of the map
      {-1, 256, 9, 0, 0},
      {256, 256, 9, 0, 0},
      {4, -1, 9, 0, 0},
      {0x10004, 256, 9, 4 * 256, 256},  // only the low word of the row counts
  };
  for (const Case& c : cases) {
    fill_map(kPrimitiveMap, 0);
    game_call<GameFn::surface_fill_row>(c.row, c.count, c.value);
    std::vector<std::uint8_t> expected(kSurfaceMapBytes, 0);
    for (std::uint32_t i = 0; i < c.bytes; ++i)
      expected[c.first + i] = static_cast<std::uint8_t>(c.value);
    EXPECT_EQ(map_bytes(kPrimitiveMap), expected) << c.row << " " << c.count;
  }
  EXPECT_TRUE(guards_intact());
}

// A byte is shifted right by one and a result of 0 becomes 1, so 1 stays 1 and 255 gives 127.
TEST_F(SurfacePrimitives, HalvingRaisesZeroToOneOverTheSurfaceThenServesTheBackground) {
  const std::vector<std::uint8_t> heights = {0, 1, 2, 3, 4, 255, 128, 254};
  const std::vector<std::uint8_t> halved = {1, 1, 1, 1, 2, 127, 64, 127};
  fill_map(kPrimitiveMap, 9);
  poke_bytes(kPrimitiveMap, heights);
  // The last surface pixel and the byte after it start out equal, so the pair shows exactly where
  // the loop stops.
  poke_bytes(kPrimitiveMap + kPlanetSurfacePixelCount - 1, {200, 200});
  // The fake draws a random number on purpose: without it the seed would stay the same anyway and
  // the seed check at the end would prove nothing.
  recorder_.fake(GameFn::service_sound_and_ui, 1, [](const RecordedCall&) {
    crt_rand();
    return 0u;
  });
  crt_srand(77);
  const std::uint32_t seed = crt_random_seed();

  game_call<GameFn::surface_halve>(kTestView);

  EXPECT_EQ(peek_bytes(kPrimitiveMap, heights.size()), halved);
  EXPECT_EQ(peek_bytes(kPrimitiveMap + kPlanetSurfacePixelCount - 1, 2),
            (std::vector<std::uint8_t>{100, 200}))
      << "only width x height bytes";
  EXPECT_EQ(rd8(kPrimitiveMap + 1000), 4);
  EXPECT_EQ(recorder_.calls(), (std::vector<RecordedCall>{{GameFn::service_sound_and_ui, {1}}}));
  EXPECT_EQ(crt_random_seed(), seed) << "the service's draws are undone";
}

// The centre lies 100 columns and 100 rows past the given point; columns wrap at 256 and rows at
// 168, so (200, 10) lands on (300 - 256, 110) = (44, 110). The pixels changed are those whose u *
// u + v * v is below the squared radius, which for radius 1 leaves the centre alone. Lowering
// wraps in the byte instead of stopping at 0: 10 - 16 = -6 is stored as 250.
TEST_F(SurfacePrimitives, ADiscLowersThePixelsAboutItsCentreByByteSixteen) {
  struct Case {
    std::int32_t x, y, radius;
    std::vector<Pixel> lowered;
  };
  // Centre (155 + 100, 67 + 100) = (255, 167) is the last column and row of the surface, so the
  // next column and row are both 0. The offsets of -2 drop out because 2 * 2 is not below 4.
  const std::vector<Pixel> wrapped_square = {{254, 166}, {255, 166}, {0, 166},
                                             {254, 167}, {255, 167}, {0, 167},
                                             {254, 0},   {255, 0},   {0, 0}};
  const Case cases[] = {
      {200, 10, 1, {{44, 110}}},
      {0, 0, 1, {{100, 100}}},
      // u and v from -2 to 1: the 3 x 3 square about the centre, wrapped.
      {155, 67, 2, wrapped_square},
      {0x10000 + 155, 67, 2, wrapped_square},  // only the low words count
      {40, 40, 0, {}},
      {40, 40, -3, {}},
  };
  for (const Case& c : cases) {
    fill_map(kPrimitiveMap, 10);
    game_call<GameFn::surface_dent_disc>(kTestView, c.x, c.y, c.radius, 77);
    std::vector<std::uint8_t> expected(kSurfaceMapBytes, 10);
    for (const auto& [x, y] : c.lowered) at(expected, x, y) = 250;
    EXPECT_EQ(map_bytes(kPrimitiveMap), expected) << c.x << " " << c.y << " " << c.radius;
  }
}

// The spot is twice as wide as it is high: d = v * v + u * u / 4 in integer division is 0 for u =
// -1, 0 and 1, which gives three pixels in one row. At d = 0 the move is half the difference: from
// 10 to 21 it is 11 / 2 = 5, giving 15, and from 21 to 10 it is -5, giving 16.
TEST_F(SurfacePrimitives, ASpotOfRadiusOneMovesThreePixelsHalfWayTruncatingTowardZero) {
  struct Case {
    std::uint8_t before;
    std::int32_t colour;
    std::uint8_t after;
  };
  for (const Case c : {Case{10, 21, 15}, Case{21, 10, 16}, Case{100, 100, 100}, Case{0, 127, 63}}) {
    fill_map(kPrimitiveMap, c.before);
    game_call<GameFn::surface_blend_spot>(kTestView, 156, 20, 1, c.colour);
    std::vector<std::uint8_t> expected(kSurfaceMapBytes, c.before);
    // Column 156 + 100 = 256 wraps to 0, so its left neighbour is column 255. The row is 20 + 100
    // = 120.
    for (const std::int32_t x : {255, 0, 1}) at(expected, x, 120) = c.after;
    EXPECT_EQ(map_bytes(kPrimitiveMap), expected) << int{c.before} << " " << c.colour;
  }
}

TEST_F(SurfacePrimitives, ASpotPullsItsCentreHalfWayAndItsRimLess) {
  fill_map(kPrimitiveMap, 0);
  game_call<GameFn::surface_blend_spot>(kTestView, 0, 0, 2, 64);
  std::vector<std::uint8_t> expected(kSurfaceMapBytes, 0);
  // d = v^2 + u^2 / 4 below 4; the pixel moves 64 (4 - d) / 8.
  for (std::int32_t u = -4; u < 4; ++u) {
    for (std::int32_t v = -2; v < 2; ++v) {
      // The division truncates, so u = 3 gives 9 / 4 = 2 and a pixel of 8 * (4 - 2) = 16, while u
      // = -4 gives 4 and is left out.
      const std::int32_t d = v * v + u * u / 4;
      if (d < 4) at(expected, 100 + u, 100 + v) = static_cast<std::uint8_t>(8 * (4 - d));
    }
  }
  // These two values are worked by hand, so an error in the loop above cannot slip into both sides
  // of the comparison.
  EXPECT_EQ(at(expected, 100, 100), 32);
  EXPECT_EQ(at(expected, 96, 100), 0);
  EXPECT_EQ(map_bytes(kPrimitiveMap), expected);
}

// A walk starts at the given point itself, with no offset of 100. Bit 0 of a draw moves right, bit
// 1 left, bit 2 down and bit 3 up. Coordinates are 16-bit words reduced after wrapping: up from
// row 0 gives 65535, and 65535 mod 168 is 15, not 167.
TEST_F(SurfacePrimitives, AWalkDarkensEachPointItStandsOnAndWrapsAsUnsignedWords) {
  struct Case {
    const char* name;
    std::uint32_t x, y;
    std::int32_t steps;
    std::uint32_t drawn;
    std::vector<Pixel> darkened;
  };
  const Case cases[] = {
      {"up from row 0 lands on row 15", 5, 0, 3, 8, {{5, 0}, {5, 15}, {5, 14}}},
      {"left from column 0 lands on column 255", 0, 7, 2, 2, {{0, 7}, {255, 7}}},
      {"bit 0 wins over bit 1, bit 2 over bit 3",
       254,
       166,
       3,
       0xF,
       {{254, 166}, {255, 167}, {0, 0}}},
      {"no bits, no move", 9, 9, 4, 0x7FF0, {{9, 9}, {9, 9}, {9, 9}, {9, 9}}},
      {"only the low words count", 0x10005, 0xFFFF0002, 1, 0, {{5, 2}}},
      {"no steps", 5, 5, 0, 1, {}},
      {"negative steps", 5, 5, -4, 1, {}},
  };
  for (const Case& c : cases) {
    fill_map(kPrimitiveMap, 10);
    draw_always(c.drawn);
    // Forgets the calls of the case before, so that the draw count below belongs to this walk
    // alone.
    recorder_.clear();
    game_call<GameFn::surface_darken_walk>(kTestView, c.x, c.y, 99u, c.steps);
    std::vector<std::uint8_t> expected(kSurfaceMapBytes, 10);
    // Points are taken in order and may repeat: standing four times on (9, 9) takes 10 to 6, then
    // 2, where it stays.
    for (const auto& [x, y] : c.darkened) {
      if (at(expected, x, y) >= 4) at(expected, x, y) -= 4;
    }
    EXPECT_EQ(map_bytes(kPrimitiveMap), expected) << c.name;
    // One draw is made per step, also when its bits cause no move; a negative step count draws
    // nothing.
    EXPECT_EQ(draws(), static_cast<std::size_t>(std::max(c.steps, 0))) << c.name;
  }
}

TEST_F(SurfacePrimitives, AWalkLeavesPixelsBelowFourAlone) {
  fill_map(kPrimitiveMap, 3);
  wr8(surface_map_point(kPrimitiveMap, 6, 1), 4);
  draw_always(1);
  // The walk stands on (5, 1), (6, 1) and (7, 1). Only the middle pixel holds 4, the lowest value
  // that is still darkened, and it drops to 0.
  game_call<GameFn::surface_darken_walk>(kTestView, 5u, 1u, 0u, 3);
  std::vector<std::uint8_t> expected(kSurfaceMapBytes, 3);
  at(expected, 6, 1) = 0;
  EXPECT_EQ(map_bytes(kPrimitiveMap), expected);
}

// A source map whose bytes differ from their neighbours.
std::vector<std::uint8_t> patterned_map() {
  std::vector<std::uint8_t> map(kSurfaceMapBytes);
  // Neighbours in a row differ by 37. As 256 * 37 is 0 in a byte, a row equals the one above it
  // plus 11, so mixing up rows also shows.
  for (std::uint32_t i = 0; i < map.size(); ++i)
    map[i] = static_cast<std::uint8_t>((i * 37u + (i >> 8) * 11u) & 0xFF);
  return map;
}

const GameFn kSurfaceFilters[] = {GameFn::surface_smooth_box, GameFn::surface_smooth_row4,
                                  GameFn::surface_smear_row8};

TEST_F(SurfacePrimitives, AFilterWritesAllRowsButTheLastAndMakesItsDestinationTheWorkMap) {
  for (const GameFn filter : kSurfaceFilters) {
    poke_bytes(kPrimitiveMap, patterned_map());
    fill_map(kPrimitiveOtherMap, 0xAB);
    game_call_address(guest_address_of(filter), kTestView, kPrimitiveOtherMap);
    const std::vector<std::uint8_t> result = map_bytes(kPrimitiveOtherMap);
    const std::vector<std::uint8_t> kept(result.begin() + 167 * 256, result.end());
    EXPECT_EQ(kept, std::vector<std::uint8_t>(kept.size(), 0xAB))
        << game_function_info(filter).name;
    // The rows before the last hold 167 * 256 = 42752 bytes. The bound is lower because a filtered
    // byte may happen to equal the fill value.
    EXPECT_GT(std::count_if(result.begin(), result.begin() + 167 * 256,
                            [](std::uint8_t b) { return b != 0xAB; }),
              40000);
    EXPECT_EQ(kSurfaceWorkMap.get(), kPrimitiveOtherMap);
    EXPECT_EQ(map_bytes(kPrimitiveMap), patterned_map()) << "the source is only read";
    // The filter has just made its destination the work map; the next one must read from the
    // patterned map again.
    kSurfaceWorkMap.set(kPrimitiveMap);
  }
}

// The filters' outputs at chosen pixels of rows 0 and 1, from a map that is 0
// but for a few pixels.
struct FilteredPixel {
  Pixel pixel;
  std::uint8_t value;
};

// The box adds a pixel, its right neighbour and the two below them, then divides by 4. The row
// filter takes twice the pixel plus the next two: column 0 gives (200 + 200 + 40) / 4 = 110. In
// place, column 255 reads the new 110s, so (32 + 110 + 110) / 4 = 63 instead of 83.
TEST_F(SurfacePrimitives, FiltersWrapTheirColumnsAndInPlaceReadTheNewValues) {
  struct Case {
    const char* name;
    GameFn filter;
    bool in_place;
    std::vector<FilteredPixel> expected;
  };
  // Row 0: 100 200 40 0 ... 0 8 16; row 1: 8 at column 0, 20 at column 255.
  const Case cases[] = {
      {"box",
       GameFn::surface_smooth_box,
       false,
       {{{255, 0}, (16 + 20 + 100 + 8) >> 2},
        {{0, 0}, (100 + 8 + 200) >> 2},
        {{254, 0}, (8 + 16 + 20) >> 2}}},
      {"row4 into another map",
       GameFn::surface_smooth_row4,
       false,
       {{{0, 0}, 110}, {{1, 0}, 110}, {{253, 0}, 6}, {{254, 0}, 33}, {{255, 0}, 83}}},
      // Columns 254 and 255 read the new values of columns 0 and 1.
      {"row4 in place",
       GameFn::surface_smooth_row4,
       true,
       {{{0, 0}, 110}, {{1, 0}, 110}, {{253, 0}, 6}, {{254, 0}, 35}, {{255, 0}, 63}}},
      // Eight pixels three apart leftward: column 0 reads 253, 250 ... 235.
      {"smear",
       GameFn::surface_smear_row8,
       false,
       {{{0, 0}, 100 >> 3},
        {{1, 0}, (200 + 8) >> 3},
        {{2, 0}, (40 + 16) >> 3},
        {{255, 0}, 16 >> 3}}},
  };
  for (const Case& c : cases) {
    kSurfaceWorkMap.set(kPrimitiveMap);
    fill_map(kPrimitiveMap, 0);
    poke_bytes(kPrimitiveMap, {100, 200, 40});
    // Three bytes from column 254 run over the row's end, so the last one is column 0 of row 1.
    poke_bytes(kPrimitiveMap + 254, {8, 16, 8});
    wr8(kPrimitiveMap + 511, 20);
    const std::uint32_t destination = c.in_place ? kPrimitiveMap : kPrimitiveOtherMap;
    game_call_address(guest_address_of(c.filter), kTestView, destination);
    for (const FilteredPixel& p : c.expected) {
      EXPECT_EQ(rd8(surface_map_point(destination, p.pixel.first, p.pixel.second)), p.value)
          << c.name << " at " << p.pixel.first;
    }
  }
}

// The sizes are set larger than the map or negative, and the coordinates sit at the ends of the
// 16-bit range. Only the guards and the work map pointer are checked, not the pixels drawn.
TEST_F(SurfacePrimitives, WildArgumentsWriteNothingOutsideTheMap) {
  view().width().set(300);
  view().height().set(300);
  kSurfaceWidth.set(300);
  kSurfaceHeight.set(-7);
  draw_always(0x0A);
  game_call<GameFn::surface_dent_disc>(kTestView, -32768, -32768, 40, 0);
  game_call<GameFn::surface_dent_disc>(kTestView, 32767, 32767, 40, 0);
  game_call<GameFn::surface_blend_spot>(kTestView, -32768, 32767, 30, 127);
  game_call<GameFn::surface_darken_walk>(kTestView, 0xFFFFFFFFu, 0x7FFFFFFFu, 0u, 300);
  game_call<GameFn::surface_fill_row>(255, 32767, 1);
  game_call<GameFn::surface_halve>(kTestView);
  // Each filter works in place, so its writes stay between the guards and the work map must still
  // be the same one afterwards.
  for (const GameFn filter : kSurfaceFilters)
    game_call_address(guest_address_of(filter), kTestView, kPrimitiveMap);
  EXPECT_TRUE(guards_intact());
  EXPECT_EQ(kSurfaceWorkMap.get(), kPrimitiveMap);
}

TEST_F(SurfacePrimitives, ASurfaceOfNoColumnsIsADivideErrorOfTheDrawingPrimitive) {
  view().width().set(0);
  // The call runs in a child process because it ends the program. The exit code alone would not
  // tell where it stopped, so the log must also hold the address.
  EXPECT_EXIT(game_call<GameFn::surface_dent_disc>(kTestView, 1, 1, 1, 0),
              ::testing::ExitedWithCode(1), "");
  EXPECT_NE(log_text().find("FATAL: divide error at 004596aa"), std::string::npos);
}

}  // namespace
