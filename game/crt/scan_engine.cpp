// The scanf engine: matches a guest format text against the characters of a
// source and stores each converted field through the guest pointer that the
// argument list holds for it. Integers are stored as 8, 16 or 32 bits by the
// size modifier (hh, h, none or l), reals as a float or, with l or L, as a
// double.
#include <cstdlib>
#include <optional>
#include <string>

#include "game/crt/character_classes.h"
#include "game/crt/format.h"
#include "game/crt/format_walk.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr int kEnd = -1;

// The source with a count of the characters taken, for %n, and a field
// width that limits how many a conversion may take.
class Input {
 public:
  explicit Input(ScanSource& source) : source_(source) {}

  int get() {
    const int c = source_.get();
    if (c != kEnd) ++taken_;
    return c;
  }
  void unget(int c) {
    if (c == kEnd) return;
    source_.unget(c);
    --taken_;
  }
  // True when no character is left; takes none.
  bool at_end() {
    const int c = get();
    unget(c);
    return c == kEnd;
  }
  // Skips white space; false when the input ended.
  bool skip_space() {
    int c = get();
    while (is_space_character(c)) c = get();
    unget(c);
    return c != kEnd;
  }
  std::uint32_t taken() const { return taken_; }

 private:
  ScanSource& source_;
  std::uint32_t taken_ = 0;
};

// Characters of one field, at most `width` of them.
class Field {
 public:
  Field(Input& input, std::uint32_t width) : input_(input), left_(width) {}

  int peek() {
    if (!peeked_) {
      next_ = left_ == 0 ? kEnd : input_.get();
      peeked_ = true;
    }
    return next_;
  }
  void take() {
    peeked_ = false;
    --left_;
  }
  // Gives back the character looked at and not taken.
  ~Field() {
    if (peeked_ && left_ != 0) input_.unget(next_);
  }
  Field(const Field&) = delete;
  Field& operator=(const Field&) = delete;

 private:
  Input& input_;
  std::uint32_t left_;
  int next_ = kEnd;
  bool peeked_ = false;
};

struct Directive {
  bool suppress = false;
  std::uint32_t width = 0;  // 0: the conversion's own default
  char size = 0;            // 'H' for hh, 'h', 'l' or 'L'; 0 for none
  char kind = 0;
};

Directive read_directive(FormatReader& format) {
  Directive directive;
  if (format.peek() == '*') {
    format.take();
    directive.suppress = true;
  }
  while (is_digit_character(format.peek())) {
    const auto digit = static_cast<std::uint32_t>(format.take() - '0');
    directive.width = directive.width > (UINT32_MAX - digit) / 10 ? UINT32_MAX
                                                                  : directive.width * 10 + digit;
  }
  for (int c = format.peek(); c == 'h' || c == 'l' || c == 'L'; c = format.peek()) {
    format.take();
    directive.size = c == 'h' && directive.size == 'h' ? 'H' : static_cast<char>(c);
  }
  directive.kind = static_cast<char>(format.take());
  return directive;
}

void store_integer(std::uint32_t address, std::uint32_t value, char size) {
  switch (size) {
    case 'H': wr8(address, static_cast<std::uint8_t>(value)); return;
    case 'h': wr16(address, static_cast<std::uint16_t>(value)); return;
    default: wr32(address, value); return;
  }
}

// An integer in `base` (0: by its prefix, as %i reads); false when the field
// holds no digit. Values wrap to 32 bits.
bool read_integer(Field& field, int base, std::uint32_t& value) {
  bool negative = false;
  if (field.peek() == '+' || field.peek() == '-') {
    negative = field.peek() == '-';
    field.take();
  }
  bool any_digit = false;
  if ((base == 0 || base == 16) && field.peek() == '0') {
    field.take();
    any_digit = true;
    if (field.peek() == 'x' || field.peek() == 'X') {
      field.take();
      base = 16;
    } else if (base == 0) {
      base = 8;
    }
  }
  if (base == 0) base = 10;
  value = 0;
  for (int digit = digit_value(field.peek()); digit < base; digit = digit_value(field.peek())) {
    value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
    any_digit = true;
    field.take();
  }
  if (negative) value = 0u - value;
  return any_digit;
}

// The text of a real number: sign, digits with a point, exponent.
bool read_real(Field& field, double& value) {
  std::string text;
  const auto take_into_text = [&] {
    text += static_cast<char>(field.peek());
    field.take();
  };
  const auto take_digits = [&] {
    bool any = false;
    while (is_digit_character(field.peek())) {
      take_into_text();
      any = true;
    }
    return any;
  };
  if (field.peek() == '+' || field.peek() == '-') take_into_text();
  bool any_digit = take_digits();
  if (field.peek() == '.') {
    take_into_text();
    any_digit = take_digits() || any_digit;
  }
  if (!any_digit) return false;
  if (field.peek() == 'e' || field.peek() == 'E') {
    take_into_text();
    if (field.peek() == '+' || field.peek() == '-') take_into_text();
    // An exponent without digits leaves the mantissa's value.
    if (!take_digits()) text += '0';
  }
  value = std::strtod(text.c_str(), nullptr);
  return true;
}

