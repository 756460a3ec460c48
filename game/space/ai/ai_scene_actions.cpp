/*
 * Carries out program actions that reach into the scene: text output, target choice, fades,
 * firing, display slots, tracing and player control. An operand arrives as a guest address and is
 * read through ai_operand_word or AiOperand, which handle records that are too short. The results
 * land in the running ship, the display or the interpreter's global flags.
 */
#include "game/space/ai/ai_scene_actions.h"

#include "game/binding/game_function.h"
#include "game/space/ai/ai_comparisons.h"
#include "game/space/ai/ai_program_walk.h"
#include "runtime/machine/interrupts.h"

namespace {

// Texts of the game's data.
constexpr std::uint32_t kDebugTextFormat = 0x4FA812;
constexpr std::uint32_t kPanelTextTraceFormat = 0x4FA81F;
constexpr std::uint32_t kTargetKindTraceFormat = 0x4FA835;
constexpr std::uint32_t kNothingNoted2Format = 0x4FA849;
constexpr std::uint32_t kFireTraceFormat = 0x4FA85C;
constexpr std::uint32_t kFireWeaponTraceFormat = 0x4FA86B;
constexpr std::uint32_t kSlotGroupTraceFormat = 0x4FA9DD;
constexpr std::uint32_t kSlotGroupNameTraceFormat = 0x4FA9EB;
constexpr std::uint32_t kSlotGroupKeyTraceFormat = 0x4FAA01;
constexpr std::uint32_t kControlTraceFormat = 0x4FAA17;

// The trace naming a control mode: a table of the game's code, one case per
// mode 0 to 3, each writing its own format.
constexpr std::uint32_t kControlModeCases = 0x47FA68;
constexpr std::uint32_t kControlModes = 4;
// One arm of the game's jump table: where its code starts and the format it prints.
struct ControlModeCase {
  std::uint32_t address, format;
};
constexpr ControlModeCase kControlModeTraces[kControlModes] = {
    {0x47FA26, 0x4FAA27}, {0x47FA36, 0x4FAA2C}, {0x47FA46, 0x4FAA30}, {0x47FA56, 0x4FAA36}};

// The fade's shot, and the bit that raises its priority.
constexpr std::int32_t kFadeShotKind = 5;
constexpr std::int32_t kFadeShotPriorityBit = 0x10000;

constexpr std::uint32_t kTextOffset = 4;

std::uint32_t operand_text(std::uint32_t operand) { return operand + kTextOffset; }

// The trace of the mode's name; false when the table's entry is none of its
// cases and the function has left through it.
bool trace_control_mode(std::uint32_t mode) {
  // Stays false unless one of the cases runs, which tells the caller that the jump went elsewhere.
  bool traced = false;
  const auto mode_case = [&traced](const ControlModeCase& c) {
    return guest_case(c.address, [&traced, format = c.format] {
      game_call<GameFn::debug_printf>(format);
      traced = true;
    });
  };
  // Mode 2 reads its entry at 0x47FA68 + 8 = 0x47FA70; a mode of 4 or more would read past the
  // table.
  guest_switch(rd32(kControlModeCases + 4 * mode), mode_case(kControlModeTraces[0]),
               mode_case(kControlModeTraces[1]), mode_case(kControlModeTraces[2]),
               mode_case(kControlModeTraces[3]));
  return traced;
}

}  // namespace

void ai_debug_text(std::uint32_t operand) {
  // A text with no NUL inside its record is not printed, since debug_printf would read on behind
  // it. The 0-byte layout makes no copy, so the text is used in place.
  if (!AiOperand(operand, 0).text_ends(kTextOffset)) return;
  game_call<GameFn::debug_printf>(kDebugTextFormat, operand_text(operand));
}

void ai_post_panel_text(std::uint32_t operand) {
  if (!AiOperand(operand, 0).text_ends(kTextOffset)) return;
  if (ai_tracing()) game_call<GameFn::debug_printf>(kPanelTextTraceFormat, operand_text(operand));
  game_call_named_entry<GameFn::N_dbg_msg>(ai_running_ship().scene_index().get(),
                                           operand_text(operand));
}

void ai_target_ship_of_kind(std::uint32_t operand) {
  const auto kind = static_cast<std::int32_t>(ai_operand_word(operand));
  if (ai_tracing()) game_call<GameFn::debug_printf>(kTargetKindTraceFormat, kind);
  const ShipRecord ship = ai_running_ship();
  const ShipList list(kShipListPointer.get());
  const std::uint32_t count = list.ships_to_walk();
  for (std::uint32_t slot = 0; slot < count; ++slot) {
    const ShipRecord other(list.ship(slot).get());
    // Compared as a signed byte, so a stored 0xFF matches an operand of -1. The present target is
    // passed over: with matches in slots 2 and 5, repeated calls switch between them.
    if (static_cast<std::int8_t>(other.kind().get()) == kind &&
        other.address() != ship.target().get()) {
      ship.target().set(other.address());
      return;
    }
    // Polled for each ship passed over, so a requested interrupt need not wait for the walk to
    // end.
    rt_poll_if_requested();
  }
}

