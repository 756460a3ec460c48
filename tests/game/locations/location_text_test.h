// The current location's text block over a guest machine: the block is
// poked behind the test's records with bytes behind its end that would be
// read as more lines, the speaker table and the end texts of the game's data
// are poked at their addresses, and the location record's text fields point
// at the block.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tests/game/support/conversation_texts.h"
#include "tests/game/support/script_test.h"

// The speaker table the tests poke: "Bo" (speaker 5) before "Bob" (2), so
// a line of Bob is taken for speaker 5; "Ann" (1) and "Cid" (3).
inline constexpr std::int32_t kSpeakerAnn = 1;
inline constexpr std::int32_t kSpeakerBob = 2;
inline constexpr std::int32_t kSpeakerCid = 3;
inline constexpr std::int32_t kSpeakerBo = 5;

class LocationTextTest : public ScriptTest {
 protected:
  void SetUp() override;

  // Makes `text` the current location's block, with more lines behind it.
  void use_text_block(std::string_view text);
  // The remark that the parser finds, "" for none, and its length.
  struct Remark {
    std::string text;
    std::int32_t number = -1;
    friend bool operator==(const Remark&, const Remark&) = default;
  };
  static Remark parse(std::int32_t speaker, std::int32_t variant);

  std::uint32_t block_ = 0;
};
