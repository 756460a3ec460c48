// The mouse and key records that the dialog loop reads every pass and hands
// to the handlers, filled by the game's input routines.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// `MouseInput` (48 bytes).
class MouseInput : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 48;
  using GuestRecord::GuestRecord;

  // The position of the latest press, or of the pointer when there was none.
  constexpr GuestField<std::int32_t> x() const { return field<std::int32_t>(12); }
  constexpr GuestField<std::int32_t> y() const { return field<std::int32_t>(16); }
  // 1 left, 2 right, 3 both, 0 none.
  constexpr GuestField<std::int32_t> buttons_held() const { return field<std::int32_t>(28); }
  // Presses and releases since the last read.
  constexpr GuestField<std::int32_t> left_presses() const { return field<std::int32_t>(32); }
  constexpr GuestField<std::int32_t> left_releases() const { return field<std::int32_t>(36); }
  constexpr GuestField<std::int32_t> right_presses() const { return field<std::int32_t>(40); }
  constexpr GuestField<std::int32_t> right_releases() const { return field<std::int32_t>(44); }
};

// The dialog loop's two mouse records: the one read in the previous pass and
// the current one.
inline constexpr std::uint32_t kPreviousMouseInput = 0x58AA90;
inline constexpr std::uint32_t kCurrentMouseInput = 0x58AAC0;

// `KeyEvent`, the static key record: all zero when no key is pending.
class KeyEvent : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 12;
  using GuestRecord::GuestRecord;

  // The character, or a held-keypad code.
  constexpr GuestField<std::int32_t> code() const { return field<std::int32_t>(0); }
  // The scan code shifted left by 8.
  constexpr GuestField<std::uint32_t> scan() const { return field<std::uint32_t>(8); }
};

inline constexpr std::uint32_t kKeyEventRecord = 0x60FB7C;
inline constexpr std::int32_t kEnterKey = 13;
