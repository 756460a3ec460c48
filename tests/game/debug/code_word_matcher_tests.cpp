/*
 * Feeds typed text to the code word matcher one character at a time and compares its globals and
 * its console echo with a table of expected outcomes. The fixture writes the words into guest
 * memory and replaces debug_printf with a recording fake, so the echo can be read back as text.
 * Since the matcher keeps its progress in guest globals, every case restarts it and sets the clock
 * and deadline before typing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "game/binding/game_function.h"
#include "game/debug/code_word_matcher.h"
#include "game/records/code_word_flags.h"
#include "game/records/game_clock.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/debug/debug_test.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

constexpr std::string_view kFirstWordText = "xyzzy";
// Longer than the buffer of the word being matched.
const std::string kLongSecondWord = "g" + std::string(39, '7');

// The matcher's globals.
struct MatcherState {
  // The state is 0 while a word is being matched, 1 when the next character will only clear the
  // matcher, and 2 when a letter is awaited to pick the second word.
  std::int32_t position, state;
  std::uint32_t first_word_typed, second_word_typed;
  // Index into the table of second words, or -1 when none has been picked.
  std::int32_t chosen;
  std::string word;
  friend bool operator==(const MatcherState&, const MatcherState&) = default;
  // Lets a failed comparison print readable fields instead of raw bytes.
  friend std::ostream& operator<<(std::ostream& out, const MatcherState& m) {
    return out << "{position " << m.position << ", state " << m.state << ", first "
               << m.first_word_typed << ", second " << m.second_word_typed << ", chosen "
               << m.chosen << ", word \"" << m.word << "\"}";
  }
};

MatcherState matcher_state() {
  return {kCodeWordPosition.get(),     kCodeWordState.get(),
          kFirstCodeWordTyped.get(),   kSecondCodeWordTyped.get(),
          kChosenSecondCodeWord.get(), peek_text(kCurrentCodeWord)};
}

// The image's words: the first word, its echo format, and seven second words,
// the last longer than the buffer; the matcher as the image starts it.
class CodeWordMatcher : public DebugTest {
 protected:
  void SetUp() override {
    DebugTest::SetUp();
    // Takes just the debug_printf entry from the shared list of fakes, leaving the other functions
    // in it as they are.
    for (const GameBinding& fake : shell_service_fake_bindings())
      if (fake.function == GameFn::debug_printf) echo_.install(fake.function, fake.host);
    poke_text(kFirstCodeWord, kFirstWordText);
    poke_text(kCodeWordEchoFormat, "%c");
    // The words start with different letters, a to g, because the matcher picks one by its first
    // letter.
    const std::string second_words[kSecondCodeWordCount] = {
        "alpha", "bravo", "charlie", "delta", "echo", "foxtrot", kLongSecondWord};
    // The table holds 4-byte guest addresses, so the texts themselves are placed elsewhere in
    // guest memory.
    for (std::uint32_t i = 0; i < kSecondCodeWordCount; ++i)
      wr32(kSecondCodeWords + 4 * i, guest_text(second_words[i]));
    restart_matcher();
  }

  // The matcher as the image starts it: nothing typed, no second word
  // chosen.
  static void restart_matcher() {
    kCodeWordPosition.set(0);
    kCodeWordState.set(kCodeWordMatching);
    kFirstCodeWordTyped.set(0);
    kSecondCodeWordTyped.set(0);
    kChosenSecondCodeWord.set(-1);
    // The current word is a copy in its own buffer, so it has to be restored along with the
    // counters.
    poke_text(kCurrentCodeWord, kFirstWordText);
  }

  // The upper 24 bits are set on purpose: the matcher must look at the low byte alone. The cast to
  // an unsigned byte keeps a negative char from spreading its sign into them.
  static void type(std::string_view text) {
    for (const char c : text)
      game_call<GameFn::key_code_word_feed>(0xFFFFFF00u | static_cast<std::uint8_t>(c));
  }

  // The characters echoed on the debug console.
  static std::string echoed() {
    std::string text;
    // A recorded print is the format address followed by its values, so the echoed character is
    // the second entry.
    for (const std::vector<std::uint32_t>& print : g_service_fakes.prints) {
      EXPECT_EQ(print.front(), kCodeWordEchoFormat);
      text += static_cast<char>(print.at(1));
    }
    return text;
  }

 private:
  GameFunctionFakes echo_;
};

TEST_F(CodeWordMatcher, TypedCharactersMoveTheMatcherThroughTheFirstWordAndAChosenSecondWord) {
  constexpr std::int32_t kNow = 1000;
  constexpr std::int32_t kAhead = kNow + 1;
  constexpr std::int32_t kPassed = kNow - 1;
  const std::string first(kFirstWordText);
  // One byte of the buffer is kept for the terminating zero.
  const std::string long_word_in_buffer = kLongSecondWord.substr(0, kCurrentCodeWordBytes - 1);
  struct Case {
    const char* what;
    std::int32_t deadline;
    std::string typed;
    // Listed as position, state, first word typed, second word typed, chosen index, current word.
    MatcherState after;
    std::string echoed;
  };
  // In "xyzzydex" the d picks word 3 at position 1 and e moves to 2. The x fits no further, so the
  // first word becomes current again, and as its first letter x also sets position 1. Such a
  // restarting letter is not echoed, which is why "xyxyzzy" echoes "xyyzzy". The deadline of -1
  // must count as long past; compared unsigned it would lie far ahead and the position would be
  // kept without a reset.
  const Case cases[] = {
      {"the first word asks for a letter", kPassed, "xyzzy", {0, 2, 1, 0, -1, first}, "xyzzy"},
      {"upper case counts as lower", kPassed, "XyZZY", {0, 2, 1, 0, -1, first}, "xyzzy"},
      {"punctuation and blanks change nothing", kPassed, "x-y.z z!y", {0, 2, 1, 0, -1, first},
       "xyzzy"},
      {"a letter picks its second word", kPassed, "xyzzyd", {1, 0, 1, 0, 3, "delta"}, "xyzzyd"},
      {"typing it raises the second-word flag", kPassed, "xyzzydelta", {0, 0, 1, 1, 3, "delta"},
       "xyzzydelta"},
      {"a letter that picks no word asks for a reset", kPassed, "xyzzyq", {0, 1, 1, 0, -1, first},
       "xyzzy"},
      {"and the next character only clears the matcher", kPassed, "xyzzyqx",
       {0, 0, 0, 0, -1, first}, "xyzzy"},
      {"a wrong letter before the deadline keeps the position", kAhead, "xyq",
       {2, 0, 0, 0, -1, first}, "xy"},
      {"so the rest of the word completes it", kAhead, "xyqzzy", {0, 2, 1, 0, -1, first}, "xyzzy"},
      {"a wrong letter at the deadline keeps the position", kNow, "xyq",
       {2, 0, 0, 0, -1, first}, "xy"},
      {"a wrong letter after the deadline asks for a reset", kPassed, "xyq",
       {2, 1, 0, 0, -1, first}, "xy"},
      {"and the next character only clears the matcher", kPassed, "xyqz", {0, 0, 0, 0, -1, first},
       "xy"},
      {"the deadline compares signed with the clock", -1, "xyq", {2, 1, 0, 0, -1, first}, "xy"},
      {"the first letter of the first word starts it again", kPassed, "xyxyzzy",
       {0, 2, 1, 0, -1, first}, "xyyzzy"},
      {"a wrong letter in a second word makes the first word current", kPassed, "xyzzydex",
       {1, 0, 1, 0, 3, first}, "xyzzyde"},
      {"a word longer than the buffer is cut", kPassed, "xyzzyg",
       {1, 0, 1, 0, 6, long_word_in_buffer}, "xyzzyg"},
      {"and what is left of it completes it", kPassed, "xyzzy" + long_word_in_buffer,
       {0, 0, 1, 1, 6, long_word_in_buffer}, "xyzzy" + long_word_in_buffer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart_matcher();
    g_service_fakes.prints.clear();
    // A wrong letter is judged by comparing this clock with the deadline: 1000 against 1000 still
    // keeps the position, 1000 against 999 asks for a reset.
    wr32(kGameClock, kNow);
    kCodeWordDeadline.set(c.deadline);
    type(c.typed);
    EXPECT_EQ(matcher_state(), c.after);
    EXPECT_EQ(echoed(), c.echoed);
  }
}

}  // namespace