void ai_set_fade(std::uint32_t operand) {
  const ShipRecord ship = ai_running_ship();
  if (ai_operand_word(operand) != 0) {
    game_call<GameFn::ship_start_fade_out>(ship.address());
  } else {
    game_call<GameFn::ship_start_fade_in>(ship.address());
  }
  // Requested for both directions; a selection value of 3 is sent as 0x10003.
  game_call<GameFn::camera_request_shot>(ship.address(), kFadeShotKind,
                                         ship.selection().get() | kFadeShotPriorityBit);
}

std::uint32_t ai_do_nothing_noted_2(std::uint32_t) {
  if (ai_tracing()) game_call<GameFn::debug_printf>(kNothingNoted2Format);
  return 0;
}

void ai_fire_weapon(std::uint32_t operand) {
  const std::uint32_t weapon = ai_operand_word(operand);
  if (ai_tracing()) {
    game_call<GameFn::debug_printf>(kFireTraceFormat);
    game_call<GameFn::debug_printf>(kFireWeaponTraceFormat, weapon);
  }
  const ShipRecord ship = ai_running_ship();
  const ShipRecord target(ship.target().get());
  // The player's ship holds fire on a bystander. The address is tested before the flags are read,
  // and a ship without a target still fires.
  if (ship.kind().get() == kPlayerShipKind && target.address() != 0 &&
      (target.flags().get() & kShipBystander) != 0)
    return;
  if (weapon == kAiFireBeams) game_call<GameFn::ship_fire_beams>(ship.address());
  if (weapon == kAiFireProjectiles) game_call<GameFn::ship_fire_projectile>(ship.address(), 0u, 0u);
}

// The flag is global, so this switches tracing for all programs; 0 turns it off.
void ai_set_trace(std::uint32_t operand) { AiInterpreterState::trace.set(ai_operand_word(operand)); }

void ai_toggle_secondary_slot(std::uint32_t operand_address) {
  // In a short record a missing key or adds field reads as 0, and 0 for adds means removal.
  const AiOperand layout(operand_address, AiSlotGroupOperand::kBytes);
  const AiSlotGroupOperand operand(layout.address());
  const bool adds = operand.adds().get() != 0;
  // The group keeps the record's operand as its source and shows its name: a
  // record that does not hold its name whole adds nothing.
  const bool named = (adds || ai_tracing()) && layout.text_ends(AiSlotGroupOperand::kNameOffset);
  // Removal goes by key and so continues without a whole name.
  if (adds && !named) return;
  if (ai_tracing()) {
    game_call<GameFn::debug_printf>(kSlotGroupTraceFormat);
    if (named)
      game_call<GameFn::debug_printf>(kSlotGroupNameTraceFormat,
                                      AiSlotGroupOperand(operand_address).name());
    game_call<GameFn::debug_printf>(kSlotGroupKeyTraceFormat, operand.key().get());
  }
  if (adds) {
    // Takes the record's own address, because a copy's guest stack is given back when this
    // function returns.
    game_call<GameFn::display_slot_add_group>(operand_address);
  } else {
    game_call<GameFn::display_slot_remove_group>(operand.key().get());
  }
}

void ai_set_computer_control(std::uint32_t operand) {
  // The temporary operand is gone before trace_control_mode jumps, so it holds no guest stack
  // across the jump.
  const std::uint32_t mode = ai_operand_word(operand);
  if (ai_tracing()) {
    game_call<GameFn::debug_printf>(kControlTraceFormat);
    // After a false result the function has already been left through the table, so the steps
    // below must not run. Modes of 4 or more skip the name and go on.
    if (mode < kControlModes && !trace_control_mode(mode)) return;
  }
  if (mode == kAiControlKeepStepping) AiInterpreterState::repeat.set(1);
  if (mode == kAiControlHandOver) {
    // Tested before repeat is cleared: a second hand-over in a row finds 0 and leaves
    // player_handed_over alone.
    if (AiInterpreterState::repeat.get() != 0) AiInterpreterState::player_handed_over.set(1);
    AiInterpreterState::repeat.set(0);
  }
  game_call<GameFn::player_ai_control_set>(mode);
}
