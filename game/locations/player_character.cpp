#include "game/locations/player_character.h"

#include "game/binding/game_function.h"
#include "game/binding/registry.h"
#include "game/interface/ui_control.h"
#include "game/locations/location_screen_state.h"

namespace {

constexpr std::int32_t kKeep = 0;
constexpr std::int32_t kAdvance = 1;

}  // namespace

void set_player_character(std::int32_t character) {
  kLocationPlayerCharacter.set(character);
  game_call<GameFn::refresh_location_objects>(kKeep);
}

std::int32_t get_player_character() { return kLocationPlayerCharacter.get(); }

std::int32_t next_player_character(std::uint32_t, std::uint32_t, std::uint32_t) {
  game_call<GameFn::refresh_location_objects>(kAdvance);
  return kEventConsumed;
}
