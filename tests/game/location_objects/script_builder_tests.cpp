// The builders of script records: which payload bytes land where in the
// record, how the trigger converts its values, and how a builder ends the
// game.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/location_objects/token_reader.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/support/script_payloads.h"
#include "tests/game/support/world_test.h"

namespace {

// Each payload is poked here, so one build overwrites the payload of the one before.
constexpr std::uint32_t kPayloadAddress = 0x00600000;

// How a value changes on its way from payload to record. expected_record has one case for each of
// these.
enum class Conversion {
  copy,        // the bytes as they stand
  widened,     // i16 stored as i32 with its sign
  text,        // NUL-terminated text cut to the field, always terminated
  state_byte,  // byte stored as i32, 255 as -1
  no_zero,     // i16 stored as it stands, 0 as -1
  constant,    // `value` whatever the payload holds
};

// One stretch of the record and where it comes from; record and payload are byte offsets. The
// defaults make a three-number entry a plain copy. A widened or state_byte entry fills four record
// bytes, while its payload value takes two bytes or one.
struct Field {
  std::uint32_t record;
  std::uint32_t width;  // in the record
  std::uint32_t payload;
  Conversion conversion = Conversion::copy;
  std::uint32_t value = 0;
};

// The table fills this by position, so a new member has to be added at the same place in each row.
struct BuilderCase {
  const char* name;
  GameFn builder;
  std::uint16_t token;
  std::uint32_t record_bytes;
  std::uint32_t opcode;  // stored at +11; none for the trigger
  // When set, expected_record adds the head fields that these instructions share, so the row lists
  // just its own.
  bool instruction_head;
  AllocCall allocation;  // what mem_alloc is given
  AssertionFailure no_memory;
  std::vector<Field> fields;
};

constexpr std::uint32_t kNoOpcode = 0xFFFFFFFF;
constexpr auto kWideCopy = Conversion::widened;
constexpr auto kTextCopy = Conversion::text;

// The payload offset of 0 is a filler; this conversion does not look at the payload.
Field constant(std::uint32_t record, std::uint32_t width, std::uint32_t value) {
  return {record, width, 0, Conversion::constant, value};
}

std::vector<Field> trigger_fields() {
  std::vector<Field> fields = {{8, 1, 6},   {9, 1, 7},   {10, 1, 8},  {12, 1, 10},
                               {14, 2, 11}, {16, 2, 13}, {24, 4, 15}, {28, 4, 19}};
  // Four slots, each 36 bytes in the record and 19 in the payload. Slot 1 starts at record 32 + 36
  // = 68 and payload 23 + 19 = 42. The last one ends at record 176 and payload 99, exactly where
  // the six widened values after the loop begin.
  for (std::uint32_t slot = 0; slot < 4; ++slot) {
    const std::uint32_t record = 32 + 36 * slot;
    const std::uint32_t payload = 23 + 19 * slot;
    fields.push_back({record, 4, payload});
    for (std::uint32_t i = 0; i < 6; ++i)
      fields.push_back({record + 4 + 4 * i, 4, payload + 4 + 2 * i, kWideCopy});
    // Record bytes +30 and +31 of a slot have no entry, so they are expected to stay 0 as padding
    // before the word at +32.
    fields.push_back({record + 28, 1, payload + 16});
    fields.push_back({record + 29, 1, payload + 17});
    fields.push_back({record + 32, 4, payload + 18, Conversion::state_byte});
  }
  for (std::uint32_t i = 0; i < 6; ++i) fields.push_back({176 + 4 * i, 4, 99 + 2 * i, kWideCopy});
  fields.insert(fields.end(),
                {{200, 2, 111}, {202, 2, 113, Conversion::no_zero}, {204, 2, 115}, {206, 1, 117}});
  return fields;
}

std::vector<Field> op4_fields() {
  std::vector<Field> fields;
  // These eight bytes end at record +26. Byte +27 has no entry and is expected to be 0, which puts
  // the rows on a four-byte boundary.
  for (std::uint32_t i = 0; i < 8; ++i) fields.push_back({19 + i, 1, 15 + i});
  // 16 rows of i32, i32, i16, i16, i16, i16.
  for (std::uint32_t row = 0; row < 16; ++row) {
    // Rows have the same size on both sides, so record and payload stay 5 bytes apart: row 1 is at
    // record 44 and payload 39. Row 15 ends at 28 + 256 = 284, the full size of the record.
    const std::uint32_t record = 28 + 16 * row;
    const std::uint32_t payload = 23 + 16 * row;
    fields.insert(fields.end(), {{record, 4, payload}, {record + 4, 4, payload + 4},
                                 {record + 8, 2, payload + 8}, {record + 10, 2, payload + 10},
                                 {record + 12, 2, payload + 12}, {record + 14, 2, payload + 14}});
  }
  return fields;
}

// The field tables of the trigger and of every opcode, with the texts that
// their allocation is given and that they end with when it fails.
std::vector<BuilderCase> builder_cases() {
  // Each row states the record size twice, as record_bytes and as the first number of the
  // allocation, and the two must agree. Record bytes that no field covers are expected to be 0, so
  // leaving a field out of a row makes the test fail as soon as the builder stores something other
  // than 0 there.
  return {
      {"trigger", GameFn::script_trigger_create, 0x1106, 208, kNoOpcode, false,
       {208, 0x4FE455, 0x4FE440, 551}, {0x4FE469, 0x4FE45A, 0x4FE482, 0x4FE46D, 552, 0x4FE4A6},
       trigger_fields()},
      {"opcode 0", GameFn::script_op0_create, 0x1107, 196, 0, true,
       {196, 0x4FE4CA, 0x4FE4B5, 606}, {0x4FE4E0, 0x4FE4D1, 0x4FE4F9, 0x4FE4E4, 607, 0x4FE51D},
       {{14, 2, 11}, {16, 2, 13}, {20, 4, 15}, {24, 2, 19}, {26, 2, 21}, {28, 2, 25},
        {30, 1, 27}, {31, 1, 28}, {32, 4, 29, kWideCopy}, {36, 4, 31, kWideCopy},
        {40, 4, 33, kWideCopy}, {44, 4, 35, kWideCopy}, {48, 4, 37, kWideCopy},
        {52, 4, 39, kWideCopy}, {56, 20, 41, kTextCopy}, {76, 100, 61, kTextCopy}, {176, 1, 161},
        {177, 1, 162}, {178, 1, 163}, {179, 1, 164}, {180, 2, 23}, {184, 4, 165},
        {188, 4, 169}, {192, 2, 173}, {194, 1, 175}, {195, 1, 176}}},
      {"opcode 1", GameFn::script_op1_create, 0x1108, 48, 1, true,
       {48, 0x4FE541, 0x4FE52C, 660}, {0x4FE557, 0x4FE548, 0x4FE570, 0x4FE55B, 661, 0x4FE594},
       {{20, 4, 15}, {24, 2, 19}, {26, 2, 21}, {28, 2, 23}, {32, 4, 29, kWideCopy},
        {36, 4, 31, kWideCopy}, {40, 4, 33, kWideCopy}, {44, 1, 25}, {45, 1, 26}, {46, 1, 27},
        {47, 1, 28}}},
      // The test sets the mode byte to 4, which gives the third code, 2.
      {"opcode 2", GameFn::script_op2_create, 0x1109, 40, 2, true,
       {40, 0x4FE5B8, 0x4FE5A3, 691}, {0x4FE5D0, 0x4FE5C1, 0x4FE5E9, 0x4FE5D4, 692, 0x4FE60D},
       {{20, 4, 15}, {24, 4, 19}, {28, 4, 23}, {32, 2, 27}, {34, 2, 29}, constant(36, 1, 2)}},
      {"opcode 3", GameFn::script_op3_create, 0x1110, 72, 3, true,
       {72, 0x4FE6A0, 0x4FE68B, 744}, {0x4FE6B7, 0x4FE6A8, 0x4FE6D0, 0x4FE6BB, 745, 0x4FE6F4},
       {{20, 2, 20}, {22, 1, 15}, {23, 1, 16}, {24, 1, 17}, {26, 2, 18}, {28, 2, 22},
        {32, 4, 24}, {36, 1, 28}, {40, 4, 29}, {44, 4, 33}, {48, 4, 37, kWideCopy},
        {52, 4, 39, kWideCopy}, constant(56, 2, 0xFFFF), constant(58, 2, 0xFFFF),
        constant(60, 1, 0xFF), constant(61, 1, 0xFF), constant(62, 1, 0xFF), {64, 1, 44},
        {66, 2, 41}, {68, 1, 43}, {69, 1, 45}, {70, 2, 46}}},
      {"opcode 4", GameFn::script_op4_create, 0x1111, 284, 4, true,
       {284, 0x4FE718, 0x4FE703, 789}, {0x4FE72D, 0x4FE71E, 0x4FE746, 0x4FE731, 790, 0x4FE76A},
       op4_fields()},
      {"opcode 5", GameFn::script_op5_create, 0x1113, 28, 5, true,
       {28, 0x4FE78E, 0x4FE779, 824}, {0x4FE7A6, 0x4FE797, 0x4FE7BF, 0x4FE7AA, 825, 0x4FE7E3},
       {{20, 2, 15}, {22, 2, 17}, {24, 1, 19}, {25, 1, 20}, {26, 2, 21}}},
      {"opcode 6", GameFn::script_op6_create, 0x1114, 32, 6, true,
       {32, 0x4FE807, 0x4FE7F2, 848}, {0x4FE81C, 0x4FE80D, 0x4FE835, 0x4FE820, 849, 0x4FE859},
       {{20, 2, 15}, {22, 2, 17}, {24, 2, 19}, {26, 2, 21}, {28, 1, 23}}},
      {"opcode 7", GameFn::script_op7_create, 0x1115, 88, 7, true,
       {88, 0x4FE87D, 0x4FE868, 872}, {0x4FE892, 0x4FE883, 0x4FE8AB, 0x4FE896, 873, 0x4FE8CF},
       {{20, 2, 15}, {38, 2, 33}}},
      {"opcode 8", GameFn::script_op8_create, 0x1116, 28, 8, true,
       {28, 0x4FE8F3, 0x4FE8DE, 899}, {0x4FE90B, 0x4FE8FC, 0x4FE924, 0x4FE90F, 900, 0x4FE948},
       {{20, 4, 15}, {24, 1, 19}}},
      {"opcode 9", GameFn::script_op9_create, 0x1117, 32, 9, true,
       {32, 0x4FE96C, 0x4FE957, 921}, {0x4FE981, 0x4FE972, 0x4FE99A, 0x4FE985, 922, 0x4FE9BE},
       {{20, 4, 15}, {24, 2, 19}, {26, 2, 21}, {28, 1, 23}}},
      // Only the stop byte of the head: order 0 and the word 0x0A000000.
      {"opcode 10", GameFn::script_op10_create, 0x1122, 36, 10, false,
       {36, 0x4FEA5A, 0x4FEA45, 971}, {0x4FEA71, 0x4FEA62, 0x4FEA8A, 0x4FEA75, 972, 0x4FEAAE},
       {{12, 1, 10}, {20, 4, 15, kWideCopy}, {24, 4, 17, kWideCopy}, {28, 4, 19, kWideCopy},
        {32, 1, 21}}},
      {"opcode 11", GameFn::script_op11_create, 0x1118, 172, 11, true,
       {172, 0x4FE9E2, 0x4FE9CD, 944}, {0x4FE9F9, 0x4FE9EA, 0x4FEA12, 0x4FE9FD, 945, 0x4FEA36},
       {{20, 2, 15}, {22, 2, 17}, {24, 100, 19, kTextCopy}, {124, 16, 119, kTextCopy},
        {140, 16, 135, kTextCopy}, {156, 4, 151}}},
  };
}

// Bytes 34 12 give 0x1234. The checked access throws if a table entry points past the payload, so
// a wrong offset cannot quietly read something else.
std::uint32_t little_endian(const Bytes& bytes, std::uint32_t at, std::uint32_t width) {
  std::uint32_t value = 0;
  for (std::uint32_t i = 0; i < width; ++i) value |= std::uint32_t{bytes.at(at + i)} << (8 * i);
  return value;
}

// Stores the low `width` bytes and drops the rest, so 0xFFFFFFFF with width 2 writes FF FF.
void put(Bytes& bytes, std::uint32_t at, std::uint32_t width, std::uint32_t value) {
  for (std::uint32_t i = 0; i < width; ++i)
    bytes.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

// The record that the field table makes of `payload`.
Bytes expected_record(const BuilderCase& c, const Bytes& payload) {
  // Starting from zeros turns each byte without a field into a check that the builder left it 0.
  Bytes record(c.record_bytes, 0);
  std::vector<Field> fields;
  // The shared head: a word from payload +2, then single bytes. Payload +9 has no place in it, and
  // record +11 is left for the opcode.
  if (c.instruction_head) fields = {{0, 4, 2}, {8, 1, 6}, {9, 1, 7}, {10, 1, 8}, {12, 1, 10}};
  fields.insert(fields.end(), c.fields.begin(), c.fields.end());
  if (c.opcode != kNoOpcode) fields.push_back({11, 1, 0, Conversion::constant, c.opcode});
  for (const Field& f : fields) {
    switch (f.conversion) {
      case Conversion::copy:
        for (std::uint32_t i = 0; i < f.width; ++i)
          record.at(f.record + i) = payload.at(f.payload + i);
        break;
      case Conversion::widened: {
        // The cast to a signed half comes first so that widening repeats the sign. In the distinct
        // pattern payload +29 holds 9D 9E, read as 0x9E9D and stored as 0xFFFF9E9D.
        const auto half = static_cast<std::int16_t>(little_endian(payload, f.payload, 2));
        put(record, f.record, 4, static_cast<std::uint32_t>(std::int32_t{half}));
        break;
      }
      case Conversion::text:
        // Stops one byte short of the width, so the last byte keeps its 0 as terminator: a 20-byte
        // field takes at most 19 characters. After an earlier NUL the rest of the field is
        // expected to be 0, not the payload's leftover bytes.
        for (std::uint32_t i = 0; i + 1 < f.width && payload.at(f.payload + i) != 0; ++i)
          record.at(f.record + i) = payload.at(f.payload + i);
        break;
      case Conversion::state_byte: {
        const std::uint8_t state = payload.at(f.payload);
        // Only 255 turns into -1. Other values are widened without a sign, so 0x80 is stored as
        // 128.
        put(record, f.record, 4, state == 0xFF ? 0xFFFFFFFF : state);
        break;
      }
      case Conversion::no_zero: {
        const std::uint32_t half = little_endian(payload, f.payload, 2);
        // 0 and 0xFFFF in the payload both end up as 0xFFFF in the record.
        put(record, f.record, 2, half == 0 ? 0xFFFF : half);
        break;
      }
      case Conversion::constant:
        put(record, f.record, f.width, f.value);
        break;
    }
  }
  return record;
}

// Runs single builders on hand-made payloads, with no script resource around them.
class ScriptBuilders : public WorldTest {
 protected:
  // Calls the builder through the guest-to-host map with the payload poked at
  // kPayloadAddress; returns the record.
  static std::uint32_t build(GameFn builder, const Bytes& payload) {
    poke_bytes(kPayloadAddress, payload);
    // Returns the guest address the builder answers, which is 0 for the items that make no record.
    return game_call_address(game_function_info(builder).guest_address, kPayloadAddress);
  }
};

// Payload patterns: distinct bytes whose high halves are negative in the
// first 128 bytes and positive after, all ones, all zeros.
const std::vector<std::pair<const char*, std::function<std::uint8_t(std::size_t)>>> kPatterns = {
    {"distinct", [](std::size_t i) { return static_cast<std::uint8_t>(0x80 + i); }},
    {"ones", [](std::size_t) { return std::uint8_t{0xFF}; }},
    {"zeros", [](std::size_t) { return std::uint8_t{0}; }},
};

// Runs each row with each pattern and compares the whole record with the one computed from the
// table. The bytes behind it are checked up to the next 16-byte boundary: 12 bytes after a record
// of 196. After one of 208, already a multiple of 16, it is a full 16 bytes.
TEST_F(ScriptBuilders, EachBuilderWritesExactlyTheRecordOfItsFieldTable) {
  for (const BuilderCase& c : builder_cases()) {
    for (const auto& [pattern, byte_at] : kPatterns) {
      SCOPED_TRACE(std::string(c.name) + ", " + pattern + " payload");
      Bytes payload(script_item_layout(c.token).payload_bytes);
      for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = byte_at(i);
      // The patterns would put a mode here that opcode 2 does not accept, such as 0 or 255, and
      // the builder would end the game. Mode 4 gives code 2, the constant in the table.
      if (c.token == 0x1109) payload[kOp2PayloadMode] = 4;

      const std::uint32_t record = build(c.builder, payload);

      // Stops the test here if nothing was allocated, because back() on an empty vector is
      // undefined.
      ASSERT_FALSE(g_shell_fakes.allocs.empty());
      EXPECT_EQ(g_shell_fakes.allocs.back(), c.allocation);
      EXPECT_EQ(peek_bytes(record, c.record_bytes), expected_record(c, payload));
      // Nothing is written behind the record, up to the next 16-byte block.
      EXPECT_EQ(peek_bytes(record + c.record_bytes, 16 - c.record_bytes % 16),
                Bytes(16 - c.record_bytes % 16, 0));
    }
  }
}

TEST_F(ScriptBuilders, EachBuilderEndsInItsAssertionWhenThereIsNoMemory) {
  for (const BuilderCase& c : builder_cases()) {
    SCOPED_TRACE(c.name);
    // Drops what the previous row recorded, so expect_assertion judges this row's ending alone.
    g_service_fakes = {};
    g_shell_fakes.alloc_fails = true;
    arm_assertion(c.no_memory);
    Bytes payload(script_item_layout(c.token).payload_bytes, 0);
    // A mode in the accepted range leaves the failed allocation as the one reason to end the game.
    if (c.token == 0x1109) payload[kOp2PayloadMode] = 2;
    EXPECT_THROW(build(c.builder, payload), GuestProgramExit);
    expect_assertion(c.no_memory);
  }
}

// Both answer 0 and do not allocate, so a caller has to take 0 as "no record" here, not as a
// failure.
TEST_F(ScriptBuilders, TheTwoItemsWithoutRecordBuildNothing) {
  for (const GameFn stub : {GameFn::script_item_stub_a, GameFn::script_item_stub_b})
    EXPECT_EQ(build(stub, {1, 2, 3}), 0u);
  EXPECT_TRUE(g_shell_fakes.allocs.empty());
}

TEST_F(ScriptBuilders, Opcode2ModesTwoToSixGiveTheCodesInTableOrderAndOthersEndTheGame) {
  constexpr AssertionFailure kModeOutOfRange{0x4FE635, 0x4FE61C, 0x4FE64E, 0x4FE639, 733, 0x4FE672};
  arm_assertion(kModeOutOfRange);
  // Pairs of mode and expected code, with -1 for a mode that ends the game. The codes are not
  // simply the mode less 2: mode 4 gives 2 but mode 5 gives 4, so code 3 does not occur.
  const std::vector<std::pair<std::uint8_t, int>> cases = {
      {0, -1}, {1, -1}, {2, 0}, {3, 1}, {4, 2}, {5, 4}, {6, 5}, {7, -1}, {0xFF, -1}};
  for (const auto& [mode, code] : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int{mode});
    g_service_fakes = {};
    // Payload +29 lands at record +34, the last copied field before the code at +36. The marker
    // there shows how far the builder got when the mode is refused.
    const Bytes payload = ScriptPayload(0x1109).set(kOp2PayloadMode, mode).set(29, 0x7A7B).bytes();
    if (code >= 0) {
      EXPECT_EQ(rd8(build(GameFn::script_op2_create, payload) + 36), code);
      continue;
    }
    // The exception leaves no returned address, so the record is found from the top of the heap.
    // Its 40 bytes take up 48 in 16-byte steps, which puts its start at heap_top - 48.
    EXPECT_THROW(build(GameFn::script_op2_create, payload), GuestProgramExit);
    expect_assertion(kModeOutOfRange);
    // The record was made and filled up to +34 first.
    EXPECT_EQ(rd16(g_shell_fakes.heap_top - 48 + 34), 0x7A7B);
  }
}

TEST_F(ScriptBuilders, Opcode2TellsTheLogOnceWhenTheGamesModeCasesDoNotAscend) {
  const Bytes payload = ScriptPayload(0x1109).bytes();
  // The five words are poked in descending order. The builder still runs, twice, but the complaint
  // must appear in the log a single time.
  poke_words(0x49F860, {0x49F8A0, 0x49F890, 0x49F880, 0x49F870, 0x49F868});
  build(GameFn::script_op2_create, payload);
  build(GameFn::script_op2_create, payload);
  EXPECT_EQ(log_count("do not ascend"), 1u);

  // With the words ascending, a further build must add no message, so the count stays at the 1
  // reached above.
  poke_words(0x49F860, {0x49F868, 0x49F870, 0x49F880, 0x49F890, 0x49F8A0});
  build(GameFn::script_op2_create, payload);
  EXPECT_EQ(log_count("do not ascend"), 1u);
}

// Checks the special values at both ends of each conversion. Payload +41 is the state byte of the
// first slot (23 + 18), stored at record 32 + 32 = 64; payload +113 is the value where 0 means
// none; payload +99 is the first of the six widened values.
TEST_F(ScriptBuilders, TriggerStateBytesAndFurtherTestValuesMarkNoTestAsMinusOne) {
  struct Case {
    std::uint32_t payload_offset, payload_width;
    std::uint32_t payload_value;
    std::uint32_t record_offset, record_width;
    std::uint32_t stored;
  };
  const std::vector<Case> cases = {
      {41, 1, 255, 32 + 32, 4, 0xFFFFFFFF},
      {41, 1, 254, 32 + 32, 4, 254},
      {41, 1, 0, 32 + 32, 4, 0},
      {113, 2, 0, 202, 2, 0xFFFF},
      {113, 2, 0xFFFF, 202, 2, 0xFFFF},
      {113, 2, 0x1234, 202, 2, 0x1234},
      {99, 2, 0xFFFF, 176, 4, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "payload +" << c.payload_offset << " = " << c.payload_value);
    const Bytes payload = ScriptPayload(0x1106).set(c.payload_offset, c.payload_value).bytes();
    const std::uint32_t record = build(GameFn::script_trigger_create, payload);
    // Reads as many bytes as the field has, since a four-byte read at +202 would take in the
    // neighbouring field at +204.
    EXPECT_EQ(c.record_width == 4 ? rd32(record + c.record_offset) : rd16(record + c.record_offset),
              c.stored);
  }
}

// Shows for each builder that a payload ending exactly at the bound is accepted, and that one byte
// less ends the game before memory is allocated.
TEST_F(ScriptBuilders, ABuilderReadsNoPayloadBytePastTheBoundsEnd) {
  // The bound refers to the resource's name by guest address, so the text has to be in place
  // before a bound is set up.
  poke_text(0x00500000, "SCRIPTS.DSC");
  for (const BuilderCase& c : builder_cases()) {
    SCOPED_TRACE(c.name);
    // The check below expects exactly one fatal ending, so those of earlier rows must be cleared
    // first.
    g_service_fakes = {};
    const std::uint32_t layout = script_item_layout(c.token).payload_bytes;
    // Exactly the layout fits; one byte less ends the game naming the resource.
    {
      // The first value is the address just past the last readable byte. The bound lasts until the
      // end of this block, so it is gone before the shorter one is set.
      const ScopedResourceBound bound({kPayloadAddress + layout, 0x00500000});
      Bytes payload(layout, 0);
      if (c.token == 0x1109) payload[kOp2PayloadMode] = 2;
      EXPECT_NE(build(c.builder, payload), 0u);
    }
    // Taken after the successful build, which allocates. An unchanged count at the end proves that
    // the refused build stopped before its allocation.
    const std::size_t allocations = g_shell_fakes.allocs.size();
    const ScopedResourceBound bound({kPayloadAddress + layout - 1, 0x00500000});
    // Filling the payload with 2 also gives opcode 2 an accepted mode, so the game can end here
    // because of the bound alone.
    EXPECT_THROW(build(c.builder, Bytes(layout, 2)), GuestProgramExit);
    ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
    EXPECT_EQ(g_service_fakes.fatals[0].code, 1u);
    EXPECT_EQ(peek_text(g_service_fakes.fatals[0].message), "Malformed resource SCRIPTS.DSC");
    EXPECT_EQ(g_shell_fakes.allocs.size(), allocations);
  }
}

}  // namespace
