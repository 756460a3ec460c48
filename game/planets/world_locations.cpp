/*
 * Constructs, fills, reads and disposes of location records in guest memory, which callers name by
 * address. Coordinates go through the two `vec3s_set` game functions, one per vector, while the
 * 32-bit value at +20 is written and read directly.
 */
#include "game/planets/world_locations.h"

#include <cstdint>

#include "game/binding/game_function.h"

std::uint32_t world_location_construct(std::uint32_t location) {
  const WorldLocation record(location);
  // Each vector's coordinates are fetched z first and x last, then passed as x, y, z. The words
  // from +12 on are not written, so they keep what the memory held.
  const std::uint32_t z1 = game_call<GameFn::coord_zero_4>();
  const std::uint32_t y1 = game_call<GameFn::coord_zero_5>();
  const std::uint32_t x1 = game_call<GameFn::coord_zero_6>();
  game_call<GameFn::vec3s_set>(record.vectors().first().address(), x1, y1, z1);
  const std::uint32_t z2 = game_call<GameFn::coord_zero>();
  const std::uint32_t y2 = game_call<GameFn::coord_zero_2>();
  const std::uint32_t x2 = game_call<GameFn::coord_zero_3>();
  game_call<GameFn::vec3s_set_2>(record.vectors().second().address(), x2, y2, z2);
  return location;
}

std::uint32_t world_location_make(std::uint32_t location) {
  game_call<GameFn::world_location_construct>(location);
  return location;
}

void world_location_set_vectors(std::uint32_t location, std::uint32_t x1, std::uint32_t y1,
                                std::uint32_t z1, std::uint32_t x2, std::uint32_t y2,
                                std::uint32_t z2) {
  const WorldLocation record(location);
  game_call<GameFn::vec3s_set>(record.vectors().first().address(), x1, y1, z1);
  game_call<GameFn::vec3s_set_2>(record.vectors().second().address(), x2, y2, z2);
}

std::uint32_t world_location_set_data(std::uint32_t location, std::uint32_t value) {
  // Replaces bytes 20 to 23: `place_word(4)` and the two bytes up to the record's end.
  WorldLocation(location).data().set(value);
  return value;
}

std::uint32_t world_location_get_data(std::uint32_t location) {
  return WorldLocation(location).data().get();
}

std::uint32_t world_location_destroy(std::uint32_t location) { return location; }

std::uint32_t world_location_dispose(std::uint32_t location) {
  game_call<GameFn::world_location_destroy>(location, 0u);
  return location;
}

std::uint32_t coord_zero() { return 0; }
