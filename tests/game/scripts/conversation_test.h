// The conversation runner over faked neighbours: the windows, sounds, voice
// names, text boxes, the text list, the scripted conversations and the
// location's text block record their calls; the location record is the
// test's own, location 21 with text-box number 4.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/support/script_test.h"

inline constexpr std::int32_t kConversationLocation = 21;
inline constexpr std::int32_t kConversationBoxNumber = 4;
// The voice name that the faked `dialogue_voice_name` answers.
inline constexpr std::uint32_t kFakeVoiceName = 0x4C0000;

class ConversationTest : public ScriptTest {
 protected:
  void SetUp() override;

  // Runs `command` (poked into the test's records) for `participant`.
  void run(const std::string& command, std::int32_t participant, std::uint32_t partner = 0,
           std::int32_t location_key = 99);
  // An object that resolves from its id; `talks` sets its flag 0x20.
  std::uint32_t make_character(std::int32_t id, std::int32_t x = 320, bool talks = true);
  void place(const std::vector<std::uint32_t>& objects);

  // What the faked neighbours of the window and the other forms saw, as
  // lines such as "pan 0x8000", "voice l 3 7 8 9", "open 320 240 'Hello' 3
  // 30 32", "dialog 1", "add 'Hello'", "close", "box 21 4 3", "list 21 5",
  // "start 12 34 2 3", "parse 15 2", "say 'text'".
  std::vector<std::string> trace() const;
  void clear_trace() {
    clear_neighbour_calls();
    talk_sequences_.clear();
  }

  // What the faked `dialogue_start` writes to the said byte.
  std::uint8_t said_ = 1;
  // Remark text the faked parser answers (none when empty) and its length.
  std::string remark_;
  std::uint32_t remark_length_ = 0;
  std::int32_t current_entry_ = 7;
  // The conversation starter at each `dialogue_start` call.
  std::vector<std::uint32_t> starters_;
  // The log switch when `dialogue_find_response` was asked, and its answer.
  std::vector<std::int32_t> log_switch_at_response_;
  std::uint32_t response_ = 0;
  std::vector<std::uint32_t> draws_;

 private:
  std::map<std::int32_t, std::uint32_t> characters_;
  std::uint32_t remark_text_ = 0;
  std::size_t draw_ = 0;
  std::vector<std::pair<std::int32_t, std::int32_t>> talk_sequences_;
};
