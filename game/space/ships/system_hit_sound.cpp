#include "game/space/ships/system_hit_sound.h"

#include <array>
#include <utility>

#include "game/binding/game_function.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The table of the game's code: for categories 1 to 13 the guest address of
// the case that plays its sound.
constexpr std::uint32_t kHitSoundCases = 0x46F87C;
constexpr std::int32_t kHitSoundCategories = 13;

// The cases that play an effect: their guest address and the effect.
struct HitSoundCase {
  std::uint32_t address;
  std::int32_t effect;
};
constexpr std::array<HitSoundCase, 11> kEffectCases = {{
    {0x46F7B7, 71},
    {0x46F7C9, 47},
    {0x46F7DB, 43},
    {0x46F7ED, 48},
    {0x46F7FF, 73},
    {0x46F811, 73},
    {0x46F823, 50},
    {0x46F835, 45},
    {0x46F847, 71},
    {0x46F859, 42},
    {0x46F868, 46},
}};
// The case that plays nothing.
constexpr std::uint32_t kSilentCase = 0x46F877;

// The second word of the effect call, which it does not read.
constexpr std::uint32_t kEffectFlag = 0;

void play_effect(std::int32_t effect) { game_call<GameFn::sound_play_effect>(effect, kEffectFlag); }

template <std::size_t... Case>
void play_case(std::uint32_t case_address, std::index_sequence<Case...>) {
  guest_switch(
      case_address,
      guest_case(kEffectCases[Case].address, [] { play_effect(kEffectCases[Case].effect); })...,
      guest_case(kSilentCase, [] {}));
}

}  // namespace

void ship_play_system_hit_sound(std::uint32_t system_address) {
  if (system_address == 0) return;
  const std::int32_t category = ShipSystem(system_address).category().get();
  if (category < 1 || category > kHitSoundCategories) return;
  play_case(rd32(kHitSoundCases + 4 * static_cast<std::uint32_t>(category - 1)),
            std::make_index_sequence<kEffectCases.size()>{});
}
