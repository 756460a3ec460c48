// The space visit made a fight that the player loses (the generator's
// --space-fight): the ship AI's condition and action tables whole, the
// case tables of its arithmetic, and programs that use them.
//
// The raider runs every condition and every action of the tables once, and
// the interpreter's own flow (rule levels, a call and its return, a
// continuation, a pass, a label choice), fades out and back in, then fires
// its beams at the player every second; the heavy fires volleys of
// projectiles at the player, then its beams too, both once the player's
// crippled ship has recovered (space_fight_power_data.cpp). The player's
// program puts a group and an entry into the display slots, tries a warp
// through either routine (which its drive, too weak for one, refuses) and
// hands the ship over.
//
// The opponents' beam mounts hold far more than any shield and the
// player's systems weigh next to nothing: every beam step breaks the
// shield it meets (the shields hold 100, a step deals hundreds at the
// fight's distance), goes through the four damage classes behind it
// (losing at most 34 and a weight of 1 in each) and reaches the critical
// damage, whose draws end the ship within a few volleys: the ship is lost.
#include <bit>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/ai_program_records.h"
#include "game/records/ship_records.h"
#include "game/space/ai/ai_scene_actions.h"
#include "game/space/ai/ai_warp_action.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/tactics_builder.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"

namespace {

// The condition table: every condition handler at an opcode of its own (the
// timer where the common install has it), the unsupported condition in
// every other slot.
struct Opcode {
  std::uint32_t opcode;
  GameFn handler;
};
constexpr std::uint32_t kTestShipFlag = 0, kUnsupportedCondition = 1, kTimer = 2, kNeverNoted = 3,
                        kSystemField = 4, kPosition = 5, kAngle = 6, kShipValue = 7,
                        kGoalDistance = 8, kTargetDistance = 9, kChance = 10, kNeverNoted2 = 11;
constexpr Opcode kConditions[] = {
    {kTestShipFlag, GameFn::ai_test_ship_flag},
    {kUnsupportedCondition, GameFn::ai_unsupported_condition},
    {kTimer, GameFn::ai_timer_elapsed},
    {kNeverNoted, GameFn::ai_never_noted},
    {kSystemField, GameFn::ai_compare_system_field},
    {kPosition, GameFn::ai_compare_position},
    {kAngle, GameFn::ai_compare_angle},
    {kShipValue, GameFn::ai_compare_ship_value},
    {kGoalDistance, GameFn::ai_compare_goal_distance},
    {kTargetDistance, GameFn::ai_compare_target_distance},
    {kChance, GameFn::ai_chance},
    {kNeverNoted2, GameFn::ai_never_noted_2},
};

// The action table likewise, the fire action and the computer control's
// where the common install has them, the unsupported action in every other
// slot (among them those of the actions the interpreter performs itself).
constexpr std::uint32_t kDebugText = 1, kStartWarp = 4, kDoNothingNoted = 5, kAdjustShipValue = 6,
                        kAdjustPosition = 7, kAdjustGoalPoint = 8, kAdjustEvasion = 9,
                        kAdjustSystemField = 11, kPanelText = 12, kTargetKind = 13, kFade = 14,
                        kDoNothingNoted2 = 15, kSetTrace = 16, kSecondarySlot = 17, kFire = 20,
                        kComputerControl = 31;
// A slot of the unsupported action.
constexpr std::uint32_t kUnsupportedAction = 0;
constexpr Opcode kActions[] = {
    {kDebugText, GameFn::ai_debug_text},
    {kStartWarp, GameFn::ai_start_warp},
    {kDoNothingNoted, GameFn::ai_do_nothing_noted},
    {kAdjustShipValue, GameFn::ai_adjust_ship_value},
    {kAdjustPosition, GameFn::ai_adjust_position},
    {kAdjustGoalPoint, GameFn::ai_adjust_goal_point},
    {kAdjustEvasion, GameFn::ai_adjust_evasion_offset},
    {kAdjustSystemField, GameFn::ai_adjust_system_field},
    {kPanelText, GameFn::ai_post_panel_text},
    {kTargetKind, GameFn::ai_target_ship_of_kind},
    {kFade, GameFn::ai_set_fade},
    {kDoNothingNoted2, GameFn::ai_do_nothing_noted_2},
    {kSetTrace, GameFn::ai_set_trace},
    {kSecondarySlot, GameFn::ai_toggle_secondary_slot},
    {kFire, GameFn::ai_fire_weapon},
    {kComputerControl, GameFn::ai_set_computer_control},
};

void lay_out_handler_tables() {
  for (std::uint32_t opcode = 0; opcode < kAiConditionHandlers; ++opcode)
    wr32(kAiConditionTable + 4 * opcode, guest_address_of(GameFn::ai_unsupported_condition));
  for (const Opcode& condition : kConditions)
    wr32(kAiConditionTable + 4 * condition.opcode, guest_address_of(condition.handler));
  for (std::uint32_t opcode = 0; opcode < kAiActionHandlers; ++opcode)
    wr32(kAiActionTable + 4 * opcode, guest_address_of(GameFn::ai_unsupported));
  for (const Opcode& action : kActions)
    wr32(kAiActionTable + 4 * action.opcode, guest_address_of(action.handler));
}

// The case tables of the actions' arithmetic (codes 10 up: assign, add,
// subtract, multiply, divide, and for the integer actions the shifts).
struct ArithmeticCases {
  std::uint32_t table;
  std::vector<std::uint32_t> cases;
};
const ArithmeticCases kArithmeticCases[] = {
    {0x47E9E4, {0x47E964, 0x47E977, 0x47E990, 0x47E9A6, 0x47E9BC}},
    {0x47EC38, {0x47EBE8, 0x47EBF5, 0x47EC01, 0x47EC0D, 0x47EC19}},
    {0x47EEC0, {0x47EE72, 0x47EE7F, 0x47EE8B, 0x47EE97, 0x47EEA3}},
    {0x47F234, {0x47F1D4, 0x47F1DF, 0x47F1EA, 0x47F1F5, 0x47F201, 0x47F212, 0x47F21A}},
    {0x47F490, {0x47F421, 0x47F431, 0x47F441, 0x47F451, 0x47F463}},
};
constexpr std::uint32_t kAssign = 10, kAdd = 11;

void lay_out_arithmetic_cases() {
  for (const ArithmeticCases& table : kArithmeticCases)
    for (std::uint32_t i = 0; i < table.cases.size(); ++i)
      wr32(table.table + 4 * i, table.cases[i]);
}

// Operand words: a float's bits, and words followed by a text.
std::uint32_t float_word(float value) { return std::bit_cast<std::uint32_t>(value); }

std::vector<std::uint32_t> words_and_text(std::vector<std::uint32_t> words, std::string_view text) {
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  bytes.resize((text.size() / 4 + 1) * 4, 0);
  for (std::size_t i = 0; i < bytes.size(); i += 4)
    words.push_back(bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 |
                    static_cast<std::uint32_t>(bytes[i + 3]) << 24);
  return words;
}

// Operand codes: comparisons, value sources, axes, measures.
constexpr std::uint32_t kGreater = 1, kLess = 4, kNotEqual = 6;
constexpr std::uint32_t kImmediate = 0, kTargetSource = 24;
constexpr std::uint32_t kFirstAxis = 1, kFirstAngle = 11, kStraightLine = 6;
constexpr std::uint32_t kLevelField = 0, kSecondValueField = 1;
constexpr std::uint32_t kRemoveCurrentLevel = 21;
constexpr std::uint32_t kFadeOut = 1, kFadeIn = 0;
// A kind no ship of the scene has: the raider keeps its target.
constexpr std::uint32_t kAbsentKind = 7;

constexpr std::uint32_t kUnitsPerSecond = 291;

// A timer rule which, once `seconds` have passed, takes the program once
// past the label that ends the sequence it stands in.
void wait_seconds(TacticsBuilder& tactics, std::uint32_t seconds, const char* label) {
  tactics.rule(kTimer, {seconds * kUnitsPerSecond, 0});
  const std::uint32_t jump = tactics.jump(0, kAiJumpOnce);
  tactics.label(label, 0);
  tactics.set_operand_word(jump, 1, tactics.next_offset());
}

// Every condition once, each as a rule of a level of its own that does
// nothing noted when it holds; the level's rules removed and the level
// left after.
void check_every_condition(TacticsBuilder& tactics) {
  tactics.action(kAiPushRuleLevel);
  const std::pair<std::uint32_t, std::vector<std::uint32_t>> rules[] = {
      {kTestShipFlag, {}},
      {kUnsupportedCondition, {}},
      {kNeverNoted, {}},
      {kSystemField, {0, kLevelField, 0, kNotEqual}},
      {kPosition, {kFirstAxis, kImmediate, float_word(0.0F), kGreater}},
      {kAngle, {kNotEqual, kFirstAngle, kTargetSource, 0}},
      {kShipValue, {0, kImmediate, kGreater}},
      {kGoalDistance, {kStraightLine, 0, float_word(100.0F), kLess}},
      {kTargetDistance, {kLess, float_word(10000.0F)}},
      {kChance, {2}},
      {kNeverNoted2, {}},
  };
  for (const auto& [condition, operand] : rules) {
    tactics.rule(condition, operand);
    tactics.action(kDoNothingNoted);
  }
  tactics.action(kAiRemoveRules, {kRemoveCurrentLevel});
  tactics.action(kAiPopRuleLevel);
}

// Every action of the table that leaves the fight as it is: values changed
// by nothing, a goal point set and cleared, texts, a target of a kind that
// is not there, traces off.
void take_every_action(TacticsBuilder& tactics) {
  tactics.action(kDebugText, words_and_text({0}, "raider checks"));
  tactics.action(kStartWarp, {1});
  tactics.action(kAdjustShipValue, {0, kImmediate, kAdd});
  tactics.action(kAdjustPosition, {kFirstAxis, kImmediate, float_word(0.0F), kAdd});
  tactics.action(kAdjustGoalPoint, {kFirstAxis, kTargetSource, float_word(0.0F), kAssign});
  tactics.action(kAiClearGoalPoint);
  tactics.action(kAdjustEvasion, {kAdd, kFirstAngle, kImmediate, 0});
  tactics.action(kAdjustSystemField, {0, kSecondValueField, 0, kAdd});
  tactics.action(kPanelText, words_and_text({0}, "Raider closing"));
  tactics.action(kTargetKind, {kAbsentKind});
  tactics.action(kDoNothingNoted2);
  tactics.action(kSetTrace, {0});
  tactics.action(kUnsupportedAction);
}

// The opponents hold their fire until the player's ship has recovered
// (space_fight_power_data.cpp): the heavy's first volley comes 76 s after
// the scene's start, the beams from 78 s on.
constexpr std::uint32_t kFirstVolleySeconds = 76;

// The raider: the checks, the flow, a while later a fade out and in, then
// beams every second from 78 s after the scene's start.
Bytes fight_raider_program() {
  TacticsBuilder tactics;
  check_every_condition(tactics);
  // A call into the actions, which return; a pass; a choice of the first
  // label, which jumps on.
  const std::uint32_t call = tactics.call(0);
  tactics.flow(kAiPass);
  const std::uint32_t over = tactics.jump(0);
  const std::uint32_t actions = tactics.next_offset();
  take_every_action(tactics);
  tactics.action(kAiReturn);
  tactics.set_operand_word(call, 1, actions);
  tactics.set_operand_word(over, 1, tactics.next_offset());
  const std::uint32_t choice = tactics.choose(kAiChooseFirst, 0, {0});
  tactics.set_operand_word(choice, 4, tactics.next_offset());
  wait_seconds(tactics, 4, "HOLD");
  tactics.action(kFade, {kFadeOut});
  wait_seconds(tactics, 2, "FADED");
  tactics.action(kFade, {kFadeIn});
  // A continuation, which the end of the wait's sequence takes: the fire
  // rule, stepped once the wait is over.
  const std::uint32_t continuation = tactics.continuation(0);
  wait_seconds(tactics, kFirstVolleySeconds - 4, "BACK");
  tactics.set_operand_word(continuation, 1, tactics.next_offset());
  tactics.rule(kTimer, {kUnitsPerSecond, 0});
  tactics.action(kFire, {kAiFireBeams});
  tactics.label("START", 0);
  return tactics.bytes();
}

// The heavy: two volleys of projectiles, 76 and 79 s after the scene's
// start, then beams every second from 82 s on.
Bytes fight_heavy_program() {
  TacticsBuilder tactics;
  wait_seconds(tactics, kFirstVolleySeconds, "START");
  tactics.action(kFire, {kAiFireProjectiles});
  wait_seconds(tactics, 3, "VOLLEY");
  tactics.action(kFire, {kAiFireProjectiles});
  wait_seconds(tactics, 3, "BEAMS");
  tactics.rule(kTimer, {kUnitsPerSecond, 0});
  tactics.action(kFire, {kAiFireBeams});
  tactics.label("REST", 0);
  return tactics.bytes();
}

// The player's: a group of display slots and an entry in it, a warp through
// either warp routine, both of which the ship's drive refuses, then the ship
// handed over.
Bytes fight_player_program() {
  TacticsBuilder tactics;
  tactics.action(kComputerControl, {kAiControlKeepStepping});
  tactics.action(kSecondarySlot, words_and_text({0, 1, 0, 1}, "Tactics"));
  const std::uint32_t entry = tactics.menu_entry(kAiJump, 0, true, "Evade");
  tactics.action(kStartWarp, {1});
  tactics.action(kStartWarp, {kAiSecondWarpRoutine});
  tactics.action(kComputerControl, {kAiControlHandOver});
  const std::uint32_t start = tactics.next_offset();
  tactics.set_operand_word(entry, 2, start);
  tactics.label("START", 0);
  return tactics.bytes();
}

// The systems: the opponents' launchers loaded and their beam mounts far
// stronger than a shield; the player's systems of weight 1.
constexpr std::uint32_t kPlayerTemplate = 0x562A28;
constexpr std::uint32_t kOtherTemplate = 0x563F7C;
constexpr std::int32_t kFightLaunchers[] = {4, 5};
constexpr std::int32_t kLoadedLauncher = 100;
constexpr std::int32_t kFightBeamMounts[] = {8, 9};
constexpr std::int32_t kStrongMount = 30000;
constexpr std::int32_t kLightSystem = 1;

ShipSystem fight_template_system(std::uint32_t address, std::int32_t id) {
  return ShipSystem(address + ShipSystem::kBytes * static_cast<std::uint32_t>(id));
}

void lay_out_fight_systems() {
  for (const std::int32_t id : kFightLaunchers) {
    const ShipSystem launcher = fight_template_system(kOtherTemplate, id);
    launcher.value().set(kLoadedLauncher);
    launcher.value2().set(kLoadedLauncher);
  }
  for (const std::int32_t id : kFightBeamMounts) {
    const ShipSystem mount = fight_template_system(kOtherTemplate, id);
    mount.value().set(kStrongMount);
    mount.value2().set(kStrongMount);
    mount.maximum().set(kStrongMount);
  }
  for (std::int32_t id = 0; id < ShipSystemSet::kPlayerSystems; ++id)
    fight_template_system(kPlayerTemplate, id).weight().set(kLightSystem);
}

}  // namespace

void lay_out_space_fight(InstallFiles& files) {
  lay_out_handler_tables();
  lay_out_arithmetic_cases();
  put_ship_programs(files, {fight_player_program(), fight_raider_program(), fight_heavy_program()},
                    "F");
  lay_out_fight_systems();
  lay_out_fight_power();
  lay_out_space_fight_objects(files);
}
