/*
 * Takes the last listed window as the top-most, and formats text in a host string before copying
 * it to the guest.
 */
#include "game/debug/monitor_support.h"

#include <algorithm>
#include <string>

#include "game/crt/format.h"
#include "game/crt/guest_text.h"
#include "game/debug/monitor_records.h"

std::uint32_t monitor_top_window() { return last_listed(monitor_state().windows().get()); }

void format_into(std::uint32_t buffer, std::uint32_t buffer_bytes, std::uint32_t format,
                 std::initializer_list<std::uint32_t> arguments) {
  // With zero bytes, `buffer_bytes - 1` below would wrap around and cut nothing.
  if (buffer_bytes == 0) return;
  std::string text;
  {
    GuestFrame words(static_cast<std::uint32_t>(arguments.size()) * 4);
    std::uint32_t at = words.address();
    for (const std::uint32_t word : arguments) {
      wr32(at, word);
      at += 4;
    }
    text = crt_format(format, words.address());
  }
  // Keeps one byte for the NUL: 60 bytes hold 59 characters.
  text.resize(std::min<std::size_t>(text.size(), buffer_bytes - 1));
  write_guest_text(buffer, text);
}
