// The operands of the ship AI's conditions and the two codes they share:
// how a condition compares (`CompareOperator`) and where its value comes
// from (`AiValueSource`). A condition handler receives the guest address of
// its operand, the bytes behind the rule's 12-byte head, and reads it through
// `AiOperand` (ai_program_walk.h) as a layout of the operand's kBytes.
//
// The actions that change the same attribute of the running ship read the
// same operands, with their arithmetic code (ai_arithmetic.h) in the word
// where a condition keeps its operator: `operation` names that word.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// How a condition compares its left side (the running ship's attribute or
// a measured distance) with its right side (the value).
enum class CompareOperator : std::int32_t {
  greater = 1,
  greater_or_equal = 2,
  equal = 3,
  less = 4,
  less_or_equal = 5,
  not_equal = 6,
};

// Where a condition's value comes from. A negative source selects what its
// absolute value selects, negated.
enum class AiValueSource : std::int32_t {
  immediate = 0,
  target = 24,
  running_ship = 25,
  // The target again, under a second code.
  target_too = 26,
};

// 24-byte names of the operators, for traces, at this address + 24 × code.
inline constexpr std::uint32_t kCompareOperatorNames = 0x565FA4;

// A field of one of the running ship's systems against an integer.
class AiSystemFieldOperand : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 16;
  // Codes of `field`.
  static constexpr std::int32_t kLevelField = 0;
  static constexpr std::int32_t kSecondValueField = 1;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int32_t> system_index() const { return field<std::int32_t>(0); }
  constexpr GuestField<std::int32_t> system_field() const { return field<std::int32_t>(4); }
  constexpr GuestField<std::int32_t> value() const { return field<std::int32_t>(8); }
  constexpr GuestField<std::int32_t> compare() const { return field<std::int32_t>(12); }
  constexpr GuestField<std::int32_t> operation() const { return field<std::int32_t>(12); }
};

// A coordinate of the running ship against a float.
class AiPositionOperand : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 16;
  // Codes of `axis`: x, y and z.
  static constexpr std::int32_t kFirstAxis = 1;
  static constexpr std::int32_t kLastAxis = 3;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int32_t> axis() const { return field<std::int32_t>(0); }
  constexpr GuestField<std::int32_t> source() const { return field<std::int32_t>(4); }
  constexpr GuestField<float> immediate() const { return field<float>(8); }
  constexpr GuestField<std::int32_t> compare() const { return field<std::int32_t>(12); }
  constexpr GuestField<std::int32_t> operation() const { return field<std::int32_t>(12); }
};

// An angle word of the running ship against an integer.
class AiAngleOperand : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 16;
  // Codes of `axis`: heading, pitch and bank.
  static constexpr std::int32_t kFirstAxis = 11;
  static constexpr std::int32_t kLastAxis = 13;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int32_t> compare() const { return field<std::int32_t>(0); }
  constexpr GuestField<std::int32_t> operation() const { return field<std::int32_t>(0); }
  constexpr GuestField<std::int32_t> axis() const { return field<std::int32_t>(4); }
  constexpr GuestField<std::int32_t> source() const { return field<std::int32_t>(8); }
  constexpr GuestField<std::int32_t> immediate() const { return field<std::int32_t>(12); }
};

// The running ship's approach value against an integer.
class AiShipValueOperand : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 12;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int32_t> immediate() const { return field<std::int32_t>(0); }
  constexpr GuestField<std::int32_t> source() const { return field<std::int32_t>(4); }
  constexpr GuestField<std::int32_t> compare() const { return field<std::int32_t>(8); }
  constexpr GuestField<std::int32_t> operation() const { return field<std::int32_t>(8); }
};

// How `ai_compare_goal_distance` measures the way to the goal point.
enum class DistanceMeasure : std::int32_t {
  x = 1,
  y = 2,
  z = 3,
  smallest_axis = 4,
  largest_axis = 5,
  straight_line = 6,
};

// 24-byte names of the measures, for traces, at this address + 24 × code.
inline constexpr std::uint32_t kDistanceMeasureNames = 0x5661E4;

// The distance to the running ship's goal point against a float.
class AiGoalDistanceOperand : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 16;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int32_t> measure() const { return field<std::int32_t>(0); }
  // Only the trace shows it.
  constexpr GuestField<std::uint32_t> shown() const { return field<std::uint32_t>(4); }
  constexpr GuestField<float> value() const { return field<float>(8); }
  constexpr GuestField<std::int32_t> compare() const { return field<std::int32_t>(12); }
};

// The distance to the running ship's target against a float.
class AiTargetDistanceOperand : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 8;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int32_t> compare() const { return field<std::int32_t>(0); }
  constexpr GuestField<float> value() const { return field<float>(4); }
};

// A periodic timer. Its deadline lives in the program's data beside the
// period, so every loaded program keeps its own, from the value the
// resource holds on.
class AiTimerOperand : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 8;
  static constexpr std::int32_t kNotArmed = 0;
  using GuestRecord::GuestRecord;

  // Game-clock units.
  constexpr GuestField<std::int32_t> period() const { return field<std::int32_t>(0); }
  // A game-clock value, or kNotArmed.
  constexpr GuestField<std::int32_t> deadline() const { return field<std::int32_t>(4); }
};

// About one chance in `n`.
class AiChanceOperand : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 4;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int32_t> n() const { return field<std::int32_t>(0); }
};
