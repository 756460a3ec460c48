/*
 * Checks the guest's string, memory and character routines on small texts in guest memory. Calls
 * go through game_call, and the tests look both at the returned value and at the bytes left
 * behind. Returned addresses are guest addresses, so searches are expected to give the text's
 * address plus an offset, or 0. One test calls by guest address instead, to check the binding
 * itself.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/crt/crt_text_test.h"

namespace {

using StringRoutines = CrtTextTest;

// The comparison functions promise just the sign of their result, so it is reduced to -1, 0 or 1
// before it is checked.
int sign_of(std::uint32_t result) {
  const auto value = static_cast<std::int32_t>(result);
  return (value > 0) - (value < 0);
}

}  // namespace

TEST_F(StringRoutines, ComparisonsOrderBytesUnsignedAndTheCaseBlindOnesFoldLetters) {
  const struct {
    const char* a;
    const char* b;
    std::uint32_t count;
    int compare, compare_n, case_blind, case_blind_n;
  } cases[] = {
      {"abc", "abc", 9, 0, 0, 0, 0},
      {"abc", "abd", 2, -1, 0, -1, 0},
      {"abc", "ab", 9, 1, 1, 1, 1},
      {"Hello", "hELLO", 9, -1, -1, 0, 0},
      {"\xE9t\xE9", "ete", 9, 1, 1, 1, 1},  // 0xE9 is above 'e'
      {"[", "a", 9, -1, -1, -1, -1},        // '[' lies between 'Z' and 'a'
      {"abc", "xyz", 0, -1, 0, -1, 0},
  };
  for (const auto& c : cases) {
    const std::uint32_t a = guest_text(c.a);
    const std::uint32_t b = guest_text(c.b);
    EXPECT_EQ(sign_of(game_call<GameFn::strcmp>(a, b)), c.compare) << c.a << " " << c.b;
    EXPECT_EQ(sign_of(game_call<GameFn::strncmp>(a, b, c.count)), c.compare_n) << c.a;
    EXPECT_EQ(sign_of(game_call<GameFn::stricmp>(a, b)), c.case_blind) << c.a;
    EXPECT_EQ(sign_of(game_call<GameFn::strcmpi>(a, b)), c.case_blind) << c.a;
    EXPECT_EQ(sign_of(game_call<GameFn::strnicmp>(a, b, c.count)), c.case_blind_n) << c.a;
  }
}

TEST_F(StringRoutines, CopiesTerminateAndStrncpyPadsWithZerosWithoutTerminatingALongText) {
  const std::uint32_t buffer = guest_buffer(16);
  // The filler makes every byte that a routine writes, or leaves alone, visible.
  std::memset(guest_ptr(buffer), 'z', 16);
  EXPECT_EQ(game_call<GameFn::strcpy>(buffer, guest_text("ab")), buffer);
  EXPECT_EQ(game_call<GameFn::strcat>(buffer, guest_text("cd")), buffer);
  EXPECT_EQ(peek_text(buffer), "abcd");
  EXPECT_EQ(game_call<GameFn::strlen>(buffer), 4u);

  game_call<GameFn::strncpy>(buffer, guest_text("xy"), 6u);
  // Six bytes are written for a text of two: the letters and four zeros. The 'z' at offset 6 shows
  // that the padding stops at the count.
  EXPECT_EQ(std::memcmp(guest_ptr(buffer), "xy\0\0\0\0z", 7), 0);
  game_call<GameFn::strncpy>(buffer, guest_text("longer"), 3u);
  EXPECT_EQ(std::memcmp(guest_ptr(buffer), "lon\0\0\0z", 7), 0);
}

TEST_F(StringRoutines, MemmoveCopiesOverlappingRangesAndLeavesTheDirectionFlagClear) {
  const std::uint32_t buffer = guest_text("0123456789");
  // A set direction flag would make string instructions run downwards, so the routine has to cope
  // with it and leave it clear.
  g_cpu.DF = 1;
  game_call<GameFn::memmove>(buffer + 2, buffer, 6u);
  // A plain upward copy would read bytes it had already overwritten and give "0101010189".
  EXPECT_EQ(peek_text(buffer), "0101234589");
  EXPECT_EQ(g_cpu.DF, 0u);
  game_call<GameFn::memcpy>(buffer, buffer + 4, 4u);
  EXPECT_EQ(peek_text(buffer), "2345234589");
  // memset stores the low byte of its value: 0x141 becomes 0x41, the letter 'A'.
  EXPECT_EQ(game_call<GameFn::memset>(buffer + 1, 0x141, 3u), buffer + 1);
  EXPECT_EQ(peek_text(buffer), "2AAA234589");
}

TEST_F(StringRoutines, MemmoveIsBoundAtItsGuestAddress) {
  const std::uint32_t buffer = guest_text("abcd");
  // Goes through the guest address rather than the GameFn name, as a call from guest code would.
  game_call_address(0x4B6F4Fu, buffer, buffer + 2, 2u);
  EXPECT_EQ(peek_text(buffer), "cdcd");
}

// Covers strchr, strrchr and strstr. Searching for 0 finds the terminator, at offset 16 of the
// path, and an empty text is found at the very start.
TEST_F(StringRoutines, SearchesFindTheFirstOrLastPlaceOrGiveZero) {
  using Search = std::uint32_t (*)(std::uint32_t, std::uint32_t);
  // Naming the argument types picks one instance of the template, so the three searches share a
  // pointer type and fit one table.
  const Search strchr = &game_call<GameFn::strchr, std::uint32_t, std::uint32_t>;
  const Search strrchr = &game_call<GameFn::strrchr, std::uint32_t, std::uint32_t>;
  const Search strstr = &game_call<GameFn::strstr, std::uint32_t, std::uint32_t>;
  const std::uint32_t path = guest_text("C:\\GAME\\DATA.ZIP");
  const struct {
    Search search;
    std::uint32_t argument;
    std::uint32_t expected;
  } cases[] = {
      {strchr, '\\', path + 2},   {strrchr, '\\', path + 7},
      {strchr, 'q', 0},           {strrchr, 'q', 0},
      {strchr, 0, path + 16},     {strchr, 0x15C, path + 2},  // the low byte counts
      {strstr, guest_text("DATA"), path + 8},
      {strstr, guest_text(""), path},
      {strstr, guest_text("ZIPS"), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.search(path, c.argument), c.expected) << c.argument;
  }
  // A text that runs into the end of the guest space ends there: the
  // searches do not go on at address 0.
  const std::uint32_t last = 0xFFFFFFFCu;
  poke_bytes(last, {'a', 'b', 'a', 'b'});
  // A search that wrapped round would find this 'x', or the zero after it, and return an address
  // instead of 0.
  poke_bytes(0, {'x', 0});
  EXPECT_EQ(strchr(last, 'x'), 0u);
  EXPECT_EQ(strchr(last, 0), 0u);
  EXPECT_EQ(strchr(last, 'b'), last + 1);
  EXPECT_EQ(strrchr(last, 'x'), 0u);
  EXPECT_EQ(strrchr(last, 0), 0u);
  EXPECT_EQ(strrchr(last, 'a'), last + 2);
}

// The table takes in neighbours of the ranges: 0x0E follows the last blank, CR, and '@' comes just
// before 'A'. 0xE9 is no letter in the C locale, and -1, the end-of-file value, must pass through
// the mappings unchanged.
TEST_F(StringRoutines, CharacterClassesAndCaseMappingsOfTheCLocale) {
  const struct {
    std::int32_t c, upper, lower;
    bool space, digit, alpha;
  } cases[] = {
      {'a', 'A', 'a', false, false, true},  {'Z', 'Z', 'z', false, false, true},
      {'5', '5', '5', false, true, false},  {' ', ' ', ' ', true, false, false},
      {'\t', '\t', '\t', true, false, false}, {'\r', '\r', '\r', true, false, false},
      {'\x0E', 0x0E, 0x0E, false, false, false}, {0xE9, 0xE9, 0xE9, false, false, false},
      {'@', '@', '@', false, false, false}, {-1, -1, -1, false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::toupper>(c.c)), c.upper) << c.c;
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::tolower>(c.c)), c.lower) << c.c;
    // The class functions may return any nonzero value for yes, so the result is compared with 0
    // and not with 1.
    EXPECT_EQ(game_call<GameFn::isspace>(c.c) != 0, c.space) << c.c;
    EXPECT_EQ(game_call<GameFn::isdigit>(c.c) != 0, c.digit) << c.c;
    EXPECT_EQ(game_call<GameFn::isalpha>(c.c) != 0, c.alpha) << c.c;
  }
}
