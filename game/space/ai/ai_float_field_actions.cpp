/*
 * Changes a float of the running ship (approach value, position coordinate or goal-point
 * coordinate) by an operation and value taken from the operand. Each action resolves the source to
 * a value, then `apply_float` picks the operation through the game's case table and stores the
 * result. That table can send control out of the action, so a false result means the caller must
 * return at once. The goal action also maintains the goal-point flag and requests a camera shot
 * when the new point is not near a ship.
 */
#include "game/space/ai/ai_float_field_actions.h"

#include <optional>

#include "game/binding/game_function.h"
#include "game/space/ai/ai_arithmetic.h"
#include "game/space/ai/ai_comparisons.h"
#include "game/space/ai/ai_program_walk.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/machine_arithmetic.h"

namespace {

// Texts of the game's data.
constexpr std::uint32_t kApproachTraceFormat = 0x4FA3F2;
constexpr std::uint32_t kApproachCodeTraceFormat = 0x4FA405;
constexpr std::uint32_t kApproachSourceFormat = 0x4FA41A;
constexpr std::uint32_t kApproachCodeFormat = 0x4FA449;
// 24-byte names of the operation codes, for traces, at this address + 24 ×
// code.
constexpr std::uint32_t kArithmeticNames = 0x56604C;

// Traces of a coordinate action: the action, its source, axis and
// immediate; then its debug lines.
struct CoordinateFormats {
  std::uint32_t title, source, axis, immediate;
  // These two are written whatever the trace flag; the four above only while tracing.
  std::uint32_t bad_source, bad_code;
};
constexpr CoordinateFormats kPositionFormats{0x4FA476, 0x4FA48C, 0x4FA4A4,
                                             0x4FA4B7, 0x4FA4CA, 0x4FA4FC};
constexpr CoordinateFormats kGoalFormats{0x4FA529, 0x4FA53A, 0x4FA552,
                                         0x4FA565, 0x4FA578, 0x4FA5AB};

// Five cases accept codes 10 to 14. Code 12 has index 2 and reads the entry at 0x47E9E4 + 8; if
// that holds 0x47E990, the third case, the operation is subtract.
constexpr AiArithmeticTable<5> kApproachCases{0x47E9E4,
                                              {0x47E964, 0x47E977, 0x47E990, 0x47E9A6, 0x47E9BC}};
constexpr AiArithmeticTable<5> kPositionCases{0x47EC38,
                                              {0x47EBE8, 0x47EBF5, 0x47EC01, 0x47EC0D, 0x47EC19}};
constexpr AiArithmeticTable<5> kGoalCases{0x47EEC0,
                                          {0x47EE72, 0x47EE7F, 0x47EE8B, 0x47EE97, 0x47EEA3}};

// f32 of the game's data: a ship's radius over its size.
constexpr GuestField<float> kNearShipFactor{0x4FA5D8};

// The shot the goal point asks for, and the bit that raises its priority.
constexpr std::int32_t kGoalShotKind = 4;
constexpr std::int32_t kGoalShotPriorityBit = 0x2000;

void trace_coordinate_operand(const AiPositionOperand& operand, const CoordinateFormats& formats) {
  game_call<GameFn::debug_printf>(formats.title);
  game_call<GameFn::debug_printf>(formats.source, operand.source().get());
  game_call<GameFn::debug_printf>(formats.axis, operand.axis().get());
  game_call<GameFn::debug_printf>(formats.immediate,
                                  static_cast<double>(operand.immediate().get()));
}

// The unknown choice is still returned after its debug line, and the actions then work with the
// value 0.
AiSourceChoice choose_source(std::int32_t source, std::uint32_t bad_source_format) {
  const AiSourceChoice choice = ai_choose_source(source);
  if (choice.kind == AiSourceChoice::Kind::unknown)
    game_call<GameFn::debug_printf>(bad_source_format);
  return choice;
}

// The component (0 to 2) that the operand's axis names; none for an axis
// outside 1 to 3.
std::optional<std::uint32_t> coordinate_of(const AiPositionOperand& operand) {
  const std::int32_t axis = operand.axis().get();
  if (axis < AiPositionOperand::kFirstAxis || axis > AiPositionOperand::kLastAxis)
    return std::nullopt;
  return static_cast<std::uint32_t>(axis - AiPositionOperand::kFirstAxis);
}

// The operand's value on `axis`: its immediate, or that coordinate of the
// position of the ship its source selects; 0 without either.
float coordinate_value(const AiSourceChoice& source, const AiPositionOperand& operand,
                       std::uint32_t axis) {
  // The 0 stands in for an unknown source or a missing target, so assign clears the destination
  // and add leaves its value. A selected ship supplies its position even when the destination is a
  // goal point.
  return ai_source_value(
             source, operand.immediate().get(),
             [axis](const ShipRecord& ship) { return ship.position().component(axis).get(); })
      .value_or(0.0f);
}

// destination op value, stored as an f32; a bad code writes its debug line
// and leaves the destination. False when the function has left through the
// table, `layout` given back first.
bool apply_float(const GuestField<float>& destination, long double value,
                 const AiArithmeticTable<5>& cases, std::int32_t code,
                 std::uint32_t bad_code_format, AiOperand& layout) {
  // Resolved before the destination is touched, so a bad code or a departure through the table
  // leaves it unchanged.
  const AiArithmeticChoice choice = ai_choose_arithmetic(cases, code, layout);
  switch (choice.kind) {
    case AiArithmeticChoice::Kind::operation:
      // The operation runs in extended precision and is rounded once, when stored as an f32.
      destination.set(
          static_cast<float>(ai_float_arithmetic(choice.operation, destination.get(), value)));
      return true;
    case AiArithmeticChoice::Kind::bad_code:
      game_call<GameFn::debug_printf>(bad_code_format);
      // True means only that control is still here, not that something was stored; the goal action
      // carries on after a bad code.
      return true;
    case AiArithmeticChoice::Kind::left: break;
  }
  return false;
}

}  // namespace

