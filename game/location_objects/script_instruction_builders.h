// The builders of `ScriptInstruction` records: each turns the payload of one
// instruction item of a description group into the record of its opcode and
// returns the record's guest address. The argument is the guest address of
// the payload's first byte.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).
std::uint32_t script_op0_create(std::uint32_t payload);
std::uint32_t script_op1_create(std::uint32_t payload);
std::uint32_t script_op2_create(std::uint32_t payload);
std::uint32_t script_op3_create(std::uint32_t payload);
std::uint32_t script_op4_create(std::uint32_t payload);
std::uint32_t script_op5_create(std::uint32_t payload);
std::uint32_t script_op6_create(std::uint32_t payload);
std::uint32_t script_op7_create(std::uint32_t payload);
std::uint32_t script_op8_create(std::uint32_t payload);
std::uint32_t script_op9_create(std::uint32_t payload);
std::uint32_t script_op10_create(std::uint32_t payload);
std::uint32_t script_op11_create(std::uint32_t payload);
// The builder of the two items that make no record: it answers 0.
std::uint32_t script_item_stub(std::uint32_t payload);
