#include "game/location_objects/script_list_parser.h"

#include <algorithm>
#include <iterator>

#include "game/binding/game_function.h"
#include "game/shell/assertion_end.h"
#include "game/shell/node_pool.h"
#include "game/location_objects/record_fields.h"
#include "game/location_objects/script_records.h"
#include "game/location_objects/token_reader.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Words with a fixed place in a script list.
constexpr std::uint16_t kGroupEnd = 0x1123;
constexpr std::uint16_t kGroupStart = 0x1124;
constexpr std::uint16_t kListEnd = 0x1125;
constexpr std::uint16_t kFirstAnswerBlock = 0x1126;
constexpr std::uint16_t kSecondAnswerBlock = 0x1127;
constexpr std::uint16_t kTriggerToken = 0x1106;

// How an item's token is followed.
enum class ItemShape {
  single,    // a length and a payload
  list,      // elements of a length, a payload and a separator, up to kListEnd
  question,  // a payload, then answer blocks up to kListEnd
  skipped,   // a length and bytes that nothing reads
};

using Builder = std::uint32_t (*)(std::uint32_t payload);

template <GameFn Function>
std::uint32_t build(std::uint32_t payload) {
  return game_call<Function>(payload);
}

struct ItemForm {
  std::uint16_t token;
  ItemShape shape;
  Builder builder;
};

constexpr ItemForm kItemForms[] = {
    {kTriggerToken, ItemShape::single, &build<GameFn::script_trigger_create>},
    {0x1107, ItemShape::list, &build<GameFn::script_op0_create>},
    {0x1108, ItemShape::list, &build<GameFn::script_op1_create>},
    {0x1109, ItemShape::list, &build<GameFn::script_op2_create>},
    {0x1110, ItemShape::single, &build<GameFn::script_op3_create>},
    {0x1111, ItemShape::single, &build<GameFn::script_op4_create>},
    {0x1113, ItemShape::single, &build<GameFn::script_op5_create>},
    {0x1114, ItemShape::list, &build<GameFn::script_op6_create>},
    {0x1115, ItemShape::single, &build<GameFn::script_op7_create>},
    {0x1116, ItemShape::list, &build<GameFn::script_op8_create>},
    {0x1117, ItemShape::single, &build<GameFn::script_op9_create>},
    {0x1118, ItemShape::question, &build<GameFn::script_op11_create>},
    {0x1119, ItemShape::single, &build<GameFn::script_item_stub_a>},
    {0x1120, ItemShape::skipped, nullptr},
    {0x1121, ItemShape::single, &build<GameFn::script_item_stub_b>},
    {0x1122, ItemShape::single, &build<GameFn::script_op10_create>},
};

constexpr std::uint32_t kInstructionCompare = 0x49E294;

constexpr AssertionFailure kNoGroupStart{0x4FE109, 0x4FE0F7, 0x4FE122, 0x4FE10D, 381, 0x4FE146};
constexpr AssertionFailure kUnknownToken{0x4FE0AF, 0x4FE0A4, 0x4FE0C8, 0x4FE0B3, 353, 0x4FE0EC};
constexpr AssertionFailure kBadBlockWord{0x4FDFD8, 0x4FDFC4, 0x4FDFF1, 0x4FDFDC, 301, 0x4FE015};
constexpr AssertionFailure kLastBlockTrigger{0x4FE048, 0x4FE029, 0x4FE061, 0x4FE04C, 306, 0x4FE085};
constexpr AssertionFailure kNoEntryMemory{0x4FE184, 0x4FE176, 0x4FE19D, 0x4FE188, 407, 0x4FE1C1};
constexpr RecordAllocation kScriptEntryAllocation{kScriptEntryBytes, 0x4FE16D, 0x4FE158, 406,
                                                  kNoEntryMemory};

// A question block's item is read into a scratch entry of two words: the
// trigger slot and the instruction list.
constexpr std::uint32_t kScratchEntryBytes = 8;

std::int8_t order_of(std::uint32_t record) { return rds8(record + kInstructionOrder); }

// Links `record` into the sorted instruction list at `list_variable` behind
// every record of the same or a lower order, so that records of equal order
// keep the order in which they came.
void link_instruction(std::uint32_t list_variable, std::uint32_t record) {
  std::uint32_t behind = 0;
  for (std::uint32_t node = rd32(list_variable); node != 0; node = rd32(node + kListNodeNext)) {
    if (order_of(rd32(node + kListNodeData)) > order_of(record)) break;
    behind = node;
  }
  if (behind == 0)
    wr32(list_variable, game_call<GameFn::list_push>(rd32(list_variable), record));
  else
    game_call<GameFn::list_insert_after>(behind, record);
}

