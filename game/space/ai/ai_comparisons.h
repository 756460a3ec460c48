// What the ship AI's conditions share: the operators each of them accepts,
// the comparisons as the x87 makes them, the running ship and its target,
// and the value that an `AiValueSource` selects.
#pragma once

#include <cstdint>
#include <optional>

#include "game/space/ai/ai_condition_records.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/x87_convert.h"

// The operator of `code` when it lies between greater and `last`; for any
// other code the error trace of `bad_operator_format` (written whatever the
// trace flag) and none.
std::optional<CompareOperator> ai_compare_operator(std::int32_t code, CompareOperator last,
                                                   std::uint32_t bad_operator_format);

// The operator's name entry, as traces pass it.
inline std::uint32_t ai_compare_operator_name(std::int32_t code) {
  return kCompareOperatorNames + 24 * static_cast<std::uint32_t>(code);
}

// Whether `order` (the left side against the right, as FCOM leaves it)
// satisfies `op`. The condition bits decide: an unordered comparison (a NaN
// on either side) is equal and less at once, so equal, less and less or
// equal hold and greater, greater or equal and not equal do not.
bool ai_order_satisfies(X87Order order, CompareOperator op);

// `left` op `right` in the x87's extended format; integers widen exactly.
inline bool ai_compares(long double left, CompareOperator op, long double right) {
  return ai_order_satisfies(x87_compare(left, right), op);
}

// The ship whose program runs, and its target (0 for none), as the
// interpreter left them.
ShipRecord ai_running_ship();
std::uint32_t ai_running_target();

// What a source word selects.
struct AiSourceChoice {
  enum class Kind {
    immediate,
    ship,
    // A code outside 0, 24, 25, 26 and their negatives.
    unknown,
    // The target while the running ship has none.
    no_target,
  };
  Kind kind;
  // The selected ship while `kind` is ship.
  std::uint32_t ship;
  bool negated;
  // The source names the target (and, with `kind` ship, the target is there).
  bool names_target = false;
};
AiSourceChoice ai_choose_source(std::int32_t source);

// A value's negation: the float's sign inverted, the integer's two's
// complement (wrapping).
inline float ai_negated(float value) { return -value; }
inline std::int32_t ai_negated(std::int32_t value) {
  return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(value));
}

// The value `choice` selects: `immediate`, or what `attribute` reads of the
// selected ship, negated for a negative source; none for an unknown source
// or a missing target.
template <typename T, typename Attribute>
std::optional<T> ai_source_value(const AiSourceChoice& choice, T immediate, Attribute attribute) {
  std::optional<T> value;
  if (choice.kind == AiSourceChoice::Kind::immediate) value = immediate;
  if (choice.kind == AiSourceChoice::Kind::ship) value = attribute(ShipRecord(choice.ship));
  if (value && choice.negated) value = ai_negated(*value);
  return value;
}
