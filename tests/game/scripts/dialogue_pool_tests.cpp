// Unloading dialogue scripts: the first unload moves a script's nodes and
// state bytes into the shared pools and every unload frees the line
// records; pooled scripts are found again through their index and offsets
// after the pools have moved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/scripts/dialogue_records.h"
#include "game/scripts/dialogue_tables.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/scripts/dialogue_test.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

class DialoguePools : public DialogueTest {
 protected:
  // The blocks of every line of the entry's nodes: lines, texts, state
  // changes and replies with their texts.
  static std::vector<std::uint32_t> line_blocks() {
    std::vector<std::uint32_t> blocks;
    for (int i = 0; i < entry().node_count().get(); ++i) {
      for (std::uint32_t address = node(i).lines().get(); address != 0;
           address = DialogueLine(address).next().get()) {
        const DialogueLine line(address);
        blocks.push_back(address);
        blocks.push_back(line.text().get());
        for (int list = 0; list < DialogueLine::kStateChangeLists; ++list)
          for (std::uint32_t change = line.state_changes(list).get(); change != 0;
               change = DialogueStateChange(change).next().get())
            blocks.push_back(change);
        for (std::uint32_t reply = line.replies().get(); reply != 0;
             reply = DialogueReply(reply).next().get()) {
          blocks.push_back(reply);
          blocks.push_back(DialogueReply(reply).text().get());
        }
      }
    }
    return blocks;
  }
  static bool released(std::uint32_t block) {
    const std::vector<std::uint32_t>& releases = g_shell_fakes.releases;
    return std::find(releases.begin(), releases.end(), block) != releases.end();
  }
  // Puts `count` used nodes (of one state byte each, offsets 0 up) and as
  // many state bytes into the pools, as earlier scripts leave them.
  static void fill_pools(std::uint32_t count) {
    game_call<GameFn::grow_array>(kDialogueNodePool.block.address(),
                                  kDialogueNodePool.capacity.address(), count, 12u, 0u);
    game_call<GameFn::grow_array>(kDialogueStatePool.block.address(),
                                  kDialogueStatePool.capacity.address(), count, 1u, 0u);
    for (std::uint32_t i = 0; i < count; ++i) {
      const DialogueNode pooled(kDialogueNodePool.block.get() + i * DialogueNode::kBytes);
      pooled.state_count().set(1);
      pooled.state_offset().set(static_cast<std::int16_t>(i));
    }
    kDialogueNodePool.count.set(count);
    kDialogueStatePool.count.set(count);
  }
};

TEST_F(DialoguePools, TheFirstUnloadPoolsNodesAndStatesAndFreesEveryLine) {
  fill_pools(3);
  fake_neighbour(GameFn::script_records_free);
  serve(rich_dialogue_script());
  load();
  const std::uint32_t own_nodes = entry().nodes().get();
  const std::uint32_t own_states[] = {node(0).states().get(), node(1).states().get()};
  const std::vector<std::uint32_t> lines = line_blocks();
  const std::uint32_t scripts = DialogueLine(first_line(0).next().get()).scripts().get();

  unload();
  EXPECT_EQ(entry().first_node().get(), 3);
  EXPECT_EQ(entry().nodes().get(), kDialogueNodePool.block.get() + 3 * DialogueNode::kBytes);
  EXPECT_EQ(kDialogueNodePool.count.get(), 5u);
  EXPECT_EQ(kDialogueStatePool.count.get(), 3u + 2 + 3);
  EXPECT_EQ(node(0).state_offset().get(), 3);
  EXPECT_EQ(node(1).state_offset().get(), 5);
  // The state pointers stay 0 until a user sets them again.
  EXPECT_EQ(node(0).states().get(), 0u);
  EXPECT_EQ(node(1).states().get(), 0u);
  EXPECT_EQ(node(0).lines().get(), 0u);
  EXPECT_EQ(node(1).lines().get(), 0u);
  EXPECT_EQ(states(0), "21");
  EXPECT_EQ(states(1), "003");

  EXPECT_TRUE(released(own_nodes));
  for (const std::uint32_t block : own_states) EXPECT_TRUE(released(block)) << block;
  for (const std::uint32_t block : lines) EXPECT_TRUE(released(block)) << block;
  // The embedded script list goes back through the script records' own
  // freeing.
  const std::vector<NeighbourCall> freed = calls_of(GameFn::script_records_free);
  ASSERT_EQ(freed.size(), 1u);
  EXPECT_EQ(freed[0].arguments[0], scripts);
}

