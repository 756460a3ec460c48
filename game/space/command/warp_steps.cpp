/*
 * Holds the refusal sounds, the palette change and the object hand-over as separate steps, so that
 * each warp can call them in its own order.
 */
#include "game/space/command/warp_steps.h"

#include "game/binding/game_function.h"
#include "game/shell/palette.h"
#include "game/records/location_record.h"

namespace {

constexpr std::int32_t kWarpRefusedEffect = 129;
constexpr std::int32_t kWarpRefusedDelay = 291;
constexpr std::int32_t kWarpRefusedEchoEffect = 130;
// Twice the first delay, 2 * 291 = 582, so both sounds can be scheduled at once and still play one
// after the other.
constexpr std::int32_t kWarpRefusedEchoDelay = 582;

}  // namespace

void schedule_warp_refused_sounds() {
  game_call<GameFn::sound_schedule_effect>(kWarpRefusedEffect, kWarpRefusedDelay, std::uint8_t{0});
  game_call<GameFn::sound_schedule_effect>(kWarpRefusedEchoEffect, kWarpRefusedEchoDelay,
                                           std::uint8_t{1});
}

void apply_warp_palette_half(GameFn caller, std::uint32_t name) {
  copy_upper_palette_half(caller, name);
  game_call<GameFn::apply_palette>();
}

void hand_warp_object_to_location() {
  const std::uint32_t object = ShipList(kShipListPointer.get()).warp_object().get();
  // Without a warp object the location keeps the value it already had.
  if (object != 0) wr32(current_location() + kLocationSecondActorRecord, object);
}
