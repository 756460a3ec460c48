// The small globe of the system view: drawn once per identity, the seed
// words taken from the identity when asked, the surface kept otherwise.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/planets/planet_view.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/starmap/views/world_view_test.h"

namespace {

// Shows globes by identity, a pair of words, and checks when the surface is generated, the globe
// rendered and the screen flushed. The fixture fakes those steps and starts with no identity
// remembered. A call whose pair equals the remembered one does nothing more; another pair is drawn
// and then remembered. The planet view in guest memory carries the seed words and a regenerate
// flag of its own, which tests read back after the call.
constexpr std::uint32_t kGlobePicture = 0x00378000;
// These two guest words hold the identity shown last. 0xFFFFFFFF in both means that none is
// remembered, so the next call draws.
constexpr std::uint32_t kShownFirst = 0x610748;
constexpr std::uint32_t kShownSecond = 0x61074C;

class PlanetGlobe : public WorldViewTest {
 protected:
  void SetUp() override {
    WorldViewTest::SetUp();
    fake_all({GameFn::fill_screen_rect, GameFn::mark_rect_dirty, GameFn::generate_planet_surface,
              GameFn::planet_render_globe, GameFn::draw_picture, GameFn::N_hr_flush});
    fake_neighbour(GameFn::planet_globe_buffer, kGlobePicture);
    wr32(kShownFirst, 0xFFFFFFFF);
    wr32(kShownSecond, 0xFFFFFFFF);
    view_.regenerate().set(0);
    // Three distinct seeds, so a test can tell that a call left them alone.
    view_.seed_high().set(11);
    view_.seed_mid().set(12);
    view_.seed_low().set(13);
  }
  void show(std::uint32_t a, std::uint32_t b, std::uint32_t regenerate) {
    game_call<GameFn::world_show_planet_globe>(a, b, regenerate);
  }
  // The view holds a guest address, so its fields can be set although the member is const.
  const PlanetView view_{kWorldPlanetView};
};

TEST_F(PlanetGlobe, DrawsInOrderAndFlushes) {
  // The area is marked dirty twice, once after the fill and once after the picture, and the flush
  // comes last.
  show(5, 0x0F07, 1);
  EXPECT_EQ(calls_taken({GameFn::fill_screen_rect, GameFn::mark_rect_dirty,
                         GameFn::generate_planet_surface, GameFn::planet_render_globe,
                         GameFn::draw_picture, GameFn::N_hr_flush}),
            (std::vector<NeighbourCall>{{GameFn::fill_screen_rect, {140, 176, 160, 296, 128}},
                                        {GameFn::mark_rect_dirty, {140, 176, 260, 296}},
                                        {GameFn::generate_planet_surface, {kWorldPlanetView, 0}},
                                        {GameFn::planet_render_globe, {kWorldPlanetView, 128}},
                                        {GameFn::draw_picture, {140, 176, kGlobePicture}},
                                        {GameFn::mark_rect_dirty, {140, 176, 260, 296}},
                                        {GameFn::N_hr_flush, {}}}));
  EXPECT_EQ(rd32(kShownFirst), 5u);
  EXPECT_EQ(rd32(kShownSecond), 0x0F07u);
}

TEST_F(PlanetGlobe, TheSameIdentityDrawsOnceUntilItIsForgotten) {
  show(5, 7, 1);
  // The remembered identity wins over the request to regenerate: this call asks for a new surface
  // and still draws nothing.
  show(5, 7, 1);
  show(5, 7, 0);
  EXPECT_EQ(calls_of(GameFn::planet_render_globe).size(), 1u);
  // From 5, 7 to 6, 7 just the first word changes, and from 6, 7 to 6, 8 just the second. Either
  // change is enough to draw again, which gives three renders.
  for (const auto& [a, b] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{{6, 7}, {6, 8}}) {
    show(a, b, 0);
  }
  EXPECT_EQ(calls_of(GameFn::planet_render_globe).size(), 3u);
  wr32(kShownFirst, 0xFFFFFFFF);
  wr32(kShownSecond, 0xFFFFFFFF);
  show(6, 8, 0);
  EXPECT_EQ(calls_of(GameFn::planet_render_globe).size(), 4u);
  EXPECT_EQ(calls_of(GameFn::N_hr_flush).size(), 4u);
}

TEST_F(PlanetGlobe, SeedWordsFromTheIdentity) {
  struct Case {
    std::uint32_t a, b;
    std::int16_t high, mid, low;
  };
  // High is the low byte of a with its sign, so 0xFF gives -1. Mid is the low four bits of the
  // second byte of b, and low is its lowest byte without sign: 0xF380 gives 3 and 128.
  for (const Case& c : {Case{0xFF, 0x0F00, -1, 15, 0}, Case{0x17F, 0xF380, 127, 3, 128},
                        Case{0x80, 0x0001, -128, 0, 1}, Case{0x12345600, 0xABCDE5FF, 0, 5, 255}}) {
    SCOPED_TRACE(testing::Message() << std::hex << c.a << ", " << c.b);
    clear_neighbour_calls();
    // The low byte of 0x101 is not 0, so it asks for a new surface.
    show(c.a, c.b, 0x101);
    EXPECT_EQ(view_.seed_high().get(), c.high);
    EXPECT_EQ(view_.seed_mid().get(), c.mid);
    EXPECT_EQ(view_.seed_low().get(), c.low);
    EXPECT_EQ(view_.shown().get(), 1);
    // The request is cleared once served; otherwise the next identity would generate again without
    // being asked to.
    EXPECT_EQ(view_.regenerate().get(), 0);
    EXPECT_EQ(calls_of(GameFn::generate_planet_surface).size(), 1u);
  }
}

TEST_F(PlanetGlobe, WithoutRegenerateTheSurfaceIsKeptUnlessTheViewAsks) {
  // A regenerate word whose low byte is 0 asks for nothing.
  show(1, 2, 0x100);
  EXPECT_TRUE(calls_of(GameFn::generate_planet_surface).empty());
  EXPECT_EQ(calls_of(GameFn::planet_render_globe).size(), 1u);
  EXPECT_EQ(view_.seed_high().get(), 11);
  EXPECT_EQ(view_.seed_mid().get(), 12);
  EXPECT_EQ(view_.seed_low().get(), 13);

  view_.regenerate().set(1);
  // The view's own flag brings a new surface but no new seeds: these come from the identity only
  // when the argument asks. The pair differs from 1, 2, as the same pair would return early.
  show(3, 4, 0);
  EXPECT_EQ(calls_of(GameFn::generate_planet_surface).size(), 1u);
  EXPECT_EQ(view_.regenerate().get(), 0);
  EXPECT_EQ(view_.seed_high().get(), 11);
}

}  // namespace
