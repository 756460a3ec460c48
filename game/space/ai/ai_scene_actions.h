// Actions of the ship AI that make the running ship do something in the
// space scene: a text on the debug screen or on its message panel, a new
// target of a kind, a fade, its beams or projectiles, the interpreter's
// tracing, a group of the display list, and the computer control of the
// player's ship.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// The operand of `ai_toggle_secondary_slot`: the display slot source that
// the group shows (`DisplaySlotSource`).
class AiSlotGroupOperand : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 16;
  static constexpr std::uint32_t kNameOffset = 16;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int32_t> key() const { return field<std::int32_t>(4); }
  // Non-zero: add the group; 0: remove it.
  constexpr GuestField<std::uint32_t> adds() const { return field<std::uint32_t>(12); }
  constexpr std::uint32_t name() const { return address() + kNameOffset; }
};

// The weapons of `ai_fire_weapon`.
inline constexpr std::uint32_t kAiFireBeams = 16;
inline constexpr std::uint32_t kAiFireProjectiles = 17;

// The modes of `ai_set_computer_control` that act on the interpreter: 2
// asks it to keep stepping, 3 ends that and, when it was asked, hands the
// player's ship over.
inline constexpr std::uint32_t kAiControlKeepStepping = 2;
inline constexpr std::uint32_t kAiControlHandOver = 3;

// Game functions (arguments and results as the guest sees them). Texts lie
// at operand + 4.
// A debug line with the text.
void ai_debug_text(std::uint32_t operand);
// The text to the running ship's message panel, through the named entry.
void ai_post_panel_text(std::uint32_t operand);
// The first ship of the list whose kind (a signed byte) is the operand's and
// that is not the running ship's target becomes its target; the
// interpreter's copy of the target stays.
void ai_target_ship_of_kind(std::uint32_t operand);
// Fades the running ship out (operand non-zero) or in, and asks for a shot.
void ai_set_fade(std::uint32_t operand);
// A trace; as a condition it never holds.
std::uint32_t ai_do_nothing_noted_2(std::uint32_t operand);
// kAiFireBeams or kAiFireProjectiles at the running ship's target; the
// player's ship fires at no target that carries the no-attack flag.
void ai_fire_weapon(std::uint32_t operand);
// The trace flag becomes the operand word.
void ai_set_trace(std::uint32_t operand);
// `AiSlotGroupOperand`.
void ai_toggle_secondary_slot(std::uint32_t operand);
// `player_ai_control_set` with the operand's mode, after the interpreter's
// flags of modes 2 and 3.
void ai_set_computer_control(std::uint32_t operand);
