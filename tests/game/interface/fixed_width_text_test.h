// A guest machine for the text helpers: the current font is a 1-bit font in
// which every printable character is 6 pixels wide, the character-class
// table knows white space, and the game's allocation is a guarded heap whose
// blocks are checked for writes past them after every test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/support/game_function_fakes.h"
#include "tests/support/guest_machine_test.h"

class FixedWidthTextTest : public GuestMachineTest {
 protected:
  static constexpr std::int32_t kGlyphWidth = 6;

  void SetUp() override;
  void TearDown() override;

  // A copy of the text in guest memory.
  static std::uint32_t guest_string(const std::string& text);
  // The lines of a `WrappedLines` array up to its 0 entry.
  static std::vector<std::string> lines_of(std::uint32_t lines);

 private:
  GameFunctionFakes fakes_;
};