TEST_F(DialoguePools, AScriptWithoutResourceIsPooledWithNothingAppended) {
  fill_pools(2);
  load();
  unload();
  EXPECT_EQ(entry().first_node().get(), 2);
  EXPECT_EQ(entry().node_count().get(), 0);
  EXPECT_EQ(kDialogueNodePool.count.get(), 2u);
  EXPECT_EQ(kDialogueStatePool.count.get(), 2u);
  EXPECT_TRUE(g_shell_fakes.releases.empty());
}

TEST_F(DialoguePools, ANodeWithoutStateBytesTakesTheCurrentStateCount) {
  fill_pools(4);
  serve(DialogueScriptBuilder().line(2, DialogueLinePlan(1).state(6)).end());
  load();
  unload();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(node(i).state_offset().get(), 4) << i;
  EXPECT_EQ(kDialogueStatePool.count.get(), 6u);
  EXPECT_EQ(states(2), "06");
}

TEST_F(DialoguePools, ASecondUnloadOnlyFreesTheLinesLoadedAgain) {
  serve(rich_dialogue_script());
  load();
  unload();
  const std::uint32_t node_pool = kDialogueNodePool.block.get();
  const std::uint32_t state_pool = kDialogueStatePool.block.get();
  // The conversation start reloads the lines of a pooled script; the state
  // bytes stay as the game changed them.
  wr8(dialogue_pooled_node_states(node(1)) + 2, 4);
  load(0);
  EXPECT_EQ(shape(), "21/0p,1pssro 004/2s");
  const std::vector<std::uint32_t> lines = line_blocks();
  g_shell_fakes.releases.clear();

  unload();
  EXPECT_EQ(kDialogueNodePool.count.get(), 2u);
  EXPECT_EQ(kDialogueStatePool.count.get(), 5u);
  EXPECT_EQ(kDialogueNodePool.block.get(), node_pool);
  EXPECT_EQ(kDialogueStatePool.block.get(), state_pool);
  EXPECT_EQ(g_shell_fakes.releases.size(), lines.size());
  for (const std::uint32_t block : lines) EXPECT_TRUE(released(block)) << block;
  EXPECT_EQ(shape(), "21/ 004/");
}

// A reload of a pooled script cannot grow the pooled arrays: a line of a
// node or a line number that they have no room for is passed over.
TEST_F(DialoguePools, AReloadKeepsToThePooledArrays) {
  serve(DialogueScriptBuilder().line(0, DialogueLinePlan(1)).end());
  load();
  unload();
  serve(DialogueScriptBuilder()
            .line(0, DialogueLinePlan(1).state(5))
            .line(0, DialogueLinePlan(2))
            .line(1, DialogueLinePlan(0))
            .end());
  load(1);
  EXPECT_EQ(entry().node_count().get(), 1);
  EXPECT_EQ(kDialogueNodePool.count.get(), 1u);
  EXPECT_EQ(kDialogueStatePool.count.get(), 2u);
  EXPECT_EQ(shape(), "05/1");
}

TEST_F(DialoguePools, PoolsThatGrowMoveWhileIndexesAndOffsetsStayValid) {
  serve(DialogueScriptBuilder().line(1, DialogueLinePlan(2).state(7)).end());
  load();
  unload();
  const std::uint32_t first_pool = kDialogueNodePool.block.get();
  const std::uint32_t first_states = kDialogueStatePool.block.get();
  // The script table holds the entry; the test's own entry serves the next
  // scripts.
  const DialogueScriptEntry first(0x00900100);
  game_call<GameFn::memcpy>(first.address(), entry().address(), DialogueScriptEntry::kBytes);

  for (std::uint8_t key = 1; key <= 12; ++key) {
    reset_entry();
    entry().second_key().set(key);
    g_resource_blobs.blobs["D7_" + std::to_string(key) + ".DLG"] =
        DialogueScriptBuilder().line(9, DialogueLinePlan(60).state(key)).end().bytes();
    load();
    unload();
  }
  EXPECT_NE(kDialogueNodePool.block.get(), first_pool);
  EXPECT_NE(kDialogueStatePool.block.get(), first_states);
  EXPECT_EQ(kDialogueNodePool.count.get(), 2u + 12 * 10);
  EXPECT_EQ(kDialogueStatePool.count.get(), 3u + 12 * 61);
  EXPECT_EQ(states(9), std::string(60, '0') + "12");

  // The first script's pointers are stale; its index and offset are not.
  EXPECT_EQ(first.nodes().get(), first_pool);
  EXPECT_EQ(dialogue_entry_nodes(first), kDialogueNodePool.block.get());
  const DialogueNode first_node(first.nodes().get() + DialogueNode::kBytes);
  EXPECT_EQ(dialogue_pooled_node_states(first_node), kDialogueStatePool.block.get());
  EXPECT_EQ(rd8(first_node.states().get() + 2), 7);
}

}  // namespace
