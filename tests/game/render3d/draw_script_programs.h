// Drawing-script programs as a model file holds them, for the interpreter's
// tests and the seeds of its fuzz target.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/bytes.h"

struct ScriptInstruction {
  std::int32_t code;
  std::uint32_t operand = 0;
};
using ScriptProgram = std::vector<ScriptInstruction>;

// The operand of a float immediate: the float's bits.
std::uint32_t float_operand(float value);

// Eight bytes an instruction: code, operand.
Bytes script_program_bytes(const ScriptProgram& program);

// A few programs that use every code: comparisons that hide parts, arithmetic
// on variables and immediates, assignment, negation and jumps.
std::vector<std::pair<std::string, ScriptProgram>> sample_script_programs();
