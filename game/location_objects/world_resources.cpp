/*
 * Loads a whole resource by its guest name and turns the returned block and byte count into a
 * start and an end address.
 */
#include "game/location_objects/world_resources.h"

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"

std::optional<LoadedResource> load_world_resource(std::uint32_t name) {
  GuestFrame size(4);
  // The guest frame supplies the word that receives the size; it starts at 0 so that it never
  // holds leftover stack bytes.
  wr32(size.address(), 0);
  const std::uint32_t block = game_call<GameFn::load_resource>(name, size.address());
  if (block == 0) return std::nullopt;
  return LoadedResource{block, block + rd32(size.address())};
}
