// A guest machine for the dialogue scripts: the object world's machine with
// a guarded heap (a write outside a block fails the test), the scripts
// served as resources by the name that the game's format makes from the two
// keys, and one script table entry of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/scripts/dialogue_records.h"
#include "tests/game/support/dialogue_script_builder.h"
#include "tests/game/support/world_test.h"

// The format of the scripts' names, in the game's data.
inline constexpr std::uint32_t kDialogueScriptNameFormat = 0x4FDA75;
// The entry's keys, and the name that the format makes of them.
inline constexpr std::uint8_t kTestFirstKey = 7;
inline constexpr std::uint8_t kTestSecondKey = 0xFE;  // -2 as a signed byte
inline constexpr const char* kTestScriptName = "D7_-2.DLG";
// The messages of the loader's own fatal ends.
inline constexpr std::uint32_t kUnknownTokenMessage = 0x4FDCA0;

class DialogueTest : public WorldTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The test's entry: keys kTestFirstKey and kTestSecondKey, not loaded
  // (node count 0, not pooled, no node array).
  static DialogueScriptEntry entry();
  static void reset_entry();
  // Serves `script` as the entry's resource.
  static void serve(const DialogueScriptBuilder& script);
  static void load(std::int32_t copy_states = 1);
  static void unload();

  // Node `index` of the entry, through the pointer rule.
  static DialogueNode node(int index);
  // The line numbers of a node's lines, in list order.
  static std::vector<std::int32_t> line_numbers(int node_index);
  // A node's state bytes as digits (a pooled node's through the pointer
  // rule), of the test's entry or of another loaded one.
  static std::string states(int node_index);
  static std::string states(DialogueScriptEntry script, int node_index);
  // Each node as "states/lines", e.g. "0100/3ps,1 /": its state bytes as
  // digits, then each line's number, followed by 'p' when it has a
  // participant mask, an 's' for each state-change list it has, 'r' for
  // replies and 'o' for a script list.
  static std::string shape();
  // The first line of node `index`.
  static DialogueLine first_line(int node_index);
  // The (node, line) pairs of a state-change list, in list order.
  static std::vector<std::pair<int, int>> state_changes(DialogueLine line, int list);
  static std::vector<std::string> reply_texts(DialogueLine line);
};
