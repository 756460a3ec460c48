/*
 * Saves the random seed, runs the sound and UI service, then hands the saved seed back through
 * srand.
 */
#include "game/planets/background_service.h"

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/crt/random_numbers.h"

namespace {

constexpr std::uint32_t kServeSoundAndMusic = 1;

}  // namespace

void serve_background_keeping_random_seed() {
  const std::uint32_t seed = crt_random_seed();
  game_call<GameFn::service_sound_and_ui>(kServeSoundAndMusic);
  game_call<GameFn::srand>(seed);
}
