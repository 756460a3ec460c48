#include "game/locations/shared_framed_box.h"

#include "game/binding/game_function.h"
#include "game/interface/beam_effect.h"
#include "game/records/ui_control.h"

namespace {

// The frame style the shared box is drawn in.
constexpr std::uint32_t kSharedBoxStyle = 1;

}  // namespace

std::int32_t draw_shared_framed_box(std::uint32_t, std::uint32_t, std::uint32_t) {
  game_call<GameFn::draw_beam_effect>(kBeamEffect, kSharedBoxStyle);
  return kEventPassesOn;
}
