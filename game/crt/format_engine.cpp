// The printf engine: walks a guest format text and takes each conversion's
// value from the guest argument list, a word for an integer, a pointer or a
// character and eight bytes for a double. Numbers are formatted one
// conversion at a time by the host's snprintf; texts and characters are
// padded here, since they come from guest memory.
#include <array>
#include <charconv>
#include <cstdio>
#include <string>

#include "game/crt/character_classes.h"
#include "game/crt/format.h"
#include "game/crt/format_walk.h"
#include "game/crt/guest_text.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr int kNone = -1;

struct Conversion {
  bool left = false;  // the '-' flag
  std::string flags;  // every flag, in the order written
  int width = kNone;
  int precision = kNone;
  char size = 0;  // 'H' for hh, 'h', 'l' or 'L'; 0 for none
  char kind = 0;
};

int read_count(FormatReader& format) {
  int count = 0;
  while (is_digit_character(format.peek())) {
    const int digit = format.take() - '0';
    count = count > (INT32_MAX - digit) / 10 ? INT32_MAX : count * 10 + digit;
  }
  return count;
}

// Everything between the '%' and the conversion character.
Conversion read_conversion(FormatReader& format, ArgumentList& arguments) {
  Conversion conversion;
  for (char c = format.peek(); c == '-' || c == '+' || c == ' ' || c == '#' || c == '0';
       c = format.peek()) {
    format.take();
    conversion.flags += c;
    if (c == '-') conversion.left = true;
  }
  if (format.peek() == '*') {
    format.take();
    const auto width = static_cast<std::int32_t>(arguments.word());
    // A negative width from the list is the '-' flag and its magnitude.
    if (width < 0) {
      conversion.left = true;
      conversion.flags += '-';
    }
    conversion.width = width == INT32_MIN ? INT32_MAX : width < 0 ? -width : width;
  } else if (is_digit_character(format.peek())) {
    conversion.width = read_count(format);
  }
  if (format.peek() == '.') {
    format.take();
    if (format.peek() == '*') {
      format.take();
      const auto precision = static_cast<std::int32_t>(arguments.word());
      conversion.precision = precision < 0 ? kNone : precision;
    } else {
      conversion.precision = read_count(format);
    }
  }
  for (char c = format.peek(); c == 'h' || c == 'l' || c == 'L'; c = format.peek()) {
    format.take();
    conversion.size = c == 'h' && conversion.size == 'h' ? 'H' : c;
  }
  conversion.kind = static_cast<char>(format.take());
  return conversion;
}

// The host conversion text: '%', the flags, width and precision, `kind`.
std::string host_directive(const Conversion& conversion, char kind) {
  std::string directive = "%" + conversion.flags;
  std::array<char, 16> digits{};
  if (conversion.width != kNone) {
    directive.append(digits.data(),
                     std::to_chars(digits.begin(), digits.end(), conversion.width).ptr);
  }
  if (conversion.precision != kNone) {
    directive += '.';
    directive.append(digits.data(),
                     std::to_chars(digits.begin(), digits.end(), conversion.precision).ptr);
  }
  directive += kind;
  return directive;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// One conversion by the host; `directive` comes from host_directive with a
// kind that matches T.
template <typename T>
void append_host_format(std::string& out, const std::string& directive, T value) {
  std::array<char, 128> buffer{};
  const int length = std::snprintf(buffer.data(), buffer.size(), directive.c_str(), value);
  if (length < 0) return;
  if (static_cast<std::size_t>(length) < buffer.size()) {
    out.append(buffer.data(), static_cast<std::size_t>(length));
    return;
  }
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(length) + 1);
  std::snprintf(out.data() + start, static_cast<std::size_t>(length) + 1, directive.c_str(),
                value);
  out.resize(start + static_cast<std::size_t>(length));
}
#pragma GCC diagnostic pop

// A text or a character padded with spaces to the width.
void append_padded(std::string& out, const Conversion& conversion, std::string_view text) {
  const std::size_t width =
      conversion.width == kNone ? 0 : static_cast<std::size_t>(conversion.width);
  const std::size_t padding = width > text.size() ? width - text.size() : 0;
  if (!conversion.left) out.append(padding, ' ');
  out += text;
  if (conversion.left) out.append(padding, ' ');
}

std::int32_t signed_of_size(std::uint32_t word, char size) {
  switch (size) {
    case 'H': return static_cast<std::int8_t>(word);
    case 'h': return static_cast<std::int16_t>(word);
    default: return static_cast<std::int32_t>(word);
  }
}

std::uint32_t unsigned_of_size(std::uint32_t word, char size) {
  switch (size) {
    case 'H': return static_cast<std::uint8_t>(word);
    case 'h': return static_cast<std::uint16_t>(word);
    default: return word;
  }
}

void append_conversion(std::string& out, const Conversion& conversion, ArgumentList& arguments) {
  switch (conversion.kind) {
    case 'd':
    case 'i':
      append_host_format(out, host_directive(conversion, 'd'),
                         signed_of_size(arguments.word(), conversion.size));
      return;
    case 'u':
    case 'o':
    case 'x':
    case 'X':
      append_host_format(out, host_directive(conversion, conversion.kind),
                         unsigned_of_size(arguments.word(), conversion.size));
      return;
    case 'f':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
      append_host_format(out, host_directive(conversion, conversion.kind), arguments.real());
      return;
    case 'c': {
      const char c = static_cast<char>(arguments.word());
      append_padded(out, conversion, std::string_view(&c, 1));
      return;
    }
    case 's': {
      const std::uint32_t text = arguments.word();
      const auto limit = conversion.precision == kNone
                             ? UINT32_MAX
                             : static_cast<std::uint32_t>(conversion.precision);
      append_padded(out, conversion, text == 0 ? std::string("(null)").substr(0, limit)
                                               : read_guest_text(text, limit));
      return;
    }
    case 'p': {
      // A flat 32-bit pointer: eight upper-case hexadecimal digits.
      Conversion pointer = conversion;
      pointer.precision = 8;
      append_host_format(out, host_directive(pointer, 'X'), arguments.word());
      return;
    }
    case 'n': {
      const std::uint32_t count = arguments.word();
      const auto written = static_cast<std::uint32_t>(out.size());
      switch (conversion.size) {
        case 'H': wr8(count, static_cast<std::uint8_t>(written)); return;
        case 'h': wr16(count, static_cast<std::uint16_t>(written)); return;
        default: wr32(count, written); return;
      }
    }
    default:
      // '%' and any character that names no conversion stand for themselves.
      out += conversion.kind;
      return;
  }
}

}  // namespace

std::string crt_format(std::uint32_t format, std::uint32_t args) {
  FormatReader reader(format);
  ArgumentList arguments(args);
  std::string out;
  for (int c = reader.take(); c != '\0'; c = reader.take()) {
    if (c != '%') {
      out += static_cast<char>(c);
      continue;
    }
    const Conversion conversion = read_conversion(reader, arguments);
    if (conversion.kind == '\0') break;
    append_conversion(out, conversion, arguments);
  }
  return out;
}
