/*
 * Turns the packed payload of a script instruction into a newly allocated record with its fields
 * at fixed offsets. Each opcode from 0 to 11 has a constant layout that names its allocation, its
 * payload length and the fields to copy, and build_instruction carries that layout out. The
 * script_op functions are mostly thin wrappers that pick a layout. Opcode 2 then derives an action
 * code from a mode byte, and opcode 3 presets some fields that the payload does not supply. The
 * only state kept between calls is the memory of what was last logged about the mode table.
 */
#include "game/location_objects/script_instruction_builders.h"

#include <algorithm>
#include <array>
#include <functional>
#include <span>

#include "game/binding/game_function.h"
#include "game/location_objects/record_fields.h"
#include "game/location_objects/script_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"

namespace {

// The head that the payloads of opcodes 0 to 9 and 11 begin with.
constexpr RecordField kCommonHead[] = {
    {kInstructionValue, 2, 4}, {kInstructionByte8, 6, 1}, {kInstructionByte9, 7, 1},
    {kInstructionOrder, 8, 1}, {kInstructionStop, 10, 1},
};

// A field entry gives the record offset, the payload offset and the number of payload bytes, then
// optionally how to convert them. Adding a field may mean raising both payload_bytes and the
// allocation size, since each must reach past the last byte used.
struct InstructionLayout {
  GameFn builder;
  std::uint8_t opcode;
  // False only for opcode 10, whose own table picks the one head byte it wants.
  bool common_head;
  // Payload bytes that the builder reads, from the first on.
  std::uint32_t payload_bytes;
  RecordAllocation allocation;
  std::span<const RecordField> fields;
};

// For each opcode: the record fields that follow the common head, where its
// record is allocated (size, kind text, source-file text and line, and the
// assertion when there is no memory) and its layout.

constexpr RecordField kOp0Fields[] = {
    {14, 11, 2},           {16, 13, 2},           {20, 15, 4},           {24, 19, 2},
    {26, 21, 2},           {28, 25, 2},           {30, 27, 1},           {31, 28, 1},
    {32, 29, 2, kWidened}, {36, 31, 2, kWidened}, {40, 33, 2, kWidened}, {44, 35, 2, kWidened},
    {48, 37, 2, kWidened}, {52, 39, 2, kWidened}, {56, 41, 20, kText},   {76, 61, 100, kText},
    {176, 161, 4},         {180, 23, 2},          {184, 165, 4},         {188, 169, 4},
    {192, 173, 2},         {194, 175, 1},         {195, 176, 1},
};
// The last field is one byte at record offset 195, which gives the size of 196.
constexpr RecordAllocation kOp0Allocation{
    196, 0x4FE4CA, 0x4FE4B5, 606, {0x4FE4E0, 0x4FE4D1, 0x4FE4F9, 0x4FE4E4, 607, 0x4FE51D}};
// The table runs in record order, not payload order: record offset 180 takes payload offset 23,
// which lies between the sources of 26 and 28. The length of 177 comes from the last byte read, at
// 176.
constexpr InstructionLayout kOp0{
    GameFn::script_op0_create, 0, true, 177, kOp0Allocation, kOp0Fields};

// A widened field reads two payload bytes but has a four-byte slot, so the record offsets step 32,
// 36, 40 while the payload offsets step 29, 31, 33.
constexpr RecordField kOp1Fields[] = {
    {20, 15, 4},           {24, 19, 2},           {26, 21, 2},           {28, 23, 2},
    {32, 29, 2, kWidened}, {36, 31, 2, kWidened}, {40, 33, 2, kWidened}, {44, 25, 4},
};
constexpr RecordAllocation kOp1Allocation{
    48, 0x4FE541, 0x4FE52C, 660, {0x4FE557, 0x4FE548, 0x4FE570, 0x4FE55B, 661, 0x4FE594}};
constexpr InstructionLayout kOp1{
    GameFn::script_op1_create, 1, true, 35, kOp1Allocation, kOp1Fields};

constexpr RecordField kOp2Fields[] = {
    {20, 15, 4}, {24, 19, 4}, {28, 23, 4}, {32, 27, 2}, {34, 29, 2}};
constexpr RecordAllocation kOp2Allocation{
    40, 0x4FE5B8, 0x4FE5A3, 691, {0x4FE5D0, 0x4FE5C1, 0x4FE5E9, 0x4FE5D4, 692, 0x4FE60D}};
// The listed fields end at payload offset 31. The 32nd byte is the mode, which script_op2_create
// reads by itself.
constexpr InstructionLayout kOp2{
    GameFn::script_op2_create, 2, true, 32, kOp2Allocation, kOp2Fields};

// Record offsets 56 to 62 are missing from this table because script_op3_create sets them itself.
constexpr RecordField kOp3Fields[] = {
    {20, 20, 2},           {22, 15, 1},           {23, 16, 1}, {24, 17, 1}, {26, 18, 2},
    {28, 22, 2},           {32, 24, 4},           {36, 28, 1}, {40, 29, 4}, {44, 33, 4},
    {48, 37, 2, kWidened}, {52, 39, 2, kWidened}, {64, 44, 1}, {66, 41, 2}, {68, 43, 1},
    {69, 45, 1},           {70, 46, 2},
};
constexpr RecordAllocation kOp3Allocation{
    72, 0x4FE6A0, 0x4FE68B, 744, {0x4FE6B7, 0x4FE6A8, 0x4FE6D0, 0x4FE6BB, 745, 0x4FE6F4}};
constexpr InstructionLayout kOp3{
    GameFn::script_op3_create, 3, true, 48, kOp3Allocation, kOp3Fields};

// Two runs of four bytes, then 16 rows of 16 bytes copied as they stand.
constexpr RecordField kOp4Fields[] = {{19, 15, 4}, {23, 19, 4}, {28, 23, 256}};
// The 256-byte block ends both sides exactly: 28 + 256 = 284 in the record and 23 + 256 = 279 in
// the payload.
constexpr RecordAllocation kOp4Allocation{
    284, 0x4FE718, 0x4FE703, 789, {0x4FE72D, 0x4FE71E, 0x4FE746, 0x4FE731, 790, 0x4FE76A}};
constexpr InstructionLayout kOp4{
    GameFn::script_op4_create, 4, true, 279, kOp4Allocation, kOp4Fields};

constexpr RecordField kOp5Fields[] = {
    {20, 15, 2}, {22, 17, 2}, {24, 19, 1}, {25, 20, 1}, {26, 21, 2}};
constexpr RecordAllocation kOp5Allocation{
    28, 0x4FE78E, 0x4FE779, 824, {0x4FE7A6, 0x4FE797, 0x4FE7BF, 0x4FE7AA, 825, 0x4FE7E3}};
constexpr InstructionLayout kOp5{
    GameFn::script_op5_create, 5, true, 23, kOp5Allocation, kOp5Fields};

constexpr RecordField kOp6Fields[] = {
    {20, 15, 2}, {22, 17, 2}, {24, 19, 2}, {26, 21, 2}, {28, 23, 1}};
constexpr RecordAllocation kOp6Allocation{
    32, 0x4FE807, 0x4FE7F2, 848, {0x4FE81C, 0x4FE80D, 0x4FE835, 0x4FE820, 849, 0x4FE859}};
constexpr InstructionLayout kOp6{
    GameFn::script_op6_create, 6, true, 24, kOp6Allocation, kOp6Fields};

// Only payload offsets 15 and 33 are copied from here. The bytes between them count towards the
// length of 35 but do not reach the record.
constexpr RecordField kOp7Fields[] = {{20, 15, 2}, {38, 33, 2}};
constexpr RecordAllocation kOp7Allocation{
    88, 0x4FE87D, 0x4FE868, 872, {0x4FE892, 0x4FE883, 0x4FE8AB, 0x4FE896, 873, 0x4FE8CF}};
constexpr InstructionLayout kOp7{
    GameFn::script_op7_create, 7, true, 35, kOp7Allocation, kOp7Fields};

constexpr RecordField kOp8Fields[] = {{20, 15, 4}, {24, 19, 1}};
constexpr RecordAllocation kOp8Allocation{
    28, 0x4FE8F3, 0x4FE8DE, 899, {0x4FE90B, 0x4FE8FC, 0x4FE924, 0x4FE90F, 900, 0x4FE948}};
constexpr InstructionLayout kOp8{
    GameFn::script_op8_create, 8, true, 20, kOp8Allocation, kOp8Fields};

constexpr RecordField kOp9Fields[] = {{20, 15, 4}, {24, 19, 2}, {26, 21, 2}, {28, 23, 1}};
constexpr RecordAllocation kOp9Allocation{
    32, 0x4FE96C, 0x4FE957, 921, {0x4FE981, 0x4FE972, 0x4FE99A, 0x4FE985, 922, 0x4FE9BE}};
constexpr InstructionLayout kOp9{
    GameFn::script_op9_create, 9, true, 24, kOp9Allocation, kOp9Fields};

// Of the head only the stop byte: the record's order is always 0.
constexpr RecordField kOp10Fields[] = {
    {kInstructionStop, 10, 1}, {20, 15, 2, kWidened}, {24, 17, 2, kWidened},
    {28, 19, 2, kWidened},     {32, 21, 1},
};
constexpr RecordAllocation kOp10Allocation{
    36, 0x4FEA5A, 0x4FEA45, 971, {0x4FEA71, 0x4FEA62, 0x4FEA8A, 0x4FEA75, 972, 0x4FEAAE}};
// With the common head off, the value, the order and the two single bytes of the head are not
// taken from the payload.
constexpr InstructionLayout kOp10{
    GameFn::script_op10_create, 10, false, 22, kOp10Allocation, kOp10Fields};

// The question and its two answers; the answers' lists are linked in by the
// parser after the builder returns.
constexpr RecordField kOp11Fields[] = {
    {20, 15, 2},           {22, 17, 2},           {24, 19, 100, kText},
    {124, 119, 16, kText}, {140, 135, 16, kText}, {156, 151, 4},
};
// The copied fields end at offset 160, so the last 12 of the 172 bytes are not filled from the
// payload.
constexpr RecordAllocation kOp11Allocation{
    172, 0x4FE9E2, 0x4FE9CD, 944, {0x4FE9F9, 0x4FE9EA, 0x4FEA12, 0x4FE9FD, 945, 0x4FEA36}};
constexpr InstructionLayout kOp11{
    GameFn::script_op11_create, 11, true, 155, kOp11Allocation, kOp11Fields};

// Opcode 3's fields that always start as "none".
constexpr std::uint32_t kOp3NoneHalves[] = {56, 58};
constexpr std::uint32_t kOp3NoneBytes[] = {60, 61, 62};

// Allocates first, then copies the head, the opcode and the opcode's own fields. The opcode comes
// from the layout, not from the payload. The caller gets the record's guest address and may still
// add to it, as opcodes 2 and 3 do.
std::uint32_t build_instruction(const InstructionLayout& layout, std::uint32_t payload) {
  const std::uint32_t record =
      new_item_record(layout.builder, payload, layout.payload_bytes, layout.allocation);
  if (layout.common_head) copy_record_fields(record, payload, kCommonHead);
  wr8(record + kInstructionOpcode, layout.opcode);
  copy_record_fields(record, payload, layout.fields);
  return record;
}

// Opcode 2's mode byte, 2 to 6, selects its action code by position in the
// game's table of five cases.
constexpr std::uint32_t kOp2Mode = 31;
// Directly after the last copied field, which occupies offsets 34 and 35, so the later write does
// not disturb copied data.
constexpr std::uint32_t kOp2ActionCode = 36;
constexpr std::uint8_t kFirstMode = 2;
// Modes 2, 3, 4, 5 and 6 give 0, 1, 2, 4 and 5; no mode gives 3.
constexpr std::array<std::uint8_t, 5> kActionCodeOfMode = {0, 1, 2, 4, 5};
constexpr AssertionFailure kModeOutOfRange{0x4FE635, 0x4FE61C, 0x4FE64E, 0x4FE639, 733, 0x4FE672};
// The case addresses of the game's table, in mode order. The codes above
// follow the order of the table's entries; a table whose cases do not ascend
// may pair them otherwise, which the log tells once.
constexpr std::uint32_t kModeCaseTable = 0x49F860;
using ModeCases = std::array<std::uint32_t, kActionCodeOfMode.size()>;

// Only reports; the action codes stay the same whatever the table holds.
void note_mode_cases_out_of_order() {
  static ModeCases noted{};
  static bool any_noted = false;
  ModeCases cases;
  for (std::size_t i = 0; i < cases.size(); ++i)
    cases[i] = rd32(kModeCaseTable + 4 * static_cast<std::uint32_t>(i));
  // Looks for a neighbouring pair whose first address is greater than or equal to the second, so
  // two equal addresses also count as out of order.
  const bool ascending =
      std::adjacent_find(cases.begin(), cases.end(), std::greater_equal<>()) == cases.end();
  // A table that differs from the last one noted is logged again. The flag is needed because the
  // stored copy starts as zeros, and a table of five zeros would otherwise pass as already noted.
  if (ascending || (any_noted && cases == noted)) return;
  noted = cases;
  any_noted = true;
  rt_log_printf(
      "script_op2_create: the mode cases at %08x (%08x %08x %08x %08x %08x) do not "
      "ascend; modes 2 to 6 still give the action codes 0, 1, 2, 4, 5\n",
      kModeCaseTable, cases[0], cases[1], cases[2], cases[3], cases[4]);
}

}  // namespace

