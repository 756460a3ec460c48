// The arithmetic of the ship AI's actions: an action's operation code less
// 10 indexes a table of case addresses in the game's code, one table per
// action, and the entry read there picks the operation by being one of the
// action's cases. A code past the table is the action's error; an entry
// that is none of its cases continues at that address through the jump
// dispatcher, and the action ends there.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "game/binding/game_function.h"
#include "game/space/ai/ai_program_walk.h"
#include "runtime/machine/guest_memory.h"

// In the order of the cases of an action's table; the shifts only in the
// tables of integer actions.
enum class AiArithmetic { assign, add, subtract, multiply, divide, shift_right, shift_left };

inline constexpr std::int32_t kFirstAiArithmeticCode = 10;

// An action's table and the guest addresses of its cases, in the order of
// `AiArithmetic`.
template <std::size_t Cases>
struct AiArithmeticTable {
  std::uint32_t table;
  std::array<std::uint32_t, Cases> cases;
};

struct AiArithmeticChoice {
  enum class Kind {
    operation,
    // The code lies outside the table.
    bad_code,
    // The entry was no case: the running function has left through it.
    left,
  };
  Kind kind;
  AiArithmetic operation;
};

// The operation that `code` picks from `table`. Before an entry that is no
// case is jumped to, `operand` gives its guest stack back.
template <std::size_t Cases>
AiArithmeticChoice ai_choose_arithmetic(const AiArithmeticTable<Cases>& table, std::int32_t code,
                                        AiOperand& operand) {
  const std::uint32_t index =
      static_cast<std::uint32_t>(code) - static_cast<std::uint32_t>(kFirstAiArithmeticCode);
  if (index >= Cases) return {AiArithmeticChoice::Kind::bad_code, AiArithmetic::assign};
  const std::uint32_t entry = rd32(table.table + 4 * index);
  for (std::size_t i = 0; i < Cases; ++i)
    if (entry == table.cases[i])
      return {AiArithmeticChoice::Kind::operation, static_cast<AiArithmetic>(i)};
  operand.give_back();
  leave_by_jump(entry);
  return {AiArithmeticChoice::Kind::left, AiArithmetic::assign};
}

// `current` op `value` in the x87's extended format: a division by 0 gives
// an infinity or a NaN. The float tables hold no shifts; they keep `current`.
long double ai_float_arithmetic(AiArithmetic operation, long double current, long double value);

// `current` op `value` in 32 bits, wrapping; shifts by `value` & 31. A
// division by 0, or of the most negative value by -1, stops the game with
// the divide error at `divide_site`.
std::int32_t ai_integer_arithmetic(AiArithmetic operation, std::int32_t current, std::int32_t value,
                                   std::uint32_t divide_site);
