/*
 * Writes the planet view's identity words, answers fixed values and addresses, and clears the map
 * view's origin through `point_clear`.
 */
#include "game/planets/world_small_routines.h"

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/planets/map_view.h"
#include "game/planets/planet_view.h"

namespace {

constexpr std::uint32_t kWholeMapScale = 1920;

}  // namespace

std::uint16_t planet_set_seed_high(std::uint32_t view, std::uint32_t value) {
  // Only the low byte counts: 0x180 becomes 0x80, is stored as -128 and answered as 0xFF80.
  const auto word = static_cast<std::int16_t>(static_cast<std::int8_t>(value));
  PlanetView(view).seed_high().set(word);
  return static_cast<std::uint16_t>(word);
}

std::uint32_t planet_set_seed_mid(std::uint32_t view, std::uint32_t value) {
  // The field takes the low 16 bits, yet the answer is the whole argument: 0x12345 stores 0x2345
  // and returns 0x12345.
  PlanetView(view).seed_mid().set(static_cast<std::int16_t>(value));
  return value;
}

std::uint32_t planet_set_seed_low(std::uint32_t view, std::uint32_t value) {
  PlanetView(view).seed_low().set(static_cast<std::int16_t>(value));
  return value;
}

std::uint32_t planet_view_palette(std::uint32_t view) {
  return view + PlanetView::kPaletteOffset;
}

std::uint32_t map_view_scale() { return kWholeMapScale; }

std::uint8_t world_false_stub() { return 0; }

void world_empty_routine() {}

std::uint32_t map_view_origin_init() {
  game_call<GameFn::point_clear>(kMapView.origin().address());
  return kMapView.origin().address();
}
