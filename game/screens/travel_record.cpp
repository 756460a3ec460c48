/*
 * Writes the start values of a travel record and passes the journey step on to the world module.
 */
#include "game/screens/travel_record.h"

#include "game/binding/game_function.h"
#include "game/records/travel_state.h"

namespace {

constexpr std::int32_t kStartRange1 = 1200000;
constexpr std::int32_t kStartRange2 = 2000000;
constexpr std::int16_t kStartWord = 1;

}  // namespace

std::uint32_t world_travel_tick() { return game_call<GameFn::world_update_travel>(); }

std::uint32_t travel_record_init(std::uint32_t record) {
  const TravelState state(record);
  state.supply2().set(TravelState::kFullSupply2);
  state.supply1().set(TravelState::kFullSupply1);
  state.range1().set(kStartRange1);
  state.range2().set(kStartRange2);
  state.start_word().set(kStartWord);
  return record;
}

// Goes through the game function number and not straight to the C++ routine, with the fixed
// `kTravelState` record as its argument.
void travel_record_startup() { game_call<GameFn::travel_record_init>(kTravelState); }