std::uint32_t script_op0_create(std::uint32_t payload) { return build_instruction(kOp0, payload); }
std::uint32_t script_op1_create(std::uint32_t payload) { return build_instruction(kOp1, payload); }

std::uint32_t script_op2_create(std::uint32_t payload) {
  const std::uint32_t record = build_instruction(kOp2, payload);
  // The subtraction is unsigned, so modes 0 and 1 wrap to huge values and the single comparison
  // below rejects them along with modes above 6. Mode 5 gives position 3 and so code 4.
  const std::uint32_t position = std::uint32_t{rd8(payload + kOp2Mode)} - kFirstMode;
  if (position >= kActionCodeOfMode.size())
    fail_assertion(GameFn::script_op2_create, kAssertionExitCode, kModeOutOfRange);
  // Runs after the range check, so a rejected mode does not reach the log.
  note_mode_cases_out_of_order();
  wr8(record + kOp2ActionCode, kActionCodeOfMode[position]);
  return record;
}

std::uint32_t script_op3_create(std::uint32_t payload) {
  const std::uint32_t record = build_instruction(kOp3, payload);
  // These offsets lie in the gap between the widened field at 52 and the byte at 64, so no copied
  // value is overwritten. All bits set stands for "none" in both widths.
  for (const std::uint32_t at : kOp3NoneHalves) wr16(record + at, 0xFFFF);
  for (const std::uint32_t at : kOp3NoneBytes) wr8(record + at, 0xFF);
  return record;
}

std::uint32_t script_op4_create(std::uint32_t payload) { return build_instruction(kOp4, payload); }
std::uint32_t script_op5_create(std::uint32_t payload) { return build_instruction(kOp5, payload); }
std::uint32_t script_op6_create(std::uint32_t payload) { return build_instruction(kOp6, payload); }
std::uint32_t script_op7_create(std::uint32_t payload) { return build_instruction(kOp7, payload); }
std::uint32_t script_op8_create(std::uint32_t payload) { return build_instruction(kOp8, payload); }
std::uint32_t script_op9_create(std::uint32_t payload) { return build_instruction(kOp9, payload); }
std::uint32_t script_op10_create(std::uint32_t payload) {
  return build_instruction(kOp10, payload);
}
std::uint32_t script_op11_create(std::uint32_t payload) {
  return build_instruction(kOp11, payload);
}

// Ignores its argument and allocates nothing; the result is 0 instead of a record address.
std::uint32_t script_item_stub(std::uint32_t) { return 0; }
