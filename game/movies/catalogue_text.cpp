/*
 * Splits a catalogue text in guest memory into lines of a number, a file name and a title. A scan
 * walks from line to line, passes over comments and cuts each other line into its fields. Names
 * and titles are returned as guest addresses with lengths, not as copies, so the text must stay in
 * place while the result is used.
 */
#include "game/movies/catalogue_text.h"

#include <algorithm>
#include <optional>

#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint8_t kCatalogueComment = '#';
constexpr std::uint8_t kCatalogueTextEnd = 0x1A;
constexpr std::uint64_t kGuestSpace = std::uint64_t{1} << 32;

// The run-time library's whitespace.
bool catalogue_space(std::uint8_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

class CatalogueScan {
 public:
  // Positions are 64-bit because the exclusive end may be 2^32 itself. The clamp keeps reads from
  // wrapping to address 0: a text at 0xFFFFFFF0 with size 0x20 ends after 16 bytes.
  CatalogueScan(std::uint32_t text, std::uint32_t size)
      : text_(text), end_(std::min(std::uint64_t{text} + size, kGuestSpace)) {}

  std::vector<CatalogueLine> entries() const {
    std::vector<CatalogueLine> lines;
    if (text_ >= end_) return lines;
    std::optional<std::uint64_t> line = text_;
    for (; line; line = next_line(*line)) {
      // Only a `#` in the very first column makes a comment; `continue` still advances to the next
      // line.
      if (byte(*line) == kCatalogueComment) continue;
      lines.push_back(entry_at(*line));
    }
    return lines;
  }

 private:
  std::uint8_t byte(std::uint64_t at) const { return rd8(static_cast<std::uint32_t>(at)); }

  std::uint64_t skip_space(std::uint64_t at) const {
    while (at < end_ && catalogue_space(byte(at))) ++at;
    return at;
  }
  std::uint64_t skip_token(std::uint64_t at) const {
    while (at < end_ && !catalogue_space(byte(at))) ++at;
    return at;
  }
  std::uint64_t title_end(std::uint64_t at) const {
    while (at < end_ && byte(at) != '\r' && byte(at) != '\n') ++at;
    return at;
  }

  // `atoi`: an optional sign and decimal digits, in 32-bit arithmetic.
  std::int32_t number_at(std::uint64_t at) const {
    bool negative = false;
    // Either sign is consumed, but only a minus negates.
    if (at < end_ && (byte(at) == '-' || byte(at) == '+')) negative = byte(at++) == '-';
    std::uint32_t value = 0;
    for (; at < end_ && byte(at) >= '0' && byte(at) <= '9'; ++at)
      value = value * 10 + static_cast<std::uint32_t>(byte(at) - '0');
    // Unsigned arithmetic lets long numbers wrap without undefined behaviour: 4294967297 becomes
    // 1. Without digits the result is 0.
    return static_cast<std::int32_t>(negative ? 0u - value : value);
  }

  // The fields after `line`; those that the text ends before are empty.
  CatalogueLine entry_at(std::uint64_t line) const {
    const std::uint64_t number = skip_space(line);
    CatalogueLine entry;
    entry.number = number_at(number);
    // Skips the whole first token, not just its digits: `12ab` yields 12 and the name starts after
    // `ab`.
    const std::uint64_t name = skip_space(skip_token(number));
    const std::uint64_t name_end = skip_token(name);
    const std::uint64_t title = skip_space(name_end);
    entry.file_name = static_cast<std::uint32_t>(name);
    entry.file_name_length = static_cast<std::uint32_t>(name_end - name);
    entry.title = static_cast<std::uint32_t>(title);
    entry.title_length = static_cast<std::uint32_t>(title_end(title) - title);
    return entry;
  }

  // The line after the LF that ends `line` (searched as `strchr` does, so a
  // zero byte ends the search too).
  std::optional<std::uint64_t> next_line(std::uint64_t line) const {
    for (std::uint64_t at = line; at < end_ && byte(at) != 0; ++at) {
      if (byte(at) != '\n') continue;
      const std::uint64_t next = at + 1;
      // A final LF therefore adds no empty entry.
      if (next >= end_ || byte(next) == kCatalogueTextEnd) return std::nullopt;
      return next;
    }
    return std::nullopt;
  }

  std::uint64_t text_;
  std::uint64_t end_;
};

}  // namespace

std::vector<CatalogueLine> read_catalogue_text(std::uint32_t text, std::uint32_t size) {
  return CatalogueScan(text, size).entries();
}
