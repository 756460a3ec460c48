// The node player's machine: the test's script in the script table (pooled
// once and its lines loaded, as a run finds it), a location, and the
// neighbours around a conversation faked as their owners promise them: the
// choice list answers a scripted index and the conversation window records
// what it shows, the sprites answer scripted flags and positions, and the
// dialog loop, the frame flush, the pan and the scene update only record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/scripts/dialogue_talk_test.h"

inline constexpr std::int32_t kPlayLocationNumber = 5;
inline constexpr std::int32_t kPlayScene = 3;
inline constexpr std::uint32_t kPlayEntryWord = 0x00B70000;
inline constexpr std::uint32_t kPlayInOut = 0x00B70010;
inline constexpr std::uint32_t kPlaySprite = 0x00B80000;
inline constexpr std::uint32_t kPlaySpritePlace = 0x00B80100;

class DialoguePlayTest : public DialogueTalkTest {
 protected:
  void SetUp() override;

  // Puts the served script into the script table as a run finds it.
  static void prepare_script();
  // The test script's entry in the table.
  static DialogueScriptEntry table_script();
  // dialogue_play_node on the table's entry; the in/out word holds `in_out`.
  // The choice list and the windows of the call are recorded afresh.
  std::int32_t play(std::int32_t node, std::int32_t participant, std::int32_t in_out = 1);
  // The state bytes of a node of the table's entry, as digits.
  static std::string table_states(std::int32_t node);

  // The texts the last choice list offered (empty: none was opened).
  std::vector<std::string> listed;
  // What the choice list answers.
  std::int32_t choice = 0;
  // Each window: "speaker|text|voice name or -|talk start,talk end".
  std::vector<std::string> windows;
  // The answer of `rand`.
  std::uint32_t drawn = 0;
  // The answers of the sprite neighbours.
  std::uint32_t sprite_flags = 0, sprite_state_flags = 0;
  std::int32_t sprite_sequence = 0;

 private:
  // The windows' neighbours, whose calls take eight words.
  GameCallRecorder windows_recorder_;
};
