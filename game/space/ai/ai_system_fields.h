// The field of one of the running ship's systems that an
// `AiSystemFieldOperand` names, as the condition that tests it and the
// action that changes it both find it, each with format texts of its own.
#pragma once

#include <cstdint>
#include <optional>

#include "game/space/ai/ai_condition_records.h"

struct AiSystemFieldFormats {
  // Traces of the operand, in the order written.
  std::uint32_t title, index, set, code, value;
  // Debug lines: no system set, an index outside it, an unknown field.
  std::uint32_t no_set, bad_index, bad_field;
};

// The traces of the operand (the caller decides whether the program is
// traced). The set line passes a whole system set by value; the game copies
// it from memory it has not set yet, and it is shown zeroed here.
void ai_trace_system_field(const AiSystemFieldOperand& operand,
                           const AiSystemFieldFormats& formats);

// The field; none, after its debug line, when the ship has no system set,
// the index lies outside 0 to the count less one, or the field is unknown.
std::optional<GuestField<std::int32_t>> ai_system_field(const AiSystemFieldOperand& operand,
                                                        const AiSystemFieldFormats& formats);