// Places what a builder made: a trigger replaces the entry's trigger (the old
// one stays allocated, referenced by nothing), an instruction joins its list,
// and a builder that makes no record leaves the entry as it was.
void place_record(std::uint32_t entry, std::uint16_t token, std::uint32_t record) {
  if (record == 0) return;
  if (token == kTriggerToken)
    wr32(entry + kScriptEntryTrigger, record);
  else
    link_instruction(entry + kScriptEntryInstructions, record);
}

// Reads the answer blocks of a question whose record is `question`.
void read_answer_blocks(TokenReader& in, std::uint32_t question) {
  // The stream pointer and the scratch entry of a block live in guest memory,
  // where the nested parse of the block's item reaches them.
  GuestFrame frame(4 + kScratchEntryBytes);
  const std::uint32_t cursor = frame.address();
  const std::uint32_t scratch = cursor + 4;
  bool last_block_has_trigger = false;
  while (in.peek_word() != kListEnd) {
    wr32(scratch + kScriptEntryTrigger, 0);
    wr32(scratch + kScriptEntryInstructions, 0);
    const std::uint16_t block = in.word();
    if (block != kFirstAnswerBlock && block != kSecondAnswerBlock)
      fail_assertion(GameFn::script_item_parse, kAssertionExitCode, kBadBlockWord);
    wr32(cursor, in.position());
    game_call<GameFn::script_item_parse>(scratch, cursor);
    in.move_to(rd32(cursor));
    const std::uint32_t answer =
        block == kFirstAnswerBlock ? kQuestionFirstAnswerList : kQuestionSecondAnswerList;
    wr32(question + answer, rd32(scratch + kScriptEntryInstructions));
    last_block_has_trigger = rd32(scratch + kScriptEntryTrigger) != 0;
  }
  // A trigger in an earlier block is dropped with its scratch entry.
  if (last_block_has_trigger)
    fail_assertion(GameFn::script_item_parse, kAssertionExitCode, kLastBlockTrigger);
  in.word();
}

}  // namespace

std::uint32_t object_desc_parse(std::uint32_t cursor_address) {
  TokenReader in(rd32(cursor_address), GameFn::object_desc_parse);
  // The count is signed: a negative one runs on until a group fails to start.
  auto groups_left = static_cast<std::uint32_t>(std::int32_t{in.signed_byte()});
  std::uint32_t groups = 0;
  while (groups_left-- != 0) {
    if (in.word() != kGroupStart)
      fail_assertion(GameFn::object_desc_parse, kAssertionExitCode, kNoGroupStart);
    const std::int16_t header_length = in.length();
    const std::uint32_t entry =
        game_call<GameFn::script_entry_create>(cursor_address, std::int32_t{header_length});
    groups = game_call<GameFn::list_append>(groups, entry);
    in.take(header_length);
    while (in.peek_word() != kGroupEnd) {
      wr32(cursor_address, in.position());
      game_call<GameFn::script_item_parse>(entry, cursor_address);
      in.move_to(rd32(cursor_address));
    }
    in.word();
  }
  wr32(cursor_address, in.position());
  return groups;
}

void script_item_parse(std::uint32_t entry, std::uint32_t cursor_address) {
  TokenReader in(rd32(cursor_address), GameFn::script_item_parse);
  const std::uint16_t token = in.word();
  const auto* form = std::find_if(std::begin(kItemForms), std::end(kItemForms),
                                  [token](const ItemForm& f) { return f.token == token; });
  if (form == std::end(kItemForms))
    fail_assertion(GameFn::script_item_parse, kAssertionExitCode, kUnknownToken);

  switch (form->shape) {
    case ItemShape::single:
      place_record(entry, token, form->builder(in.take(in.length())));
      break;
    case ItemShape::list:
      do {
        place_record(entry, token, form->builder(in.take(in.length())));
      } while (in.word() != kListEnd);
      break;
    case ItemShape::question: {
      const std::uint32_t question = form->builder(in.take(in.length()));
      place_record(entry, token, question);
      read_answer_blocks(in, question);
      break;
    }
    case ItemShape::skipped:
      in.take(in.length());
      break;
  }

  // Records join their list in order, so the game's sort after each item
  // finds nothing to move and records of equal order keep the order they
  // came in. Its result, the list variable's address, is not needed.
  if (rd32(entry + kScriptEntryInstructions) != 0)
    game_call<GameFn::list_sort>(entry + kScriptEntryInstructions, kInstructionCompare);
  wr32(cursor_address, in.position());
}

// The entry comes zeroed: no trigger and an empty instruction list.
std::uint32_t script_entry_create(std::uint32_t, std::int32_t) {
  return allocate_record(GameFn::script_entry_create, kScriptEntryAllocation);
}

std::int32_t script_instruction_compare(std::uint32_t a, std::uint32_t b) {
  return order_of(rd32(a + kListNodeData)) - order_of(rd32(b + kListNodeData));
}
