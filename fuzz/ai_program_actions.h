// The real actions of the ship AI that ai_program_fuzz plants in the action
// table, one per opcode from kAiFuzzFirstActionOpcode on; its seeds use the
// same opcodes.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/machine/function_table.h"

inline constexpr std::uint32_t kAiFuzzFirstActionOpcode = 11;
inline constexpr std::array kAiFuzzActions = {
    GameFn::ai_start_warp,
    GameFn::ai_unsupported,
    GameFn::ai_do_nothing_noted,
    GameFn::ai_adjust_ship_value,
    GameFn::ai_adjust_position,
    GameFn::ai_adjust_goal_point,
    GameFn::ai_adjust_evasion_offset,
    GameFn::ai_adjust_system_field,
    GameFn::ai_debug_text,
    GameFn::ai_post_panel_text,
    GameFn::ai_target_ship_of_kind,
    GameFn::ai_set_fade,
    GameFn::ai_do_nothing_noted_2,
    GameFn::ai_fire_weapon,
    GameFn::ai_set_trace,
    GameFn::ai_toggle_secondary_slot,
    GameFn::ai_set_computer_control,
};

// The opcode of `action`, which must be one of kAiFuzzActions.
constexpr std::uint32_t ai_fuzz_opcode(GameFn action) {
  std::uint32_t opcode = kAiFuzzFirstActionOpcode;
  for (const GameFn planted : kAiFuzzActions) {
    if (planted == action) return opcode;
    ++opcode;
  }
  return 0;
}
