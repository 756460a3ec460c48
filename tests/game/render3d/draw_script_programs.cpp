/*
 * Builds drawing-script programs and turns them into bytes. Float operands are kept as raw bits,
 * so every operand fits one 32-bit word, and the serialiser writes code and then operand in
 * program order, which puts instruction n at byte 8 * n.
 */
#include "tests/game/render3d/draw_script_programs.h"

#include <bit>

#include "game/render3d/draw_script.h"

std::uint32_t float_operand(float value) { return std::bit_cast<std::uint32_t>(value); }

Bytes script_program_bytes(const ScriptProgram& program) {
  Bytes out;
  for (const ScriptInstruction& instruction : program) {
    put_le(out, static_cast<std::uint32_t>(instruction.code), 4);
    put_le(out, instruction.operand, 4);
  }
  return out;
}

std::vector<std::pair<std::string, ScriptProgram>> sample_script_programs() {
  using C = DrawScriptCode;
  // The order counts, because a test takes count_draws as element 1. In loop the jump of 0 lands
  // on itself, so only the interpreter's instruction limit ends that program.
  return {
      {"hide_when_below",
       {{C::integer_immediate, 1},
        {C::integer_immediate, 5},
        {C::integer_immediate, 7},
        {C::below},
        {C::hide_parts, 1},
        {C::end}}},
      {"count_draws",
       {{C::integer_variable, 0},
        {C::integer_immediate, 1},
        {C::add},
        {C::integer_variable, 0},
        {C::integer_immediate, 3},
        {C::at_least},
        {C::jump, 2},
        {C::end},
        {C::integer_variable, 0},
        {C::integer_immediate, 0},
        {C::assign},
        {C::integer_immediate, 2},
        {C::hide_parts, 1},
        {C::end}}},
      {"float_turn",
       {{C::float_variable, 1},
        {C::float_immediate, float_operand(0.25f)},
        {C::multiply},
        {C::negate},
        {C::float_variable, 2},
        {C::equal},
        {C::end},
        {C::integer_immediate, 0},
        {C::integer_immediate, 1},
        {C::hide_parts, 2},
        {C::end}}},
      {"loop", {{C::integer_immediate, 1}, {C::jump, 0}}},
  };
}
