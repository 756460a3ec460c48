// The debug lines that the opcode handlers of the scripts print around their
// work: the handler's line with the instruction's order byte and its byte +8
// when it starts, and the stop check when it ends.
#pragma once

#include <cstdint>
#include <string_view>

// "<handler> <order> <byte 8>", both printed as signed bytes.
void print_handler_line(std::string_view handler, std::uint32_t instruction);

// The stop check: when the instruction's stop flag is set, a line naming the
// handler and the stop result word; otherwise `result`.
std::uint32_t handler_stop_check(std::string_view handler, std::uint32_t instruction,
                                 std::uint32_t result = 0);
