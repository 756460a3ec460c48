// One call of the space command handler: the hold factors that scale its
// steering steps and what its commands did, shared by the handler and the
// command actions.
#pragma once

#include <array>
#include <cstdint>

#include "game/space/command/command_records.h"

struct CommandPass {
  ShipControls controls;
  // The key record of the keyboard poll.
  std::uint32_t key_record = 0;
  // The factors of the throttle and of the three turn axes, each computed
  // once before any key is handled.
  float throttle_factor = 0.0F;
  std::array<float, 3> turn_factor{};
  // Per turn axis: one of its commands ran.
  std::array<bool, 3> turn_held{};
  // A steering command ran.
  bool steered = false;

  float &factor(TurnAxis axis) { return turn_factor[static_cast<std::uint32_t>(axis)]; }
  bool &held(TurnAxis axis) { return turn_held[static_cast<std::uint32_t>(axis)]; }
};
