// The game's input: the mouse module's button bits, and the keyboard
// handler: the marks that it is not installed yet (the
// start-up installs it only then), and its two tables of key words by make
// code, without and with Shift: the scan code in the high byte and the
// character, 0 for a key without one, in the low byte; 0 for a code that
// stores no key. A US layout.
#include <cstdint>
#include <string_view>

#include "game/screen/keyboard_state.h"
#include "game/screen/mouse_state.h"
#include "runtime/machine/guest_memory.h"
#include "tools/synthetic_install/install_data.h"

namespace {

constexpr std::uint8_t kLastMakeCode = 83;

// Characters by make code from 01h (Escape) to 39h (Space); a blank marks
// a code that gives no character (Ctrl, the Shift keys, Alt) and is
// replaced below.
constexpr std::string_view kUnshifted =
    "\x1b"
    "1234567890-=\b\tqwertyuiop[]\r asdfghjkl;'` \\zxcvbnm,./ * ";
constexpr std::string_view kShifted =
    "\x1b"
    "!@#$%^&*()_+\b\tQWERTYUIOP{}\r ASDFGHJKL:\"~ |ZXCVBNM<>? * ";
constexpr std::uint8_t kFirstCharacterCode = 0x01;
constexpr std::uint8_t kSpaceCode = 0x39;
// The codes that give no word of their own: Ctrl, left Shift, right Shift,
// Alt, the two locks.
constexpr std::uint8_t kNoWordCodes[] = {0x1D, 0x2A, 0x36, 0x38, 0x45, 0x46};
// F1 to F10, and with Shift the codes after them.
constexpr std::uint8_t kFirstFunctionCode = 0x3B;
constexpr std::uint8_t kShiftedFunctionCodes = 0x54 - kFirstFunctionCode;
constexpr std::uint8_t kFunctionKeys = 10;

std::uint16_t key_word(std::uint8_t code, bool shifted) {
  for (const std::uint8_t none : kNoWordCodes)
    if (code == none) return 0;
  if (code >= kFirstCharacterCode && code < kSpaceCode) {
    const std::string_view characters = shifted ? kShifted : kUnshifted;
    const auto character = static_cast<std::uint8_t>(characters[code - kFirstCharacterCode]);
    return static_cast<std::uint16_t>(code << 8 | character);
  }
  if (code == kSpaceCode) return static_cast<std::uint16_t>(code << 8 | ' ');
  if (shifted && code >= kFirstFunctionCode && code < kFirstFunctionCode + kFunctionKeys)
    return static_cast<std::uint16_t>((code + kShiftedFunctionCodes) << 8);
  // The other keys (function keys, the cursor and editing keys) give their
  // scan code alone.
  return code == 0 ? 0 : static_cast<std::uint16_t>(code << 8);
}

}  // namespace

void lay_out_input(InstallFiles& /*files*/) {
  // Left 1 and right 2: the buttons' masks and driver numbers plus one.
  wr32(kLeftButtonBit, 1);
  wr32(kRightButtonBit, 2);
  static_assert(kUnshifted.size() == kSpaceCode - kFirstCharacterCode);
  static_assert(kShifted.size() == kUnshifted.size());
  wr32(kReplacedKeyboardOffset, kHandlerNotInstalled);
  wr32(kReplacedCtrlBreakOffset, kHandlerNotInstalled);
  for (std::uint8_t code = 0; code <= kLastMakeCode; ++code) {
    wr16(kUnshiftedKeyWords + 2u * code, key_word(code, false));
    wr16(kShiftedKeyWords + 2u * code, key_word(code, true));
  }
}
