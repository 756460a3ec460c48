// The game's key reads that never wait, over the BIOS key ring that its
// keyboard handler fills: one key per poll, or, while the space screens
// track the keypad as held keys, every waiting key at once together with the
// list of keypad keys held. Every key taken feeds its character to the
// code-word matcher.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// 1 while the keypad is tracked as held keys.
inline constexpr GuestField<std::uint32_t> kHeldKeypadMode{0x60FB68};
// The list of held keypad keys that the last poll in held-keypad mode got
// (scan codes 71 to 83, ended by 0xFF), 0 for none.
inline constexpr GuestField<std::uint32_t> kHeldKeypadList{0x60FB6C};
// The last code key_event_next answered.
inline constexpr GuestField<std::int32_t> kLastKeyEventCode{0x5032BC};
// From the data image: one 32-bit key code per keypad scan code, at
// kKeypadCodes + 4 x scan code.
inline constexpr std::uint32_t kKeypadCodes = 0x5031A4;

// The key event word: (BIOS key word << 16) | shift flags for an ordinary
// event; kHeldKeypadEvent | the key word of the last key taken with it while
// keypad keys are held.
inline constexpr std::uint32_t kHeldKeypadEvent = 0xFEDC0000;

// `KeyEvent`: a key event word taken apart.
class KeyEvent : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  // The character; for a held-keypad event the whole key word taken with it.
  constexpr GuestField<std::uint32_t> character() const { return field<std::uint32_t>(0); }
  constexpr GuestField<std::uint32_t> shift_flags() const { return field<std::uint32_t>(4); }
  // The scan code << 8, 0 once key_event_next has handed it out.
  constexpr GuestField<std::uint32_t> scan_word() const { return field<std::uint32_t>(8); }
  // The held keypad keys not handed out yet, 0 when none or after the list's
  // end.
  constexpr GuestField<std::uint32_t> keypad_keys() const { return field<std::uint32_t>(12); }
};

// The one record that key_poll_record fills.
inline constexpr KeyEvent kKeyEvent{0x60FB7C};

// Game functions (arguments and results as the guest sees them).
void key_keypad_tracking_on();
void key_keypad_tracking_off();
// The key word of one waiting key, 0 when none waits.
std::uint32_t key_read_one();
// Takes every waiting key; the key word of the last one, 0 when none waited.
std::uint32_t key_drain_last();
// The key event word of one poll; 0 when no key waits and no shift flag is
// set.
std::uint32_t key_poll();
// The scan code << 8 and the character of a poll's key; 0 for no key and
// for a held-keypad event.
std::uint32_t key_poll_scan();
std::uint32_t key_poll_char();
// One poll taken apart into the static KeyEvent; its address.
std::uint32_t key_poll_record();
// The next key code of `record` (see the .cpp), also kept in
// kLastKeyEventCode.
std::uint32_t key_event_next(std::uint32_t record);
