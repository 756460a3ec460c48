// Scripts as the description parser makes them: freed whole, and run from an
// object loaded from its description.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/shell/node_pool.h"
#include "game/records/object_records.h"
#include "game/location_objects/script_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/description_builder.h"
#include "tests/game/support/script_test.h"

namespace {

constexpr std::uint32_t kListAddress = 0x00C00000;
// The cursor word lies 16 bytes below the list, so the two do not overlap.
constexpr std::uint32_t kCursor = 0x00BFFFF0;

ScriptPayload op(std::uint16_t token, std::int32_t value) {
  return ScriptPayload(token).value(value);
}

// A trigger that tests nothing but its use counter.
ScriptPayload counted_trigger(std::int8_t mode, std::int16_t uses) {
  // Filling with 0xFF leaves the other fields at -1, which asks for nothing. The use count is a
  // 16-bit value at 115, so the mode follows directly at 117.
  return ScriptPayload(0x1106).fill(0xFF).set(115, uses).set(117, mode);
}

class ScriptRecords : public ScriptTest {
 protected:
  // `object_desc_parse` of a script list written into guest memory.
  static std::uint32_t parse(const DescriptionBuilder& list) {
    // The parser takes the address of a cursor and not of the data, so the list is written first
    // and the cursor is then pointed at its start.
    poke_bytes(kListAddress, list.bytes());
    wr32(kCursor, kListAddress);
    return game_call<GameFn::object_desc_parse>(kCursor);
  }