// The set of a %[ directive, read from the format.
class ScanSet {
 public:
  explicit ScanSet(FormatReader& format) {
    if (format.peek() == '^') {
      format.take();
      negated_ = true;
    }
    // A ']' right after the opening (and the '^') belongs to the set.
    for (int c = format.peek(), first = 1; c != '\0' && (c != ']' || first); c = format.peek()) {
      format.take();
      first = 0;
      if (format.peek() == '-') {
        format.take();
        const int last = format.peek();
        if (last == ']' || last == '\0') {
          members_[static_cast<unsigned>(c)] = true;
          members_[static_cast<unsigned>('-')] = true;
          continue;
        }
        format.take();
        for (int m = c; m <= last; ++m) members_[static_cast<unsigned>(m)] = true;
        continue;
      }
      members_[static_cast<unsigned>(c)] = true;
    }
    // A set that the format's end cuts off is no set: the conversion fails
    // and the format is read no further.
    closed_ = format.peek() == ']';
    if (closed_) format.take();
  }
  bool closed() const { return closed_; }
  bool contains(int c) const { return c != kEnd && members_[static_cast<unsigned>(c)] != negated_; }

 private:
  bool negated_ = false;
  bool closed_ = false;
  bool members_[256] = {};
};

enum class Outcome { stored, matched, failed };

// Runs one conversion; `kind` '[' has its set in `set`.
Outcome convert(Input& input, const Directive& directive, const ScanSet* set,
                ArgumentList& arguments) {
  const bool store = !directive.suppress;
  switch (directive.kind) {
    case 'd':
    case 'i':
    case 'u':
    case 'o':
    case 'x':
    case 'X':
    case 'p': {
      const int base = directive.kind == 'i'   ? 0
                       : directive.kind == 'o' ? 8
                       : directive.kind == 'd' || directive.kind == 'u' ? 10
                                                                        : 16;
      std::uint32_t value = 0;
      {
        Field field(input, directive.width == 0 ? UINT32_MAX : directive.width);
        if (!read_integer(field, base, value)) return Outcome::failed;
      }
      if (!store) return Outcome::matched;
      store_integer(arguments.word(), value, directive.size);
      return Outcome::stored;
    }
    case 'e':
    case 'E':
    case 'f':
    case 'g':
    case 'G': {
      double value = 0;
      {
        Field field(input, directive.width == 0 ? UINT32_MAX : directive.width);
        if (!read_real(field, value)) return Outcome::failed;
      }
      if (!store) return Outcome::matched;
      const std::uint32_t target = arguments.word();
      if (directive.size == 'l' || directive.size == 'L') {
        wrf64(target, value);
      } else {
        wrf32(target, static_cast<float>(value));
      }
      return Outcome::stored;
    }
    case 's':
    case '[':
    case 'c': {
      const std::uint32_t width =
          directive.width != 0 ? directive.width : directive.kind == 'c' ? 1 : UINT32_MAX;
      const std::uint32_t target = store ? arguments.word() : 0;
      std::uint32_t count = 0;
      {
        Field field(input, width);
        for (int c = field.peek(); c != kEnd; c = field.peek()) {
          if (directive.kind == 's' && is_space_character(c)) break;
          if (directive.kind == '[' && !set->contains(c)) break;
          if (store) wr8(target + count, static_cast<std::uint8_t>(c));
          ++count;
          field.take();
        }
      }
      if (count == 0 || (directive.kind == 'c' && count < width)) return Outcome::failed;
      if (!store) return Outcome::matched;
      if (directive.kind != 'c') wr8(target + count, 0);
      return Outcome::stored;
    }
    default: return Outcome::failed;
  }
}

}  // namespace

int crt_scan(ScanSource& source, std::uint32_t format, std::uint32_t args) {
  Input input(source);
  FormatReader reader(format);
  ArgumentList arguments(args);
  int stored = 0;
  for (int c = reader.take(); c != '\0'; c = reader.take()) {
    if (is_space_character(c)) {
      input.skip_space();
      continue;
    }
    if (c != '%' || reader.peek() == '%') {
      if (c == '%') {
        reader.take();
        input.skip_space();
      }
      const int got = input.get();
      if (got == c) continue;
      input.unget(got);
      return got == kEnd && stored == 0 ? -1 : stored;
    }
    const Directive directive = read_directive(reader);
    if (directive.kind == 'n') {
      if (!directive.suppress) store_integer(arguments.word(), input.taken(), directive.size);
      continue;
    }
    // %c and %[ take white space as it comes; the others skip it first.
    const bool takes_space = directive.kind == 'c' || directive.kind == '[';
    const bool more = takes_space ? !input.at_end() : input.skip_space();
    if (!more) return stored == 0 ? -1 : stored;
    std::optional<ScanSet> set;
    if (directive.kind == '[') {
      set.emplace(reader);
      if (!set->closed()) return stored;
    }
    const Outcome outcome = convert(input, directive, set ? &*set : nullptr, arguments);
    if (outcome == Outcome::failed) return stored;
    stored += outcome == Outcome::stored ? 1 : 0;
  }
  return stored;
}
