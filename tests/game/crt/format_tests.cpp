/*
 * Checks the library's printf and scanf families, mostly by giving the host's C library the same
 * format and values and comparing the results. Values reach the guest either as an argument list
 * in guest memory or as arguments of the call itself. Where the guest's conventions differ from
 * the host's, as for pointers, null strings and long integers, the expected results are written
 * out by hand.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/format.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/crt/crt_text_test.h"

namespace {

using Printf = CrtTextTest;
using Scanf = CrtTextTest;

// The attribute has the compiler check each format against its values, since a mismatch would be
// undefined in the host's library. It stands on a declaration of its own because GCC does not
// accept it there on a definition.
std::string host_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string host_text(const char* format, ...) {
  std::array<char, 512> buffer{};
  va_list values;
  va_start(values, format);
  // The length returned is that of the whole text, even if the buffer cut it short, so an expected
  // text has to stay below 512 characters.
  const int length = std::vsnprintf(buffer.data(), buffer.size(), format, values);
  va_end(values);
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

struct PrintfCase {
  const char* format;
  std::vector<GuestArgument> arguments;
  std::string expected;
};

// The host's snprintf gives the expected text of the same format and values.
#define PRINTF_CASE(format, ...) \
  PrintfCase { format, {__VA_ARGS__}, host_text(format __VA_OPT__(, ) __VA_ARGS__) }

const std::vector<PrintfCase>& printf_cases() {
  // The texts written out by hand keep only the low bits: 70000 - 65536 is 4464, 0x12345 becomes
  // 2345, 200 as a signed byte is -56, and 300 - 256 is 44. The values for %ld fit in 32 bits, so
  // a wider host long prints the same.
  static const std::vector<PrintfCase> cases = {
      PRINTF_CASE("plain text, 100%% sure"),
      PRINTF_CASE("%d|%5d|%-5d|%05d|%+d|% d", 42, -42, 42, -42, 42, 42),
      PRINTF_CASE("%i %u %u %d", -1, 4294967295u, 0u, -2147483647 - 1),
      PRINTF_CASE("%x %X %#x %#X %o %#o %#o", 255u, 48879u, 255u, 255u, 8u, 8u, 0u),
      // Values wider than their conversions, which the compiler's format
      // check does not let through to the host library: the text written out.
      PrintfCase{"%hd %hu %hx %hhd %hhu", {70000, 70000u, 0x12345u, 200, 300u},
                 "4464 4464 2345 -56 44"},
      PRINTF_CASE("%ld %li %lx", 123456L, -5L, 255L),
      PRINTF_CASE("%.3d|%8.3d|%-8.3d|%.0d|%.0x|", 7, 7, -7, 0, 0u),
      PRINTF_CASE("%*d|%-*d|%.*d|%*d|%.*d", 6, 42, 6, 42, 4, 7, -6, 42, -3, 7),
      PRINTF_CASE("%s|%10s|%-10s|%.2s|%*.*s|%s", "abc", "abc", "abc", "abc", 6, 2, "abcdef", ""),
      PRINTF_CASE("%c%c%3c%-3c|", 97, 98, 99, 100),
      PRINTF_CASE("%f %.2f %10.3f %-10.1f| %+f % f %05.1f", 3.14159, 3.14159, -3.14159, 2.5,
                  1.0, 1.0, -2.5),
      PRINTF_CASE("%e %E %.3e %12.2e %g %G %g %g %g", 12345.678, 0.000123, 1e100, -5.5, 1e-5,
                  1e20, 0.0001234, 100000.0, 1000000.0),
      PRINTF_CASE("%#g %#.0f %.10f %.0f %.0f", 1.0, 2.0, 1.0 / 3, 0.5, 1.5),
      PRINTF_CASE("%d %s %.1f %c %x", 1, "two", 3.0, 52, 5u),
  };
  return cases;
}

}  // namespace

TEST_F(Printf, VsprintfMatchesTheHostLibraryForEveryCase) {
  for (const PrintfCase& c : printf_cases()) {
    const std::uint32_t buffer = guest_buffer(512);
    const std::uint32_t length = game_call<GameFn::vsprintf>(buffer, guest_text(c.format),
                                                             guest_argument_list(c.arguments));
    EXPECT_EQ(peek_text(buffer), c.expected) << c.format;
    EXPECT_EQ(length, c.expected.size()) << c.format;
  }
}

TEST_F(Printf, SprintfTakesItsValuesFromTheGuestStackWithDoublesAsEightBytes) {
  const std::uint32_t buffer = guest_buffer(64);
  const std::uint32_t esp = g_cpu.esp;
  // The double takes two words of the stack; read as one, it would leave %X with the wrong value.
  // 2.125 lies exactly halfway and rounds to the even digit, 2.12.
  const std::uint32_t length = game_call<GameFn::sprintf>(
      buffer, guest_text("%d %s %.2f %X"), -3, guest_text("ships"), 2.125, 0xBEEFu);
  EXPECT_EQ(peek_text(buffer), "-3 ships 2.12 BEEF");
  EXPECT_EQ(length, 18u);
  EXPECT_EQ(g_cpu.esp, esp);
}

TEST_F(Printf, ConversionsTheHostWritesOtherwise) {
  const std::uint32_t count = guest_buffer(4);
  const std::uint32_t short_counts = guest_buffer(4);
  // The fill shows which bytes get written: %hhn stores 3 in the first byte, %hn stores 4 in the
  // next two, and the top byte keeps 0x77.
  wr32(short_counts, 0x77777777u);
  // Pointers print as eight capital hex digits, and a width pads them with spaces. A null string
  // prints as (null), which a precision can cut. An unknown conversion gives its own letter, and a
  // lone percent sign at the end gives nothing.
  const struct {
    const char* format;
    std::vector<std::uint32_t> words;
    std::string expected;
  } cases[] = {
      {"%p|%12p|", {0x12ABCDu, 0x12ABCDu}, "0012ABCD|    0012ABCD|"},
      {"[%s|%.3s]", {0u, 0u}, "[(null)|(nu]"},
      {"ab%ncd", {count}, "abcd"},
      {"abc%hhnd%hn", {short_counts, short_counts + 1}, "abcd"},
      {"%y%", {}, "y"},
  };
  for (const auto& c : cases) {
    const std::uint32_t list = guest_buffer(16);
    poke_words(list, c.words);
    EXPECT_EQ(crt_format(guest_text(c.format), list), c.expected) << c.format;
  }
  EXPECT_EQ(rd32(count), 2u);
  EXPECT_EQ(rd32(short_counts), 0x77000403u);  // a byte, then 16 bits
}

TEST_F(Printf, ACharacterZeroIsPartOfTheText) {
  const std::uint32_t list = guest_buffer(8);
  poke_words(list, {0u, 'z'});
  // The expected string needs its length of 3, because a bare literal would end at the zero. The
  // result is compared as a string object, since text read back from guest memory would end there
  // too.
  EXPECT_EQ(crt_format(guest_text("a%c%c"), list), std::string("a\0z", 3));
}

namespace {

struct ScanfCase {
  const char* input;
  const char* format;
};

// Each case converts into at most four fields; the host's sscanf fills four
// host buffers, the guest's four guest buffers, and both must agree.
constexpr ScanfCase kScanfCases[] = {
    {"42 -17 +8", "%d %d %d"},
    {"0x1F 017 99 -0x10", "%i %i %i %i"},
    {"ff FF 0x10 777", "%x %X %x %o"},
    {"4294967295 -1", "%u %u"},
    {"12345", "%3d%d"},
    {"abc def", "%s %s"},
    {"abcdef", "%3s%s"},
    {"  hello", "%c%2c%s"},
    {"3.5 -1e3 .25 7.", "%f %f %f %f"},
    {"2.5e-3 1E+2", "%lf %le"},
    {"12 apples", "%d %s"},
    {"id=7;x", "id=%d;%c"},
    {"7 abc", "%d %d"},
    {"", "%d"},
    {"   ", "%d"},
    {"abc", "%d"},
    {"x", "x%d"},
    {"-", "%d"},
    {"5", "%*d %d"},
    {"12   hello world\nnext", "%d %[^\n]"},
    {"abc123", "%[a-z]%d"},
    {"]]x-y", "%[]x]%[-y]"},
    {"abc", "%[abc"},
    {"abc", "%[a-"},
    {"70000 300", "%hd %hhd"},
    {"12 34", "%d%n %d%n"},
    {"50% off", "%d%% %s"},
    {"a1\tb2", "%*c%d %*s"},
    {"9", "%d %d"},
};

}  // namespace

TEST_F(Scanf, SscanfMatchesTheHostLibraryForEveryCase) {
  constexpr std::size_t kSize = 64;
  for (const ScanfCase& c : kScanfCases) {
    std::array<std::array<char, kSize>, 4> host{};
    // Both sides start from the same fill and are compared over all 64 bytes, so a field left
    // alone must stay untouched and a write of the wrong width shows.
    for (auto& field : host) field.fill('\x5A');
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // All four buffers are passed whatever the format uses; sscanf ignores the surplus ones.
    const int host_result = std::sscanf(c.input, c.format, host[0].data(), host[1].data(),
                                        host[2].data(), host[3].data());
#pragma GCC diagnostic pop
    std::array<std::uint32_t, 4> fields{};
    for (std::uint32_t& field : fields) {
      field = guest_buffer(kSize);
      std::memset(guest_ptr(field), 0x5A, kSize);
    }
    // Signed, so that the end-of-input result for an empty text compares equal to the host's
    // negative EOF.
    const auto result = static_cast<std::int32_t>(game_call<GameFn::sscanf>(
        guest_text(c.input), guest_text(c.format), fields[0], fields[1], fields[2], fields[3]));
    EXPECT_EQ(result, host_result) << c.format << " on \"" << c.input << '"';
    for (std::size_t i = 0; i < fields.size(); ++i) {
      std::array<char, kSize> guest{};
      guest_copy_out(guest.data(), fields[i], kSize);
      EXPECT_EQ(guest, host[i]) << c.format << " on \"" << c.input << "\", field " << i;
    }
  }
}

TEST_F(Scanf, LongIntegersAreThirtyTwoBitsAndPlainRealsAreFloats) {
  const std::uint32_t number = guest_buffer(8);
  const std::uint32_t real = guest_buffer(8);
  // Two words are filled although one is expected to change: -2 must land as 0xFFFFFFFE in the
  // first, while a 64-bit store would also overwrite the second.
  poke_words(number, {0xAAAAAAAAu, 0xAAAAAAAAu});
  EXPECT_EQ(game_call<GameFn::sscanf>(guest_text("-2 0.5"), guest_text("%ld %f"), number, real),
            2u);
  EXPECT_EQ(rd32(number), 0xFFFFFFFEu);
  EXPECT_EQ(rd32(number + 4), 0xAAAAAAAAu);
  EXPECT_EQ(rdf32(real), 0.5f);
}