  // The nodes of a script: its own and those of its entries' lists.
  static std::vector<std::uint32_t> script_nodes(std::uint32_t script) {
    // Collected before a script is freed, because the walk reads the entries, which are gone
    // afterwards.
    std::vector<std::uint32_t> nodes = list_nodes(script);
    for (const std::uint32_t entry : list_data(script))
      for (const std::uint32_t node : list_nodes(rd32(entry + kScriptEntryInstructions)))
        nodes.push_back(node);
    return nodes;
  }
};

TEST_F(ScriptRecords, FreeingAScriptGivesBackEveryBlockAndNode) {
  // The guarded heap lets the end of the test also check for writes past a block and for frees of
  // addresses that were not handed out.
  reset_shell_heap_fakes(/*guarded=*/true);
  // The node pool's chunk stays; it is made before the count starts.
  game_call<GameFn::list_destroy>(make_list({1}), 0u);
  const std::vector<std::uint32_t> before = live_heap_addresses();
  DescriptionBuilder list;
  list.count(3)
      .group()
      .item(counted_trigger(0, 2))
      .list({op(0x1114, 1), op(0x1114, 2)})
      .item(op(0x1113, 3))
      .end_group()
      .group()
      .item(op(0x1118, 4))
      .end_blocks()
      .end_group()
      .group()
      .item(counted_trigger(1, 1))
      .end_group();
  const std::uint32_t script = parse(list);
  const std::vector<std::uint32_t> nodes = script_nodes(script);
  // Three nodes hold the groups, three the instructions of the first group and one that of the
  // second; the third group has a trigger but no instructions.
  ASSERT_EQ(nodes.size(), 3u + 3u + 1u);
  // The blocks are three entries, two triggers (the second group has none) and four instructions.
  // Nodes come from the pool's chunk, so they add nothing here.
  ASSERT_EQ(live_heap_addresses().size(), before.size() + 3 + 2 + 4);

  game_call<GameFn::script_records_free>(script);
  EXPECT_EQ(live_heap_addresses(), before);
  // The heap comparison cannot see a node that was kept, since nodes live inside the chunk, so
  // each is asked for separately.
  for (const std::uint32_t node : nodes) EXPECT_FALSE(node_in_use(node)) << std::hex << node;
  EXPECT_TRUE(g_shell_fakes.bad_frees.empty());
  EXPECT_TRUE(overrun_heap_blocks().empty());
  EXPECT_TRUE(g_service_fakes.prints.empty());
}

TEST_F(ScriptRecords, TheListsInsideAQuestionAreNotFreed) {
  reset_shell_heap_fakes(/*guarded=*/true);
  const std::uint32_t script = parse(DescriptionBuilder()
                                         .count(1)
                                         .group()
                                         .item(op(0x1118, 1))
                                         .block(kFirstAnswerWord)
                                         .item(op(0x1113, 2))
                                         .block(kSecondAnswerWord)
                                         .item(op(0x1117, 3))
                                         .end_blocks()
                                         .end_group());
  // The addresses of both answer lists are read now, because the question that holds them is freed
  // with the script.
  const std::uint32_t question = list_data(rd32(list_data(script)[0] + 4))[0];
  const std::uint32_t first = rd32(question + kQuestionFirstAnswerList);
  const std::uint32_t second = rd32(question + kQuestionSecondAnswerList);

  game_call<GameFn::script_records_free>(script);
  // What stays is the node pool's chunk and the one instruction in each answer list. Their nodes
  // are still in use, so the lists can be read after the free. A change that frees them too has to
  // change this expectation.
  std::vector<std::uint32_t> left = {rd32(kCurrentNodeChunk), list_data(first)[0],
                                     list_data(second)[0]};
  std::sort(left.begin(), left.end());
  EXPECT_EQ(live_heap_addresses(), left);
  EXPECT_TRUE(node_in_use(first));
  EXPECT_TRUE(node_in_use(second));
}

TEST_F(ScriptRecords, FreeingNoScriptDoesNothing) {
  game_call<GameFn::script_records_free>(0u);
  EXPECT_TRUE(g_shell_fakes.frees.empty());
}

TEST_F(ScriptRecords, AnObjectsScriptRunsTheRecordsOfItsDescriptionThroughTheTable) {
  fake_neighbour(GameFn::sound_service);
  // The handlers answer the instructions' values: 0, the list goes on.
  fake_opcode_handlers();
  // The first group has a trigger with mode 0 and one use; the second has no trigger and so runs
  // each time.
  DescriptionBuilder sections;
  sections.word(0x1102)
      .count(2)
      .group()
      .item(counted_trigger(0, 1))
      .list({op(0x1114, 0), op(0x1114, 0)})
      .end_group()
      .group()
      .item(op(0x1113, 0))
      .end_group();
  const std::uint32_t object = load_description(description_with(header_item(), sections));
  const std::uint32_t script = rd32(object + kObjectScripts);
  const std::vector<std::uint32_t> entries = list_data(script);
  ASSERT_EQ(entries.size(), 2u);
  const std::vector<std::uint32_t> triggered = list_data(rd32(entries[0] + 4));
  const std::vector<std::uint32_t> untriggered = list_data(rd32(entries[1] + 4));
  ASSERT_EQ(triggered.size(), 2u);
  ASSERT_EQ(untriggered.size(), 1u);
  const std::uint32_t context = make_context(0, object, -1, -1);

  // The trigger allows one use: the second run passes its group over.
  EXPECT_EQ(game_call<GameFn::object_run_scripts>(context, script), 0x8000u);
  EXPECT_EQ(game_call<GameFn::object_run_scripts>(context, script), 0x8000u);
  EXPECT_EQ(handler_calls(), (std::vector<HandlerCall>{
                                 {GameFn::script_op_set_dialogue_line, context, triggered[0]},
                                 {GameFn::script_op_set_dialogue_line, context, triggered[1]},
                                 {GameFn::script_op_show_and_command, context, untriggered[0]},
                                 {GameFn::script_op_show_and_command, context, untriggered[0]},
                             }));
  // The first run takes the count from 1 to 0, and the refused second run leaves it there instead
  // of going on to -1.
  EXPECT_EQ(rds16(rd32(entries[0]) + kTriggerUses), 0);
}

}  // namespace
