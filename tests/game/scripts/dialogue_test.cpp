/*
 * Drives the dialogue loader and unloader on one script table entry at a fixed guest address and
 * turns the loaded structures into plain values that a test can compare. A test first serves a
 * built script, then loads it; the entry's two keys lead the loader to the served resource. The
 * readers follow guest pointers from the entry to its nodes, lines and sublists, and each list
 * ends at a next address of 0. They need a loaded entry and do not check node indices.
 */
#include "tests/game/scripts/dialogue_test.h"

#include "game/binding/game_function.h"
#include "game/scripts/dialogue_tables.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

constexpr std::uint32_t kTestEntryAddress = 0x00900000;

}  // namespace

void DialogueTest::SetUp() {
  WorldTest::SetUp();
  reset_shell_heap_fakes(true);
  poke_text(kDialogueScriptNameFormat, "D%d_%d.DLG");
  reset_entry();
}

void DialogueTest::TearDown() {
  // Checked while the heap is as the test left it, before the base fixture tears its world down.
  expect_no_heap_overruns();
  WorldTest::TearDown();
}

DialogueScriptEntry DialogueTest::entry() { return DialogueScriptEntry(kTestEntryAddress); }

// Only the fields are written: nothing that a load allocated is freed here, so a loaded entry has
// to go through `unload` first.
void DialogueTest::reset_entry() {
  entry().first_key().set(kTestFirstKey);
  entry().second_key().set(kTestSecondKey);
  entry().node_count().set(0);
  entry().first_node().set(DialogueScriptEntry::kNotPooled);
  entry().nodes().set(0);
}

void DialogueTest::serve(const DialogueScriptBuilder& script) {
  // Stored under the name that keys 7 and -2 format to; serving again replaces the earlier script.
  g_resource_blobs.blobs[kTestScriptName] = script.bytes();
}

void DialogueTest::load(std::int32_t copy_states) {
  game_call<GameFn::dialogue_load_script>(entry().address(), copy_states);
}

void DialogueTest::unload() { game_call<GameFn::dialogue_unload_script>(entry().address()); }

DialogueNode DialogueTest::node(int index) {
  return DialogueNode(dialogue_entry_nodes(entry()) +
                      static_cast<std::uint32_t>(index) * DialogueNode::kBytes);
}

std::vector<std::int32_t> DialogueTest::line_numbers(int node_index) {
  std::vector<std::int32_t> numbers;
  for (std::uint32_t line = node(node_index).lines().get(); line != 0;
       line = DialogueLine(line).next().get())
    numbers.push_back(DialogueLine(line).number().get());
  return numbers;
}

std::string DialogueTest::states(int node_index) { return states(entry(), node_index); }

std::string DialogueTest::states(DialogueScriptEntry script, int node_index) {
  const DialogueNode at(dialogue_entry_nodes(script) +
                        static_cast<std::uint32_t>(node_index) * DialogueNode::kBytes);
  // An entry that is not pooled has nodes that point straight at their state bytes; a pooled
  // node's stored value has to go through the pointer rule first.
  const std::uint32_t bytes = script.first_node().get() == DialogueScriptEntry::kNotPooled
                                  ? at.states().get()
                                  : dialogue_pooled_node_states(at);
  std::string digits;
  // A state above 9 takes more than one digit, so the string has one character per state only
  // while the states stay within 0 to 9.
  for (int i = 0; i < at.state_count().get(); ++i)
    digits += std::to_string(rd8(bytes + static_cast<std::uint32_t>(i)));
  return digits;
}

std::string DialogueTest::shape() {
  std::string text;
  for (int i = 0; i < entry().node_count().get(); ++i) {
    if (i != 0) text += ' ';
    text += states(i) + "/";
    bool first = true;
    for (std::uint32_t address = node(i).lines().get(); address != 0;
         address = DialogueLine(address).next().get()) {
      const DialogueLine line(address);
      if (!first) text += ',';
      first = false;
      text += std::to_string(line.number().get());
      if (line.participants().get() != 0) text += 'p';
      for (int list = 0; list < DialogueLine::kStateChangeLists; ++list)
        if (line.state_changes(list).get() != 0) text += 's';
      if (line.replies().get() != 0) text += 'r';
      if (line.scripts().get() != 0) text += 'o';
    }
  }
  return text;
}

DialogueLine DialogueTest::first_line(int node_index) {
  // A node without lines gives a record at address 0, so callers need a node that has at least
  // one.
  return DialogueLine(node(node_index).lines().get());
}

std::vector<std::pair<int, int>> DialogueTest::state_changes(DialogueLine line, int list) {
  std::vector<std::pair<int, int>> pairs;
  for (std::uint32_t change = line.state_changes(list).get(); change != 0;
       change = DialogueStateChange(change).next().get())
    pairs.emplace_back(DialogueStateChange(change).node().get(), DialogueStateChange(change).line().get());
  return pairs;
}

std::vector<std::string> DialogueTest::reply_texts(DialogueLine line) {
  std::vector<std::string> texts;
  for (std::uint32_t reply = line.replies().get(); reply != 0;
       reply = DialogueReply(reply).next().get())
    texts.push_back(peek_text(DialogueReply(reply).text().get()));
  return texts;
}
