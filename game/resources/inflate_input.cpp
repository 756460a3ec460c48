/*
 * Wraps the archive reader's refill between publishing and reloading the input counters it shares.
 */
#include "game/resources/inflate_input.h"

#include "game/binding/game_function.h"

RefillResult refill_input(ReaderInput input) {
  publish_reader_input(input);
  const auto byte = static_cast<std::int32_t>(game_call<GameFn::zip_fill_input>());
  return {byte, load_reader_input()};
}
