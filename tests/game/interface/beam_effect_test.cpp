/*
 * Supplies the shared steps of the beam effect tests: a constructed effect, end points, pictures
 * and a draw call, all at fixed guest addresses. Calling a helper again overwrites what it wrote
 * there before.
 */
#include "tests/game/interface/beam_effect_test.h"

#include "game/binding/game_function.h"
#include "game/interface/beam_effect.h"
#include "game/locations/shared_framed_box.h"
#include "runtime/machine/guest_memory.h"

// Global because the fake is a plain function without access to the fixture; SetUp resets it so
// that no test inherits another's scale.
std::int32_t g_beam_sprite_scale = 256;

namespace {

std::int32_t fake_sprite_get_scale(std::uint32_t) { return g_beam_sprite_scale; }

}  // namespace

// The fakes are installed before the effect is constructed, so they already cover its constructor.
void BeamEffectTest::SetUp() {
  ControlTest::SetUp();
  g_beam_sprite_scale = 256;
  fakes_.install(GameFn::sprite_get_scale, &game_function<&fake_sprite_get_scale>);
  fakes_.install(GameFn::draw_shared_framed_box, &game_function<&draw_shared_framed_box>);
  game_call<GameFn::beam_effect_construct>(kBeamEffect);
}

// Two points of two 16-bit coordinates each; the second starts at offset 4.
std::uint32_t BeamEffectTest::poke_points(std::int16_t x1, std::int16_t y1, std::int16_t x2,
                                          std::int16_t y2) {
  wr16(kPoints, static_cast<std::uint16_t>(x1));
  wr16(kPoints + 2, static_cast<std::uint16_t>(y1));
  wr16(kPoints + 4, static_cast<std::uint16_t>(x2));
  wr16(kPoints + 6, static_cast<std::uint16_t>(y2));
  return kPoints;
}

void BeamEffectTest::set_up_effect(std::int16_t x1, std::int16_t y1, std::int16_t x2,
                                   std::int16_t y2) {
  const std::uint32_t first = poke_points(x1, y1, x2, y2);
  game_call<GameFn::setup_beam_effect>(kBeamEffect, first, first + 4);
}

// The pointer table comes first, then the pictures without gaps: width, height and one byte per
// pixel. Two pictures of side 3 start at offsets 8 and 21. Picture i is filled with i + 1, so its
// pixels tell which one was drawn.
std::vector<std::uint32_t> BeamEffectTest::give_pictures(std::int16_t count, std::int16_t side) {
  std::vector<std::uint32_t> pictures;
  const auto pixels = static_cast<std::uint32_t>(side * side);
  const std::uint32_t table = kPictures;
  std::uint32_t next = table + 4 * static_cast<std::uint32_t>(count);
  for (std::int16_t i = 0; i < count; ++i) {
    wr16(next, static_cast<std::uint16_t>(side));
    wr16(next + 2, static_cast<std::uint16_t>(side));
    for (std::uint32_t p = 0; p < pixels; ++p) wr8(next + 4 + p, static_cast<std::uint8_t>(i + 1));
    wr32(table + 4 * static_cast<std::uint32_t>(i), next);
    pictures.push_back(next);
    next += 4 + pixels;
  }
  const BeamEffect effect(kBeamEffect);
  effect.picture_table().set(table);
  effect.picture_count().set(count);
  effect.pictures_loaded().set(1);
  return pictures;
}

void BeamEffectTest::draw(std::uint32_t flag) {
  game_call<GameFn::draw_beam_effect>(kBeamEffect, flag);
}
