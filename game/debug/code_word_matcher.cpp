#include "game/debug/code_word_matcher.h"

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/records/code_word_flags.h"
#include "game/records/game_clock.h"
#include "runtime/machine/guest_memory.h"

namespace {

bool is_digit_or_letter(std::uint32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
}

void make_current_word(std::uint32_t word) {
  copy_guest_text_bounded(kCurrentCodeWord, word, kCurrentCodeWordBytes);
}

void clear_matcher() {
  kSecondCodeWordTyped.set(0);
  kFirstCodeWordTyped.set(0);
  kCodeWordPosition.set(0);
  kChosenSecondCodeWord.set(-1);
  kCodeWordState.set(kCodeWordMatching);
}

// The second word whose first character is `c` becomes the current word.
void choose_second_word(std::uint32_t c) {
  for (std::uint32_t i = 0; i < kSecondCodeWordCount; ++i) {
    const std::uint32_t word = rd32(kSecondCodeWords + 4 * i);
    if (rd8(word) != c) continue;
    make_current_word(word);
    kCodeWordState.set(kCodeWordMatching);
    kChosenSecondCodeWord.set(static_cast<std::int32_t>(i));
    return;
  }
  if (kChosenSecondCodeWord.get() == -1) kCodeWordState.set(kCodeWordResetPending);
}

// The first word makes the next letter choose a second word; the chosen
// second word raises its flag.
void complete_word() {
  const bool first_word_typed = kFirstCodeWordTyped.get() != 0;
  if (!first_word_typed) kCodeWordState.set(kCodeWordChoosing);
  kSecondCodeWordTyped.set(first_word_typed ? 1 : 0);
  kFirstCodeWordTyped.set(1);
  kCodeWordDeadline.set(0);
  kCodeWordPosition.set(0);
}

// A wrong character makes the first word current again without moving the
// position back, unless it starts the first word; once the deadline has
// passed it also clears the matcher at the next character.
void miss(std::uint32_t c) {
  make_current_word(kFirstCodeWord);
  if (rd8(kCurrentCodeWord) == c) {
    kCodeWordPosition.set(1);
  } else if (kCodeWordDeadline.get() < static_cast<std::int32_t>(rd32(kGameClock))) {
    kCodeWordState.set(kCodeWordResetPending);
  }
}

}  // namespace

void key_code_word_feed(std::uint32_t character) {
  const std::uint32_t c = game_call<GameFn::tolower>(character & 0xFFu);
  if (!is_digit_or_letter(c)) return;
  if (kCodeWordState.get() == kCodeWordResetPending) {
    clear_matcher();
    return;
  }
  if (kCodeWordState.get() == kCodeWordChoosing) choose_second_word(c);

  // The position stays inside the buffer: it only grows on a match short of
  // the word's end, and no word is longer than the buffer.
  const std::int32_t position = kCodeWordPosition.get();
  if (rd8(kCurrentCodeWord + static_cast<std::uint32_t>(position)) != c) {
    miss(c);
    return;
  }
  kCodeWordPosition.set(position + 1);
  game_call<GameFn::debug_printf>(kCodeWordEchoFormat, c);
  const std::uint32_t length = guest_text_length(kCurrentCodeWord, kCurrentCodeWordBytes);
  if (length <= static_cast<std::uint32_t>(position) + 1) complete_word();
}
