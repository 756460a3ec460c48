/*
 * Renders the 120 by 120 globe from a painted surface and checks its outline, its lookup tables
 * and the way rotation and background act. The first render builds a column table for each of 60
 * row distances plus a surface row for each, and later renders reuse them while the ready flag is
 * set. Tests therefore set the disc constants before the first render, or clear the flag to have
 * the tables built again. Most expectations come from painting the surface with its own row or
 * column number, so that a globe pixel tells where it was read.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/maths.h"
#include "game/planets/globe_renderer.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/planets/planet_test.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

constexpr int kGlobeSide = 120;
constexpr std::uint32_t kGlobePixels = kGlobeSide * kGlobeSide;

// Whether a globe pixel lies inside the disc of radius 60 about the pixels'
// centres; the lower half mirrors the upper one.
bool inside_disc(int row, int column) {
  // Rows 59 and 60 both give k = 59, and rows 0 and 119 both give k = 0.
  const int k = row < 60 ? row : 119 - row;
  // The half moves the test to pixel centres. In row 0, column 52 gives 56.25 + 3540.25 = 3596.5
  // and is inside, while column 51 gives 72.25 + 3540.25 = 3612.5 and is outside.
  const double x = column - 60 + 0.5;
  const double y = k - 60 + 0.5;
  return x * x + y * y <= 3600.0;
}

class GlobeRenderer : public PlanetTest {
 protected:
  void SetUp() override {
    PlanetTest::SetUp();
    // The constants must be in place before the first render, because that is when they are read
    // into the tables.
    poke_globe_disc_constants();
    view().width().set(kPlanetSurfaceWidth);
    view().height().set(kPlanetSurfaceHeight);
    game_call<GameFn::planet_alloc_picture>(kTestView);
  }

  // Calls the function once for each surface pixel and writes the result behind the picture
  // header, with rows 256 bytes apart.
  static void paint_surface(const std::function<std::uint8_t(int column, int row)>& colour) {
    const std::uint32_t pixels = view().picture().get() + kPlanetPictureHeaderBytes;
    for (int row = 0; row < kPlanetSurfaceHeight; ++row)
      for (int column = 0; column < kPlanetSurfaceWidth; ++column)
        wr8(pixels + 256 * static_cast<std::uint32_t>(row) + static_cast<std::uint32_t>(column),
            colour(column, row));
  }

  static std::vector<std::uint8_t> render(std::int16_t rotation, std::uint32_t background) {
    view().rotation().set(rotation);
    game_call<GameFn::planet_render_globe>(kTestView, background);
    return globe();
  }

  // Skips the four bytes of the globe picture's two 16-bit sizes and returns a copy, so a later
  // render does not change a result already taken.
  static std::vector<std::uint8_t> globe() {
    return peek_bytes(view().picture().get() + kPlanetGlobePictureOffset + 4, kGlobePixels);
  }

  static std::uint8_t pixel(const std::vector<std::uint8_t>& globe, int row, int column) {
    return globe[static_cast<std::size_t>(kGlobeSide * row + column)];
  }

  // Entries are signed 16-bit values, which lets -1 mark a column outside the disc.
  static std::int16_t table_entry(std::uint32_t k, std::uint32_t column) {
    return static_cast<std::int16_t>(rd16(view().sphere_columns(k).get() + 2 * column));
  }
};

// A double arrives as two 32-bit arguments with its low word first.
double double_argument(const RecordedCall& call) {
  return std::bit_cast<double>(std::uint64_t{call.arguments[1]} << 32 | call.arguments[0]);
}

TEST_F(GlobeRenderer, TheGlobeAndTheSolarSystemBodiesAreBound) {
  const GameFn functions[] = {GameFn::build_sphere_tables, GameFn::planet_render_globe,
                              GameFn::load_solar_system, GameFn::build_system_bodies,
                              GameFn::free_system_bodies};
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

TEST_F(GlobeRenderer, TheDiscIsExactlyThePixelsWithinItsRadius) {
  paint_surface([](int, int) { return std::uint8_t{200}; });
  const std::vector<std::uint8_t> made = render(0, 77);
  const std::uint32_t header = view().picture().get() + kPlanetGlobePictureOffset;
  EXPECT_EQ(rd16(header), kGlobeSide);
  EXPECT_EQ(rd16(header + 2), kGlobeSide);
  int inside = 0;
  for (int row = 0; row < kGlobeSide; ++row) {
    for (int column = 0; column < kGlobeSide; ++column) {
      inside += inside_disc(row, column) ? 1 : 0;
      ASSERT_EQ(pixel(made, row, column), inside_disc(row, column) ? 200 : 77)
          << row << ", " << column;
    }
  }
  // Each half holds 5652 inside pixels. The total of 11304 is close to the area of the circle, pi
  // * 3600 or about 11310.
  EXPECT_EQ(inside, 2 * 5652);
  EXPECT_EQ(view().sphere_ready().get(), 1);
}

TEST_F(GlobeRenderer, TheTablesHoldEachPixelsSurfaceColumnAndEachRowsSurfaceRow) {
  render(0, 0);
  struct Case {
    std::uint32_t k, column;
    std::int16_t surface_column;
  };
  // Row distance 0 is the narrowest: columns 52 to 67 are inside, so their neighbours 51 and 68
  // must hold -1.
  const Case cases[] = {{59, 60, 64}, {59, 59, 63}, {59, 0, 5},   {59, 119, 122}, {0, 60, 66},
                        {0, 52, 9},   {0, 51, -1},  {0, 67, 118}, {0, 68, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(table_entry(c.k, c.column), c.surface_column) << c.k << ", " << c.column;
  EXPECT_EQ(view().sphere_row(59).get(), 83);
  EXPECT_EQ(view().sphere_row(30).get(), 56);
  EXPECT_EQ(view().sphere_row(0).get(), 6);
}

TEST_F(GlobeRenderer, TheTablesAreComputedThroughTheLibraryPixelByPixel) {
  // The fakes leave their result on the x87 stack, where the caller expects it, so the returned 0
  // carries no meaning.
  recorder_.fake(GameFn::sqrt, 2, [](const RecordedCall& call) {
    x87_push(std::sqrt(static_cast<long double>(double_argument(call))));
    return 0u;
  });
  recorder_.fake(GameFn::atan, 2, [](const RecordedCall& call) {
    x87_push(std::atan(static_cast<long double>(double_argument(call))));
    return 0u;
  });
  recorder_.fake(GameFn::float_chop_to_int, 0, [](const RecordedCall&) {
    crt_float_chop_to_int();
    return 0u;
  });
  render(0, 0);
  const std::vector<RecordedCall>& calls = recorder_.calls();
  // Only the 5652 inside pixels of the upper half cost library calls, six each. Outside pixels and
  // the mirrored half add none.
  ASSERT_EQ(calls.size(), 6u * 5652);
  const GameFn per_pixel[] = {GameFn::sqrt, GameFn::atan, GameFn::float_chop_to_int,
                              GameFn::sqrt, GameFn::atan, GameFn::float_chop_to_int};
  for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(calls[i].function, per_pixel[i % 6]) << i;
  // The first inside pixel is row 0's column 52: x = -7.5, y = -59.5.
  EXPECT_DOUBLE_EQ(double_argument(calls[0]), 3600.0 - 56.25 - 3540.25);
  EXPECT_EQ(table_entry(0, 52), 9);
}

TEST_F(GlobeRenderer, MirroredRowsShareATableAndMirrorTheSurfaceRow) {
  paint_surface([](int, int row) { return static_cast<std::uint8_t>(row); });
  const std::vector<std::uint8_t> by_row = render(0, 0);
  paint_surface([](int column, int) { return static_cast<std::uint8_t>(column); });
  const std::vector<std::uint8_t> by_column = render(0, 0);
  // Painting by row and then by column separates the two lookups: a mirrored pixel keeps its
  // surface column, while its surface row becomes 168 minus the upper one, as 83 becomes 85 at the
  // equator.
  for (int k = 0; k < 60; ++k) {
    for (int column = 0; column < kGlobeSide; ++column) {
      if (!inside_disc(k, column)) continue;
      EXPECT_EQ(pixel(by_row, 119 - k, column), 168 - pixel(by_row, k, column)) << k;
      EXPECT_EQ(pixel(by_column, 119 - k, column), pixel(by_column, k, column)) << k;
    }
  }
  EXPECT_EQ(pixel(by_row, 59, 60), 83);
  EXPECT_EQ(pixel(by_row, 60, 60), 85);
}

TEST_F(GlobeRenderer, ARotationTurnsTheGlobeByWholeSurfaceColumnsModulo256) {
  paint_surface([](int column, int) { return static_cast<std::uint8_t>(column); });
  const std::vector<std::uint8_t> unturned = render(0, 0);
  struct Case {
    std::int16_t rotation;
    std::uint8_t turn;
  };
  // The turn is the rotation modulo 256, so -5 gives 251, 261 gives 5 and 32767 = 127 * 256 + 255
  // gives 255.
  const Case cases[] = {{256, 0}, {-256, 0},   {5, 5},      {-5, 251},
                        {261, 5}, {-32768, 0}, {32767, 255}};
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> turned = render(c.rotation, 0);
    for (int row = 0; row < kGlobeSide; ++row) {
      for (int column = 0; column < kGlobeSide; ++column) {
        // The painted colour is the surface column itself, so adding the turn in eight bits also
        // checks the wrap from column 255 to 0.
        const std::uint8_t expected =
            inside_disc(row, column)
                ? static_cast<std::uint8_t>(pixel(unturned, row, column) + c.turn)
                : 0;
        ASSERT_EQ(pixel(turned, row, column), expected) << c.rotation;
      }
    }
  }
}

TEST_F(GlobeRenderer, ABackgroundOfZeroKeepsWhatTheOutsidePixelsHeld) {
  paint_surface([](int column, int row) { return static_cast<std::uint8_t>(column ^ row); });
  const std::vector<std::uint8_t> fresh = render(0, 0);
  for (int row = 0; row < kGlobeSide; ++row)
    for (int column = 0; column < kGlobeSide; ++column)
      if (!inside_disc(row, column)) {
        ASSERT_EQ(pixel(fresh, row, column), 0);
      }
  const std::vector<std::uint8_t> turned_on_colour = render(5, 9);
  // Only the low byte of the background counts: 0x100 is a background of 0.
  for (const std::uint32_t background : {0u, 0x100u}) {
    // Fills the outside with 9 first. If the next render left those pixels alone, its result
    // equals a render that painted them 9 itself.
    render(0, 9);
    EXPECT_EQ(render(5, background), turned_on_colour) << background;
  }
}

TEST_F(GlobeRenderer, TheTablesAreBuiltOnceAndALaterRenderAllocatesNothing) {
  // Forgets earlier allocations so that the count holds only the tables: 60 of them, each 120
  // columns of two bytes.
  g_shell_fakes.allocs.clear();
  render(0, 0);
  ASSERT_EQ(g_shell_fakes.allocs.size(), 60u);
  for (const AllocCall& call : g_shell_fakes.allocs) EXPECT_EQ(call.size, 240u);
  const std::vector<std::uint8_t> first = globe();
  // The zeroed range ends at 0x4F656F and so covers the three doubles that the test of wild
  // constants overwrites.
  poke_bytes(0x4F6537, std::vector<std::uint8_t>(56, 0));  // the constants are not read again
  render(0, 0);
  render(3, 0);
  EXPECT_EQ(g_shell_fakes.allocs.size(), 60u);
  EXPECT_EQ(render(0, 0), first);
}

TEST_F(GlobeRenderer, ARowTableThatCannotBeAllocatedEndsTheGame) {
  int tables = 0;
  // The size is compared first, so only table allocations are counted and the seventh of them
  // fails.
  g_shell_fakes.alloc_fails_for = [&tables](std::uint32_t size) {
    return size == 240 && ++tables == 7;
  };
  expect_game_end([] { render(0, 0); });
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 1u);
  // The flag must stay 0 after a failure part way, since a set flag would make a later render use
  // an unfinished set of tables.
  EXPECT_EQ(view().sphere_ready().get(), 0);
}

TEST_F(GlobeRenderer, WildConstantsReadElsewhereAndTheRenderWritesOnlyTheGlobe) {
  reset_shell_heap_fakes(true);
  // Allocates the picture again because the one from SetUp belongs to the heap as it was before
  // the reset.
  game_call<GameFn::planet_alloc_picture>(kTestView);
  paint_surface([](int column, int row) { return static_cast<std::uint8_t>(column + row); });
  const std::uint32_t surface = view().picture().get() + kPlanetPictureHeaderBytes;
  const std::vector<std::uint8_t> before = peek_bytes(surface, kPlanetSurfacePixelCount);
  // Everything inside, angles of a million degrees, then square roots of
  // negative numbers.
  for (const double sphere_square : {3600.0, -1.0}) {
    guest_write<double>(0x4F653F, 1e300);
    guest_write<double>(0x4F6547, sphere_square);
    guest_write<double>(0x4F6567, 1e6);
    // Without clearing the flag the second pass would reuse the tables of the first and never read
    // its own constants.
    view().sphere_ready().set(0);
    render(0, 0);
    render(-1, 5);
  }
  EXPECT_EQ(peek_bytes(surface, kPlanetSurfacePixelCount), before);
  EXPECT_EQ(overrun_heap_blocks().size(), 0u);
}

}  // namespace
