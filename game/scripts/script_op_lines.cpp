/*
 * Prints a handler's start line and turns the instruction's stop byte into the result word, which
 * a handler can return directly.
 */
#include "game/scripts/script_op_lines.h"

#include <string>

#include "game/records/script_result.h"
#include "game/shell/own_debug_line.h"
#include "game/location_objects/script_records.h"
#include "runtime/machine/guest_memory.h"

void print_handler_line(std::string_view handler, std::uint32_t instruction) {
  // The name becomes part of the format, so a percent sign in it would be read as a conversion.
  debug_line_of_own_format(std::string(handler) + " %d %d\n",
                           std::int32_t{rds8(instruction + kInstructionOrder)},
                           std::int32_t{rds8(instruction + kInstructionByte8)});
}

std::uint32_t handler_stop_check(std::string_view handler, std::uint32_t instruction,
                                 std::uint32_t result) {
  if (rd8(instruction + kInstructionStop) == 0) return result;
  debug_line_of_own_format(std::string(handler) + ": stop\n");
  return kScriptStopped;
}
