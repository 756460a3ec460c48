// Where a tactics program goes on: jumps, calls, label choices, returns,
// the continuation, the player's menu entries and the start label. Each
// routine finds its instruction at the program's cursor and leaves the
// cursor where the program is to go on.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).
void ai_start_pending_program(std::uint32_t program);
void ai_push_return(std::uint32_t program);
void ai_append_continuation(std::uint32_t program);
void ai_run_menu_entry(std::uint32_t program, std::uint32_t entry);
void ai_return(std::uint32_t program);
void ai_pass(std::uint32_t operand);
void ai_toggle_player_slot(std::uint32_t program);
void ai_choose_label(std::uint32_t program);
void ai_jump(std::uint32_t program);
void ai_call(std::uint32_t program);
