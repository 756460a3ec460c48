// The dialogue machine with what the engine's talk needs around it: the
// formats and texts of the game's data that it reads, the three voice-name
// buffers, objects with names that `object_resolve` hands out, and a
// location whose placed-object list holds the present ones.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/game/scripts/dialogue_test.h"

// Where the test's objects lie: object `ref` at kTalkObjects + ref x 0x200.
inline constexpr std::uint32_t kTalkObjects = 0x00A00000;
inline constexpr std::uint32_t kTalkLocation = 0x00B00000;
inline constexpr std::uint32_t kTalkVoiceBuffers = 0x00B10000;

class DialogueTalkTest : public DialogueTest {
 protected:
  void SetUp() override;

  // An object that `object_resolve` gives for `ref`, named `name`; present
  // ones are in the location's placed-object list and flagged present.
  static std::uint32_t add_object(std::int32_t ref, std::string_view name, bool present = true);
  // The three voice-name buffers, newest first.
  static std::vector<std::string> voice_names();
  // The blocks of the dialogue history, newest first.
  static std::vector<std::uint32_t> history_blocks();
  // The bytes of a block from its length word on, as its length says.
  static std::vector<std::uint8_t> block_bytes(std::uint32_t block);
  // A 254-character line text: `shown`, blanks, then a voice field of
  // `groups` (each a participant digit and three characters) between '@'s.
  static std::string voiced_text(std::string_view shown, std::string_view groups);
  // A closed block holding `entries` (line entries and text entries, back
  // to back), pushed at the head of the history.
  static std::uint32_t push_history_block(const std::vector<std::uint8_t>& entries);
};
