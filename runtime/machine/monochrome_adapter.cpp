/*
 * Port writes select and fill the registers of one shared CRT controller, and data reads return
 * the selected one, so a program writes the index first. The screen dump bypasses the controller
 * and reads its cells straight from guest memory, adapter present or not.
 */
#include "runtime/machine/monochrome_adapter.h"

#include <array>

#include "runtime/machine/guest_memory.h"
#include "runtime/platform/environment.h"

namespace {

constexpr std::uint32_t kTextScreen = 0xB0000;
constexpr std::uint32_t kColumns = 80;
constexpr std::uint32_t kRows = 25;
// The controller decodes five bits of its index.
constexpr std::uint8_t kIndexMask = 0x1F;

struct CrtController {
  // Masked to 0 to 31 when written, so it indexes `registers` without a bounds check.
  std::uint8_t index = 0;
  std::array<std::uint8_t, kIndexMask + 1> registers{};
};

CrtController g_crt;

char shown_character(std::uint8_t c) {
  switch (c) {
    case 0: return '`';
    case 177: return '%';
    case 219: return '@';
    // Literal marker characters become '?', so '`', '%' and '@' in the dump each stand for one
    // code.
    case '`':
    case '%':
    case '@':
    case '?': return '?';
    default: return c >= ' ' && c <= '~' ? static_cast<char>(c) : '?';
  }
}

char shown_attribute(std::uint8_t attribute) {
  switch (attribute) {
    case 0x07: return 'n';
    case 0x70: return 'r';
    default: return '?';
  }
}

}  // namespace

bool monochrome_adapter_present() { return env_is_set("MX_MONOCHROME"); }

std::optional<std::uint8_t> monochrome_adapter_read(std::uint16_t port) {
  if (port != kMonochromeCrtData || !monochrome_adapter_present()) return {};
  return g_crt.registers[g_crt.index];
}

bool monochrome_adapter_write(std::uint16_t port, std::uint8_t value) {
  if ((port != kMonochromeCrtIndex && port != kMonochromeCrtData) || !monochrome_adapter_present())
    return false;
  if (port == kMonochromeCrtIndex) g_crt.index = value & kIndexMask;
  else g_crt.registers[g_crt.index] = value;
  return true;
}

std::string monochrome_screen_text() {
  std::string characters, attributes;
  for (std::uint32_t row = 0; row < kRows; ++row) {
    for (std::uint32_t column = 0; column < kColumns; ++column) {
      // Two bytes a cell, character first: row 1, column 2 is cell 82, at 0xB00A4.
      const std::uint32_t cell = kTextScreen + (row * kColumns + column) * 2;
      characters += shown_character(rd8(cell));
      attributes += shown_attribute(rd8(cell + 1));
    }
    characters += '\n';
    attributes += '\n';
  }
  // The last row already ends in a newline, so one more makes the empty line.
  return characters + "\n" + attributes;
}
