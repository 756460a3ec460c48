/*
 * Keeps one planet globe on the screen and redraws it only when its two identity values change. A
 * new identity is remembered, the planet view gets a seed and a surface where needed, and the
 * globe is rendered, drawn and flushed.
 */
#include "game/starmap/views/planet_globe.h"

#include "game/binding/game_function.h"
#include "game/planets/planet_view.h"
#include "game/starmap/views/view_basics.h"

namespace {

constexpr std::int32_t kGlobeLeft = 140;
constexpr std::int32_t kGlobeTop = 176;
constexpr std::int32_t kGlobeRight = 260;
constexpr std::int32_t kGlobeBottom = 296;
// The clearing fill stops at x 160; the globe covers the rest.
constexpr std::int32_t kClearedRight = 160;
// Both flag bytes of the view set: shown, and the surface to be made.
constexpr std::uint16_t kNewPlanetFlags = 0x0101;

void make_surface(const PlanetView& view) {
  game_call<GameFn::generate_planet_surface>(view.address(), 0u);
  // Cleared once the surface exists, so a later call without regenerate can reuse it.
  view.regenerate().set(0);
}

}  // namespace

void world_show_planet_globe(std::uint32_t a, std::uint32_t b, std::uint32_t regenerate) {
  if (a == kShownGlobeFirst.get() && b == kShownGlobeSecond.get()) return;
  game_call<GameFn::fill_screen_rect>(kGlobeLeft, kGlobeTop, kClearedRight, kGlobeBottom,
                                      kMapBackground);
  game_call<GameFn::mark_rect_dirty>(kGlobeLeft, kGlobeTop, kGlobeRight, kGlobeBottom);
  kShownGlobeFirst.set(a);
  kShownGlobeSecond.set(b);
  const PlanetView view(kWorldPlanetView);
  if (static_cast<std::uint8_t>(regenerate) != 0) {
    // The seed is cut from the identity: the low byte of a, taken as signed, then bits 8 to 11 and
    // the low byte of b. With a = 0xFFFFFFFF and b = 0x1234 the parts are -1, 2 and 0x34. They are
    // set before the surface is made.
    game_call<GameFn::planet_set_seed_high>(view.address(),
                                            std::int32_t{static_cast<std::int8_t>(a)});
    game_call<GameFn::planet_set_seed_mid>(view.address(), (b >> 8) & 15);
    game_call<GameFn::planet_set_seed_low>(view.address(), b & 0xFF);
    wr16(view.address(), kNewPlanetFlags);
    make_surface(view);
  } else if (view.regenerate().get() != 0) {
    // The seed stays as it was here; the view's own flag asks for the surface again.
    make_surface(view);
  }
  game_call<GameFn::planet_render_globe>(view.address(), std::uint32_t{kMapBackground});
  game_call<GameFn::draw_picture>(kGlobeLeft, kGlobeTop,
                                  game_call<GameFn::planet_globe_buffer>(view.address()));
  game_call<GameFn::mark_rect_dirty>(kGlobeLeft, kGlobeTop, kGlobeRight, kGlobeBottom);
  game_call_named_entry<GameFn::N_hr_flush>();
}
