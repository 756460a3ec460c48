// KeyboardBuffer: the globals of the game's own keyboard handler beside the
// BIOS data area's shift flags and key ring (runtime/machine/bios_data.h),
// at fixed guest addresses.
#pragma once

#include <cstdint>

// The scan code of the first keypad key (Home, 7); the keypad runs on to
// Delete.
inline constexpr std::uint8_t kFirstKeypadCode = 71;

// The BIOS key ring: 16 words from 0x41E, head and tail offsets from 0x400
// running 1Eh to 3Ch; empty when they are equal, so it holds 15 key words.
inline constexpr std::uint32_t kBiosArea = 0x400;
inline constexpr std::uint16_t kRingFirst = 0x1E;
inline constexpr std::uint16_t kRingLast = 0x3C;

// The ring offset after `offset`: the next word, or the first one after the
// last.
inline std::uint16_t next_ring_offset(std::uint16_t offset) {
  return offset >= kRingLast ? kRingFirst : static_cast<std::uint16_t>(offset + 2);
}

// The handlers that the installation replaced: offset, then a 16-bit
// selector; the offsets are 0xFFFFFFFF while the game's are not installed
// (their value in the data image).
inline constexpr std::uint32_t kReplacedCtrlBreakOffset = 0x5595E0;
inline constexpr std::uint32_t kReplacedCtrlBreakSelector = 0x5595E4;
inline constexpr std::uint32_t kReplacedKeyboardOffset = 0x5595E6;
inline constexpr std::uint32_t kReplacedKeyboardSelector = 0x5595EA;
inline constexpr std::uint32_t kHandlerNotInstalled = 0xFFFFFFFF;

// Keypad keys (scan codes 71 to 83, bit k for 71 + k): held now, and every
// bit set in the held mask since the pressed mask was last read.
inline constexpr std::uint32_t kHeldKeypadMask = 0x5595EC;
inline constexpr std::uint32_t kPressedKeypadMask = 0x5595F0;
// 16-bit: the game's data selector, loaded into ds by the handler.
inline constexpr std::uint32_t kKeyboardDataSelector = 0x5595F4;
// 16-bit: non-zero while keypad keys are tracked instead of giving key words.
inline constexpr std::uint32_t kKeypadTracking = 0x5595F6;
// 16-bit key words for scan codes 0 to 83, without and with Shift, from the
// data image; 0 means the key gives none.
inline constexpr std::uint32_t kUnshiftedKeyWords = 0x5595F8;
inline constexpr std::uint32_t kShiftedKeyWords = 0x5596A0;
// The last byte read from port 60h, and the one before it at +1: the handler
// shifts the pair as one 16-bit word.
inline constexpr std::uint32_t kScanCodeHistory = 0x559748;
// held_keypad_keys' answer: up to 13 scan codes, then 0xFF.
inline constexpr std::uint32_t kKeypadKeyList = 0x55974A;
// What the installation found and turned off: the lock bits of the shift
// flags, the LED bits, and 0xFF when it turned them off (0 otherwise).
inline constexpr std::uint32_t kSavedLockBits = 0x559758;
inline constexpr std::uint32_t kSavedLedBits = 0x559759;
inline constexpr std::uint32_t kLocksTurnedOff = 0x55975A;
