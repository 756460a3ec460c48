// The code-word matcher: every character the key polls take is matched
// against a first word of the data image; once it is typed, a letter picks
// one of seven second words of the image, and typing that word completely
// raises the second-word flag with the word's index. The space command
// handler and the ship-view screen read the flags; the space command handler
// keeps the deadline (code_word_flags.h).
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// Characters of the current word matched so far.
inline constexpr GuestField<std::int32_t> kCodeWordPosition{0x60FB60};
// What the next character does (CodeWordState).
inline constexpr GuestField<std::int32_t> kCodeWordState{0x60FB64};
// The word being matched: a copy of the first word or of the chosen second
// word, cut to the buffer.
inline constexpr std::uint32_t kCurrentCodeWord = 0x50330C;
inline constexpr std::uint32_t kCurrentCodeWordBytes = 32;
// From the data image: the guest addresses of the seven second words, the
// first word, and the format that echoes a matched character on the debug
// console.
inline constexpr std::uint32_t kSecondCodeWords = 0x503330;
inline constexpr std::uint32_t kSecondCodeWordCount = 7;
inline constexpr std::uint32_t kFirstCodeWord = 0x4F27BC;
inline constexpr std::uint32_t kCodeWordEchoFormat = 0x4F27C5;

enum CodeWordState : std::int32_t {
  kCodeWordMatching = 0,
  kCodeWordResetPending = 1,
  kCodeWordChoosing = 2,
};

// Game function: feeds one character (its low byte); only digits and
// letters, upper case taken as lower, reach the matcher.
void key_code_word_feed(std::uint32_t character);
