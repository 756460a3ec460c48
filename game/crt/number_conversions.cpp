/*
 * Converts between guest texts and numbers. The integer parsers read guest bytes one by one,
 * gather an unsigned magnitude and apply the sign last; atof and itoa go through host strings
 * instead.
 */
#include "game/crt/number_conversions.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "game/crt/character_classes.h"
#include "game/crt/guest_text.h"
#include "runtime/machine/guest_memory.h"

namespace {

std::uint32_t skip_space(std::uint32_t at) {
  while (is_space_character(rd8(at))) ++at;
  return at;
}

}  // namespace

std::int32_t crt_atoi(std::uint32_t text) {
  std::uint32_t at = skip_space(text);
  const std::uint8_t sign = rd8(at);
  if (sign == '+' || sign == '-') ++at;
  // Unsigned, so that overflow wraps by definition: "4294967297" gives 1.
  std::uint32_t value = 0;
  for (; is_digit_character(rd8(at)); ++at) value = value * 10 + (rd8(at) - '0');
  return static_cast<std::int32_t>(sign == '-' ? 0u - value : value);
}

X87Result crt_atof(std::uint32_t text) {
  return {std::strtod(read_guest_text(text).c_str(), nullptr)};
}

std::int32_t crt_strtol(std::uint32_t text, std::uint32_t end, std::int32_t base) {
  std::uint32_t at = skip_space(text);
  const std::uint8_t sign = rd8(at);
  if (sign == '+' || sign == '-') ++at;
  // The prefix counts only when a hexadecimal digit follows it. In "0xg" the 0 is itself the
  // number, and parsing stops at the x.
  if ((base == 0 || base == 16) && rd8(at) == '0' && (rd8(at + 1) | 0x20) == 'x' &&
      digit_value(rd8(at + 2)) < 16) {
    at += 2;
    base = 16;
  } else if (base == 0) {
    base = rd8(at) == '0' ? 8 : 10;
  }
  // An invalid base skips the digit loop, which gives 0 and no digits read.
  const bool valid_base = base >= 2 && base <= 36;
  const std::uint32_t digits = at;
  // The magnitude that still fits: 2^31 for a negative value, 2^31 - 1 else.
  const std::uint64_t limit = sign == '-' ? 0x80000000u : 0x7FFFFFFFu;
  std::uint64_t magnitude = 0;
  for (int digit = digit_value(rd8(at)); valid_base && digit < base;
       digit = digit_value(rd8(++at))) {
    // Capping at one past the limit keeps the product within 64 bits and still marks overflow. The
    // loop goes on, so the end address lies after all the digits.
    magnitude = std::min<std::uint64_t>(magnitude * static_cast<std::uint64_t>(base) +
                                            static_cast<std::uint64_t>(digit),
                                        limit + 1);
  }
  // Without digits the end is the start of the text, before any skipped space or sign.
  if (end != 0) wr32(end, at == digits ? text : at);
  if (magnitude > limit) magnitude = limit;
  return static_cast<std::int32_t>(sign == '-' ? 0u - static_cast<std::uint32_t>(magnitude)
                                               : static_cast<std::uint32_t>(magnitude));
}

std::uint32_t crt_itoa(std::int32_t value, std::uint32_t buffer, std::int32_t radix) {
  // A negative value gets a minus sign in radix 10 only; other radixes write
  // the value's 32 bits unsigned.
  const bool negative = radix == 10 && value < 0;
  auto magnitude = static_cast<std::uint32_t>(value);
  // Unsigned negation also serves the most negative value, whose magnitude is 2147483648.
  if (negative) magnitude = 0u - magnitude;
  const auto base = static_cast<std::uint32_t>(radix >= 2 && radix <= 36 ? radix : 10);
  std::string digits;
  // Digits come out lowest first, so each goes in front; the body runs once even for 0, which
  // gives "0".
  do {
    digits.insert(digits.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[magnitude % base]);
    magnitude /= base;
  } while (magnitude != 0);
  if (negative) digits.insert(digits.begin(), '-');
  write_guest_text(buffer, digits);
  return buffer;
}

std::int32_t crt_abs(std::int32_t value) {
  // The most negative value stays as it is, as the machine's negation leaves it.
  return value < 0 ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(value)) : value;
}