void ai_adjust_ship_value(std::uint32_t operand_address) {
  // Not const, unlike in the conditions, because leaving through the table has to give the
  // operand's guest stack back first.
  AiOperand layout(operand_address, AiShipValueOperand::kBytes);
  const AiShipValueOperand operand(layout.address());
  if (ai_tracing()) {
    game_call<GameFn::debug_printf>(kApproachTraceFormat);
    game_call<GameFn::debug_printf>(
        kApproachCodeTraceFormat,
        kArithmeticNames + 24 * static_cast<std::uint32_t>(operand.operation().get()),
        operand.immediate().get());
  }
  const AiSourceChoice source = choose_source(operand.source().get(), kApproachSourceFormat);
  // A ship's distance is chopped to an integer before use, but the arithmetic is in floating
  // point: 10 divided by an immediate 4 stores 2.5, and 7.9 less its own chopped value stores
  // about 0.9.
  const std::int32_t value =
      ai_source_value(source, operand.immediate().get(), [](const ShipRecord& ship) {
        return x87_truncate<std::int32_t>(ship.nearest_distance().get());
      }).value_or(0);
  // The result can be ignored because nothing follows the call.
  apply_float(ai_running_ship().nearest_distance(), value, kApproachCases,
              operand.operation().get(), kApproachCodeFormat, layout);
}

void ai_adjust_position(std::uint32_t operand_address) {
  AiOperand layout(operand_address, AiPositionOperand::kBytes);
  const AiPositionOperand operand(layout.address());
  if (ai_tracing()) trace_coordinate_operand(operand, kPositionFormats);
  const AiSourceChoice source = choose_source(operand.source().get(), kPositionFormats.bad_source);
  const std::optional<std::uint32_t> axis = coordinate_of(operand);
  // A bad axis ends the action without a debug line, though an unknown source has already been
  // reported above.
  if (!axis) return;
  // With axis 2, source -24 and code 11, when the table picks add, the target's y is subtracted
  // from the running ship's y.
  apply_float(ai_running_ship().position().component(*axis),
              coordinate_value(source, operand, *axis), kPositionCases, operand.operation().get(),
              kPositionFormats.bad_code, layout);
}

void ai_adjust_goal_point(std::uint32_t operand_address) {
  AiOperand layout(operand_address, AiPositionOperand::kBytes);
  const AiPositionOperand operand(layout.address());
  if (ai_tracing()) trace_coordinate_operand(operand, kGoalFormats);
  const AiSourceChoice source = choose_source(operand.source().get(), kGoalFormats.bad_source);
  const std::optional<std::uint32_t> axis = coordinate_of(operand);
  if (!axis) return;
  const ShipRecord ship = ai_running_ship();
  // Set before the value is known, so it stays set when the code is bad or the target is missing.
  ship.has_camera_point().set(1);
  // Applies only to a source that names an existing target. The kind is tested first so that the
  // game function is not called with ship 0; its answer is taken from the low byte alone. A
  // faded-out target clears the flag and leaves the coordinates as they were.
  if (source.names_target && source.kind == AiSourceChoice::Kind::ship &&
      (game_call<GameFn::ship_is_faded_out>(source.ship) & 0xFFu) != 0) {
    ship.has_camera_point().set(0);
    return;
  }
  // After a departure through the table, neither the nearness test nor the shot request may run.
  if (!apply_float(ship.camera_point().component(*axis), coordinate_value(source, operand, *axis),
                   kGoalCases, operand.operation().get(), kGoalFormats.bad_code, layout))
    return;
  // Tests the whole point after one coordinate has changed. The search does not exclude the
  // running ship, so a goal close to that ship can suppress the shot too.
  if ((game_call<GameFn::ai_point_near_ship>(ship.camera_point().address()) & 0xFFu) != 0) return;
  // The bit is added only to the argument; the ship's own selection is not written.
  game_call<GameFn::camera_request_shot>(ship.address(), kGoalShotKind,
                                         ship.selection().get() | kGoalShotPriorityBit);
}

// Walks the ship list and answers 1 at the first ship whose scaled size reaches past the point, or
// 0 for a null point or when no ship is near.
std::uint32_t ai_point_near_ship(std::uint32_t point) {
  if (point == 0) return 0;
  const ShipList list(kShipListPointer.get());
  const std::uint32_t count = list.ships_to_walk();
  for (std::uint32_t slot = 0; slot < count; ++slot) {
    const ShipRecord ship(list.ship(slot).get());
    // Rounded to f32 before the test, so that radius and distance are compared at the same
    // precision.
    const auto radius =
        static_cast<float>(static_cast<long double>(kNearShipFactor.get()) * ship.size().get());
    const float distance =
        float_from_result(game_call<GameFn::vec3_distance>(ship.position().address(), point));
    // Strict: a point exactly at the radius is not near. This is a native comparison, so a NaN
    // distance is not near either, whereas `ai_compares` would count it as less.
    if (distance < radius) return 1;
    // Reached after each ship that is not near, so a requested poll need not wait for the whole
    // list to be walked.
    rt_poll_if_requested();
  }
  return 0;
}
