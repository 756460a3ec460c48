/*
 * Runs the surface passes one at a time on two plain maps in guest memory, without the generator
 * around them. A test fixes the random numbers, either by seeding the library or by scripting
 * rand, and replaces the drawing primitives with recording fakes. It then compares the recorded
 * arguments, the number of draws or the resulting pixels with values worked out by hand.
 * CloudedSurface adds a constant cloud cover in place of the height map generator, so that each
 * pixel depends on known inputs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/random_numbers.h"
#include "game/planets/surface_primitives.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/planets/planet_test.h"

namespace {

// The two maps lie 1 MiB apart, so a pass that runs a little past the end of one does not reach
// the other.
constexpr std::uint32_t kPassSurface = 0x00400000;
constexpr std::uint32_t kPassHeightMap = 0x00500000;
constexpr std::uint32_t kPassSurfacePixels = 256 * 168;
// Fills both maps before a run. Row 168 lies just past the picture, and a pass that keeps to its
// 168 rows leaves this byte there.
constexpr std::uint8_t kPassUntouchedByte = 0x11;

// A 256 x 168 view whose surface pixels and second map are two plain maps, as
// the generator leaves them to the passes.
class SurfacePasses : public PlanetTest {
 protected:
  void SetUp() override {
    PlanetTest::SetUp();
    set_generated_extent(kPassSurface);
    // The pass receives just the view, so both maps are reached through these pointers, or through
    // the work map that set_generated_extent prepares.
    view().surface_pixels().set(kPassSurface);
    view().height_map().set(kPassHeightMap);
    for (const std::uint32_t map : {kPassSurface, kPassHeightMap})
      poke_bytes(map, std::vector<std::uint8_t>(kSurfaceMapBytes, kPassUntouchedByte));
  }

  // The pass is a run-time value, while game_call takes its function as a template argument, so
  // the call goes through the guest address.
  static void run(GameFn pass) { game_call_address(guest_address_of(pass), kTestView); }

  // Seeds the library's generator with the first seed from `from` on whose
  // first draw modulo `divisor` is `remainder`.
  static void seed_giving_first_draw(std::int32_t divisor, std::int32_t remainder,
                                     std::uint32_t from = 1) {
    // The search has no upper bound, so the remainder must be one that a draw can give, from 0 to
    // divisor - 1. The trial draw uses up a number, hence the second seeding: the pass then meets
    // the wanted number as its first draw.
    for (std::uint32_t seed = from;; ++seed) {
      crt_srand(seed);
      if (crt_rand() % divisor == remainder) {
        crt_srand(seed);
        return;
      }
    }
  }

  // rand answers the numbers of `script` in turn, then `rest`.
  void draw_script(std::vector<std::uint32_t> script, std::uint32_t rest = 0) {
    recorder_.fake(GameFn::rand, 0,
                   [script, rest, next = std::size_t{0}](const RecordedCall&) mutable {
                     // The position is kept inside the lambda, so each draw_script call starts
                     // again at the first number of its own script.
                     return next < script.size() ? script[next++] : rest;
                   });
  }

  static std::uint8_t pixel(std::uint32_t map, std::int32_t x, std::int32_t y) {
    return rd8(surface_map_point(map, x, y));
  }
  static std::vector<std::uint8_t> surface_rows() {
    return peek_bytes(kPassSurface, kPassSurfacePixels);
  }
};

TEST_F(SurfacePasses, CratersDrawFourNumbersADentInThreeFieldsBetweenTheServiceCalls) {
  // The first seed gives no dents in the first field.
  struct Case {
    std::int32_t first_field;
    std::uint32_t from_seed;
  };
  // The size of the first field is the first draw modulo 60. The cases take both ends of that
  // range, 0 and 59, and one value between them.
  for (const Case c : {Case{0, 1}, Case{59, 1}, Case{17, 500}}) {
    seed_giving_first_draw(60, c.first_field, c.from_seed);
    recorder_.clear();
    count_draws();
    recorder_.fake(GameFn::surface_dent_disc, 5);
    recorder_.fake(GameFn::service_sound_and_ui, 1);
    // The fake checks that the work map still points at the relief when the filter is called, then
    // points it at the surface.
    recorder_.fake(GameFn::surface_smooth_box, 2, [](const RecordedCall&) {
      EXPECT_EQ(kSurfaceWorkMap.get(), kPassHeightMap);
      kSurfaceWorkMap.set(kPassSurface);
      return 0u;
    });

    run(GameFn::surface_pass_cratered);

    const auto first = static_cast<std::size_t>(c.first_field);
    const std::vector<RecordedCall> dents = recorder_.calls_of(GameFn::surface_dent_disc);
    ASSERT_EQ(dents.size(), first + 80 + 1200) << c.first_field;
    // Four draws for each dent and three besides, the first of which sets the size of the first
    // field. With no dents in that field this is 3 + 4 * 1280 = 5123.
    EXPECT_EQ(draws(), 3 + 4 * dents.size());
    for (std::size_t i = 0; i < dents.size(); ++i) {
      const std::vector<std::uint32_t>& a = dents[i].arguments;
      // The largest radius shrinks from field to field: 31 in the first, 15 in the next 80 dents,
      // 7 in the last 1200.
      const std::uint32_t radius_limit = i < first ? 31 : i < first + 80 ? 15 : 7;
      EXPECT_TRUE(a[0] == kTestView && a[1] < 256 && a[2] < 168 && a[3] <= radius_limit &&
                  a[4] <= 255)
          << "dent " << i;
    }
    // The service before the first field, after it, and after the last.
    std::vector<std::size_t> services;
    // The dents and the filter are logged together with the service calls, so an index in this
    // list tells how many calls came before it.
    const std::vector<RecordedCall> order = recorder_.calls_among(
        {GameFn::surface_dent_disc, GameFn::service_sound_and_ui, GameFn::surface_smooth_box});
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (order[i].function == GameFn::service_sound_and_ui) services.push_back(i);
    }
    // For a first field of 17 the service stands at 0, 18 and 1299: before the 17 dents, after
    // them, and after the other 1280. The smoothing call follows as the last entry.
    EXPECT_EQ(services, (std::vector<std::size_t>{0, first + 1, first + 1282}));
    EXPECT_EQ(order.back(), (RecordedCall{GameFn::surface_smooth_box, {kTestView, kPassSurface}}));
  }
}

TEST_F(SurfacePasses, EachMarkTakesItsDrawsInOrder) {
  struct Case {
    GameFn pass, mark;
    std::size_t draws_before;
    std::vector<std::uint32_t> mark_draws;
    std::vector<std::uint32_t> arguments;
  };
  // The draws before the first mark are 0 but for the noise pass's and the
  // crater pass's counts of 1. x = 300 and y = 200 wrap to 44 and 32.
  const Case cases[] = {
      {GameFn::surface_pass_cratered,
       GameFn::surface_dent_disc,
       0,
       {1, 300, 200, 0x1FF, 0x3F},
       {kTestView, 44, 32, 31, 255}},
      {GameFn::surface_pass_banded_spots,
       GameFn::surface_blend_spot,
       25,
       {300, 200, 0x1FF, 0x3F},
       {kTestView, 44, 32, 7, 127}},
      {GameFn::surface_pass_banded_trails,
       GameFn::surface_darken_walk,
       25,
       {300, 200, 0x3F, 0x1FF},
       {kTestView, 44, 32, 127, 15}},
      {GameFn::surface_pass_banded_noise,
       GameFn::surface_blend_spot,
       7 + 1 + 42752,
       {1, 300, 200, 0x1FF, 0x3F},
       {kTestView, 44, 32, 7, 127}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint32_t> script(c.draws_before, 0);
    script.insert(script.end(), c.mark_draws.begin(), c.mark_draws.end());
    recorder_.clear();
    draw_script(script);
    recorder_.fake(c.mark, 5);
    recorder_.fake(GameFn::service_sound_and_ui, 1);
    run(c.pass);
    ASSERT_FALSE(recorder_.calls_of(c.mark).empty());
    // Only the first mark is compared; the script is used up by then and later draws are 0.
    EXPECT_EQ(recorder_.calls_of(c.mark).front().arguments, c.arguments)
        << game_function_info(c.pass).name;
  }
}

TEST_F(SurfacePasses, TheCraterReliefComparesEachPointWithTheOneTwoAheadWrappingAtTheEdges) {
  // No dents: the surface stays 240 but for the pixels set here.
  struct Set {
    std::int32_t x, y;
    std::uint8_t value;
  };
  // Static, so that the fake below can use it without a capture. The pixels from (40, 10) on form
  // two pairs, each two columns and two rows apart, for the largest rise and the largest fall.
  static const Set kSet[] = {{1, 1, 250}, {0, 0, 200},   {1, 12, 100},  {12, 1, 244},
                             {40, 10, 0}, {42, 12, 255}, {60, 20, 255}, {62, 22, 0}};
  // The pass fills the surface before it draws dents, so pixels poked earlier would be lost. They
  // are set from inside the dent call instead; repeating that for each dent changes nothing.
  recorder_.fake(GameFn::surface_dent_disc, 5, [](const RecordedCall&) {
    for (const Set& s : kSet) wr8(surface_map_point(kPassSurface, s.x, s.y), s.value);
    return 0u;
  });
  recorder_.fake(GameFn::surface_smooth_box, 2);
  recorder_.fake(GameFn::service_sound_and_ui, 1);

  run(GameFn::surface_pass_cratered);

  struct Case {
    std::int32_t x, y;
    std::uint8_t relief;
  };
  // Level ground is 192. The point two columns and two rows ahead is compared with the point
  // itself: a rise adds half of the difference, a fall takes off the whole. At (0, 0) the ground
  // goes from 200 to 240, so 20 is added; at (255, 10) it goes from 240 to 100, so 140 is taken
  // off.
  const Case cases[] = {
      {255, 167, 192 + 5},                         // compares (1, 1): half the rise of 10
      {254, 166, 192 - 40},                        // compares (0, 0): the whole fall of 40
      {0, 0, 192 + 20},     {255, 10, 192 - 140},  // the column wraps alone
      {10, 167, 192 + 2},                          // the row wraps alone
      {253, 165, 192},      {40, 10, 255},         // a rise of 255 clamps
      {60, 20, 0},                                 // a fall of 255 clamps
  };
  for (const Case& c : cases)
    EXPECT_EQ(pixel(kPassHeightMap, c.x, c.y), c.relief) << c.x << "," << c.y;
  EXPECT_EQ(pixel(kPassHeightMap, 0, 168), kPassUntouchedByte) << "168 rows of relief";
  EXPECT_EQ(pixel(kPassSurface, 100, 167), 240);
  EXPECT_EQ(pixel(kPassSurface, 0, 168), kPassUntouchedByte) << "width x height bytes filled";
}

// Neither this nor the height scale has an exact binary form, so the way their product is rounded
// can show in the result.
constexpr double kPassCloudFactor = 1.3;
constexpr float kPassHeightScale = 2.7f;

// The cloud map as a fake: `cover` everywhere, no draws.
class CloudedSurface : public SurfacePasses {
 protected:
  void SetUp() override {
    SurfacePasses::SetUp();
    kCloudScaleFactor.set(kPassCloudFactor);
    kHeightScale.set(kPassHeightScale);
    view().seed().set(0x1234);
    recorder_.fake(GameFn::srand, 1, [](const RecordedCall& call) {
      crt_srand(call.arguments[0]);
      return 0u;
    });
    recorder_.fake(GameFn::height_map_generate, 1, [this](const RecordedCall&) {
      // The cloud cover has to go into the second map, because the surface still holds the heights
      // that the pass will combine with it.
      EXPECT_EQ(kSurfaceWorkMap.get(), kPassHeightMap);
      poke_bytes(kPassHeightMap, std::vector<std::uint8_t>(kSurfaceMapBytes, cover_));
      return 0u;
    });
  }

  std::uint8_t cover_ = 0;
};

TEST_F(CloudedSurface, TheSeedGoesUpByOneTheScaleIsMultipliedAndEachPixelDrawsTwice) {
  count_draws();
  for (std::uint32_t i = 0; i < 3 * kPlanetColourCount; ++i)
    wr8(view().colour(0) + i, static_cast<std::uint8_t>(i * 7));
  // Copied before the run, since the pass rewrites the colours in place and the expected values
  // come from the old ones.
  const std::vector<std::uint8_t> old = colours();

  run(GameFn::surface_pass_clouded);

  EXPECT_EQ(view().seed().get(), 0x1235);
  EXPECT_EQ(recorder_.calls_among({GameFn::srand, GameFn::height_map_generate}),
            (std::vector<RecordedCall>{{GameFn::srand, {0x1235}},
                                       {GameFn::height_map_generate, {kTestView}}}));
  EXPECT_EQ(draws(), 2 * kPassSurfacePixels);
  // The product is rounded twice, from long double to double and then to float, unlike a direct
  // rounding to float.
  EXPECT_EQ(kHeightScale.get(),
            static_cast<float>(static_cast<double>(static_cast<long double>(kPassHeightScale) *
                                                   static_cast<long double>(kPassCloudFactor))));
  EXPECT_EQ(kSurfaceWorkMap.get(), kPassSurface);
  const std::vector<std::uint8_t> made = colours();
  for (std::uint32_t j = 0; j < 16; ++j) {
    // A group is 8 colours of 3 bytes. Within it offset 12 is colour 4, offset 9 colour 3 and
    // offset 21 colour 7.
    const std::uint32_t group = 3 * 8 * j;
    for (std::uint32_t c = 0; c < 3; ++c) {
      const int base = old[group + 12 + c];
      EXPECT_EQ(made[group + c], base) << "colour 8j is the old 8j + 4, j = " << j;
      // Three sevenths of the way to white, with the fraction dropped. The first component has the
      // base 12 * 7 = 84, so it becomes 84 + 171 * 3 / 7 = 157.
      EXPECT_EQ(made[group + 9 + c], base + (255 - base) * 3 / 7) << j;
      EXPECT_EQ(made[group + 21 + c], 255) << "colour 8j + 7 is white, j = " << j;
    }
  }
  const std::vector<std::uint8_t> surface = surface_rows();
  EXPECT_TRUE(std::ranges::all_of(surface, [](std::uint8_t p) { return p >= 1 && p <= 127; }));
  EXPECT_EQ(pixel(kPassSurface, 0, 168), kPassUntouchedByte);
}

TEST_F(CloudedSurface, HeightsAndCoverRiseABandWhenTheDrawnBitsLieBelowTheirOwn) {
  struct Case {
    std::uint8_t height, cover;
    std::uint32_t first_draw, second_draw;
    std::uint8_t colour;
  };
  // The colour is 8 * (height / 16) + cover / 32, and each band goes up by one if its draw, cut to
  // the bits below the band, is less than the remainder. Height 0x15 is band 1 with remainder 5: a
  // draw of 4 gives 16, a draw of 5 gives 8. Cover 0x25 is band 1 with remainder 5 and gives 2 or
  // 1 in the same way. Bands stop at 15 and 7, so the highest colour is 127, and a colour of 0
  // becomes 1.
  const Case cases[] = {
      {0x15, 0, 4, 0, 16},     {0x15, 0, 5, 0, 8},           {0x15, 0, 0x7FF4, 0, 16},
      {0xF5, 0, 0, 0, 120},    {0xEF, 0, 0, 0, 120},         {0, 0x25, 0, 4, 2},
      {0, 0x25, 0, 5, 1},      {0, 0xE5, 0, 0, 7},           {0, 0, 0, 0, 1},
      {0xFF, 0xFF, 0, 0, 127}, {0x40, 0x40, 31, 31, 32 + 2},
  };
  for (const Case& c : cases) {
    cover_ = c.cover;
    // The heights are poked anew for each case, because the pass leaves its colours in the same
    // map.
    poke_bytes(kPassSurface, std::vector<std::uint8_t>(kPassSurfacePixels, c.height));
    recorder_.fake(GameFn::rand, 0, [c, second = false](const RecordedCall&) mutable {
      // The flag flips before the answer, so the draws alternate from first_draw on. This fits a
      // pass that draws for the height and then for the cover at each pixel.
      second = !second;
      return second ? c.first_draw : c.second_draw;
    });
    run(GameFn::surface_pass_clouded);
    EXPECT_EQ(surface_rows(), std::vector<std::uint8_t>(kPassSurfacePixels, c.colour))
        << std::hex << int{c.height} << " " << int{c.cover};
  }
}

// The rows the bands fill: row, count and value of each fill.
struct BandCase {
  GameFn pass;
  // The mask cuts a drawn number to the range of band values, up to 63 or 127. The rows divide the
  // 168 of the picture evenly, into 6 bands of 28 or 24 bands of 7.
  std::uint32_t mask, rows_per_band;
};

const BandCase kBandCases[] = {
    {GameFn::surface_pass_banded_noise, 0x3F, 28},
    {GameFn::surface_pass_banded_spots, 0x7F, 7},
    {GameFn::surface_pass_banded_trails, 0x7F, 7},
};

TEST_F(SurfacePasses, BandsStartAtTheirOwnValueAndRunTowardTheNextCoveringEveryRow) {
  // 25 numbers, enough for the start value and the 24 bands of the longest case; the noise pass
  // takes the first seven for its bands. Many have bits above the mask, which must not count.
  const std::vector<std::uint32_t> script = {0x1234, 0x7FFF, 0x0101, 0x2A2A, 0x0C0C, 0x7F00, 0x3333,
                                             0x4444, 0x5555, 0x6666, 0x0707, 0x0808, 0x1919, 0x2020,
                                             0x3131, 0x4242, 0x5353, 0x6464, 0x7575, 0x0606, 0x1717,
                                             0x2828, 0x3939, 0x4A4A, 0x5B5B};
  for (const BandCase& c : kBandCases) {
    recorder_.clear();
    draw_script(script);
    recorder_.fake(GameFn::surface_fill_row, 3);
    run(c.pass);
    const std::vector<RecordedCall> fills = recorder_.calls_of(GameFn::surface_fill_row);
    ASSERT_EQ(fills.size(), 168u) << game_function_info(c.pass).name;
    std::uint32_t start = script[0] & c.mask;
    for (std::uint32_t band = 0; band < 168 / c.rows_per_band; ++band) {
      // The next value moves a quarter of the way toward the drawn one. For the mask 0x7F the
      // start is 52 and the first draw 127, so the next is (127 + 156) >> 2 = 70.
      const std::uint32_t next = ((script[band + 1] & c.mask) + 3 * start) >> 2;
      for (std::uint32_t k = 0; k < c.rows_per_band; ++k) {
        const std::uint32_t row = band * c.rows_per_band + k;
        // A weighted mean with the fraction dropped: between 52 and 70 over 7 rows, row 1 is (6 *
        // 52 + 70) / 7 = 54. The next value itself is reached only as the first row of the
        // following band.
        const std::uint32_t value = ((c.rows_per_band - k) * start + k * next) / c.rows_per_band;
        EXPECT_EQ(fills[row].arguments, (std::vector<std::uint32_t>{row, 256, value}))
            << game_function_info(c.pass).name << " row " << row;
      }
      EXPECT_EQ(fills[band * c.rows_per_band].arguments[2], start);
      start = next;
    }
  }
}

TEST_F(SurfacePasses, BandsLieOnTheSurfaceRowByRow) {
  draw_script({0x40, 0x7F});
  // The filter and the spots are faked so that they do not touch the rows, which leaves the bare
  // bands to be read.
  recorder_.fake(GameFn::surface_smooth_row4, 2);
  recorder_.fake(GameFn::surface_blend_spot, 5);
  run(GameFn::surface_pass_banded_spots);
  // Band 0 runs from 64 toward (127 + 3 x 64) / 4 = 79.
  const std::vector<std::uint8_t> surface = surface_rows();
  // Row 0 is 64 itself, and row 1 is (6 * 64 + 79) / 7 = 66.
  for (std::size_t k = 0; k < 7; ++k) EXPECT_EQ(surface[256 * k], (64 * (7 - k) + 79 * k) / 7);
  for (std::size_t row = 0; row < 168; ++row) {
    const auto first = surface.begin() + static_cast<std::ptrdiff_t>(256 * row);
    EXPECT_TRUE(std::all_of(first, first + 256, [&](std::uint8_t p) { return p == *first; }))
        << row;
  }
  EXPECT_EQ(pixel(kPassSurface, 0, 168), kPassUntouchedByte);
}

TEST_F(SurfacePasses, EachBandedPassDrawsWhatItsMarksNeedAndEndsWithTheRowFilter) {
  struct Case {
    GameFn pass, mark;
    std::size_t band_draws, fixed_draws;
    std::size_t marks_min, marks_max;
    // Of the marks' fourth and fifth arguments: a spot's radius and colour,
    // a trail's unused word and steps.
    std::uint32_t fourth_max, fifth_max;
  };
  // Noise: one sparseness draw, one per pixel of 167 rows, one spot count.
  const Case cases[] = {
      {GameFn::surface_pass_banded_noise, GameFn::surface_blend_spot, 7, 1 + 42752 + 1, 0, 127, 7,
       127},
      {GameFn::surface_pass_banded_spots, GameFn::surface_blend_spot, 25, 0, 40, 40, 7, 127},
      {GameFn::surface_pass_banded_trails, GameFn::surface_darken_walk, 25, 0, 160, 160, 127, 15},
  };
  for (const Case& c : cases) {
    for (const std::uint32_t seed : {3u, 4u, 1000u}) {
      crt_srand(seed);
      recorder_.clear();
      count_draws();
      recorder_.fake(c.mark, 5, [mark = c.mark](const RecordedCall& call) {
        // A trail's walk is run for real: it draws its own steps.
        if (mark == GameFn::surface_darken_walk) {
          // The fake would otherwise swallow the draws that a walk makes, and the total below has
          // to include them.
          surface_darken_walk(call.arguments[0], call.arguments[1], call.arguments[2],
                              call.arguments[3], static_cast<std::int16_t>(call.arguments[4]));
        }
        return 0u;
      });
      recorder_.fake(GameFn::surface_smooth_box, 2, [](const RecordedCall&) {
        kSurfaceWorkMap.set(kPassHeightMap);
        return 0u;
      });
      recorder_.fake(GameFn::surface_smooth_row4, 2);

      run(c.pass);

      const std::vector<RecordedCall> marks = recorder_.calls_of(c.mark);
      EXPECT_GE(marks.size(), c.marks_min);
      EXPECT_LE(marks.size(), c.marks_max);
      std::size_t walked = 0;
      for (const RecordedCall& m : marks) {
        const std::vector<std::uint32_t>& a = m.arguments;
        EXPECT_TRUE(a[0] == kTestView && a[1] < 256 && a[2] < 168 && a[3] <= c.fourth_max &&
                    a[4] <= c.fifth_max);
        // A walk draws one number for each step, so the step counts of the trails are added up for
        // the total.
        if (c.mark == GameFn::surface_darken_walk) walked += a[4];
      }
      // For the spots this is 25 + 4 * 40 = 185. For the noise pass it is 7 + 42754 + 4 for each
      // spot, so the total depends on the seed.
      EXPECT_EQ(draws(), c.band_draws + c.fixed_draws + 4 * marks.size() + walked)
          << game_function_info(c.pass).name << " " << seed;
      const std::vector<RecordedCall> filters =
          recorder_.calls_among({GameFn::surface_smooth_box, GameFn::surface_smooth_row4});
      ASSERT_FALSE(filters.empty());
      EXPECT_EQ(filters.back(),
                (RecordedCall{GameFn::surface_smooth_row4, {kTestView, kPassSurface}}));
      // The noise pass filters twice: the box filter writes to the second map first, and the row
      // filter then brings the result back to the surface.
      if (c.pass == GameFn::surface_pass_banded_noise) {
        EXPECT_EQ(filters.front(),
                  (RecordedCall{GameFn::surface_smooth_box, {kTestView, kPassHeightMap}}));
      }
    }
  }
}

TEST_F(SurfacePasses, NoiseMarksOnePixelIn2PowerSAndThePixelBelowIt) {
  struct Case {
    std::uint32_t sparseness, drawn;
    std::uint8_t added;
  };
  // Every pixel draws the same number: either all of them are marked or
  // none is.
  const Case cases[] = {
      {0, 5, 5}, {0, 0x45, 5}, {4, 0x7FFF, 31}, {1, 5, 0}, {1, 6, 6}, {3, 8, 8}, {3, 12, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::uint32_t> script(7, 0);  // the bands
    script.push_back(c.sparseness);
    // The same number also answers the draws for the spots, which does no harm because the spots
    // are faked.
    draw_script(script, c.drawn);
    recorder_.fake(GameFn::surface_fill_row, 3);
    recorder_.fake(GameFn::surface_smooth_box, 2);
    recorder_.fake(GameFn::surface_smooth_row4, 2);
    recorder_.fake(GameFn::surface_blend_spot, 5);
    // With the row fills and filters faked, the surface keeps this value wherever the noise adds
    // nothing. 250 is near the top of a byte, so the additions overflow.
    poke_bytes(kPassSurface, std::vector<std::uint8_t>(kSurfaceMapBytes, 250));
    run(GameFn::surface_pass_banded_noise);
    const auto once = static_cast<std::uint8_t>(250 + c.added);
    // A pixel in rows 1 to 166 gains once for itself and once from the pixel above. With 31 added
    // each time, 250 + 62 = 312 wraps to 56.
    const auto twice = static_cast<std::uint8_t>(250 + 2 * c.added);
    EXPECT_EQ(pixel(kPassSurface, 7, 0), once) << c.sparseness << " " << c.drawn;
    EXPECT_EQ(pixel(kPassSurface, 7, 1), twice) << "byte additions wrap";
    EXPECT_EQ(pixel(kPassSurface, 255, 166), twice);
    // Row 167 is not drawn for, so it gains just once, from row 166. Row 0 also gains once, since
    // nothing lies above it.
    EXPECT_EQ(pixel(kPassSurface, 7, 167), once);
    EXPECT_EQ(pixel(kPassSurface, 7, 168), 250);
  }
}

}  // namespace
