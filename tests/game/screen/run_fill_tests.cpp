/*
 * Checks the routines that fill a run of bytes with a four-byte pattern, and the one that passes
 * the frame through a table. The fills take the pattern in eax, the count in ecx and the start in
 * edi, and their callers see the registers afterwards, so the tests load the registers, call by
 * address and compare memory as well as registers. Guard bytes around a run show how far the
 * stores reached. The word fill may store past the count to complete a word, while the exact fill
 * stops at it.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/screen/frame_globals.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/screen/drawing_test.h"

namespace {

// A pattern whose bytes show where each one went.
constexpr std::uint32_t kPattern = 0x44332211;
constexpr std::uint8_t kGuard = 0xEE;
constexpr std::uint32_t kRun = 0x00700000;  // a multiple of 4
constexpr std::uint32_t kGuardBytes = 16;

// The unrolled routine is 32 stores of 3 code bytes each, so skipping 32 - n of them leaves n.
// Entry 32 is its start, and entry 0, 96 bytes on, is just past the last store.
std::uint32_t unrolled_entry(std::uint32_t stores) {
  return guest_address_of(GameFn::store_words_unrolled_32) + 3 * (32 - stores);
}

// Runs of `count` bytes of the pattern as stored from a word boundary:
// 11 22 33 44 11 22 ...
std::vector<std::uint8_t> pattern_bytes(std::size_t count) {
  // Byte i comes from bits 8 * (i % 4) upwards, so byte 5 is 0x22. The pattern starts anew with
  // every store, which is why the tables below join several of these.
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < count; ++i)
    bytes.push_back(static_cast<std::uint8_t>(kPattern >> (8 * (i % 4))));
  return bytes;
}

// Lets the tables write expected memory as a sum of stores; `a` is a copy, so the operands stay
// unchanged.
std::vector<std::uint8_t> operator+(std::vector<std::uint8_t> a,
                                    const std::vector<std::uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class RunFills : public DrawingTest {};

TEST_F(RunFills, FillsStoreTheirWordsByteExactAndAnswerInTheirRegisters) {
  constexpr std::uint32_t P = 0x5A5A5A5A;  // the poison of the registers that are not answers
  struct Case {
    const char* what;
    GameFn fill;
    std::uint32_t misalignment;
    std::int32_t count;
    std::vector<std::uint8_t> stored;  // from the run's first byte
    std::uint32_t ebx, ecx, edx, esi;  // after the call
  };
  // From 4n + 1 with 6 bytes, the head word advances 3 bytes to the boundary and leaves 3. The
  // word fill then stores a whole word and reaches 7 bytes; the exact fill stores a 16-bit value,
  // overwriting the head word's fourth byte, and then a single byte.
  const Case cases[] = {
      {"words, 4n + 3, 1: the head word only", GameFn::fill_run_words, 3, 1, pattern_bytes(4), 1,
       0, P, P},
      {"words, aligned, 1", GameFn::fill_run_words, 0, 1, pattern_bytes(4), 1, unrolled_entry(1),
       P, P},
      {"words, aligned, 3", GameFn::fill_run_words, 0, 3, pattern_bytes(4), 3, unrolled_entry(1),
       P, P},
      {"words, aligned, 5: two words", GameFn::fill_run_words, 0, 5, pattern_bytes(8), 5,
       unrolled_entry(2), P, P},
      {"words, 4n + 1, 6: the head word, then one", GameFn::fill_run_words, 1, 6,
       pattern_bytes(3) + pattern_bytes(4), 3, unrolled_entry(1), P, P},
      {"words, aligned, 7", GameFn::fill_run_words, 0, 7, pattern_bytes(8), 7, unrolled_entry(2),
       P, P},
      {"words, aligned, 128: 32 words, no block", GameFn::fill_run_words, 0, 128,
       pattern_bytes(128), 128, unrolled_entry(32), P, P},
      {"words, aligned, 129: a block, then a word", GameFn::fill_run_words, 0, 129,
       pattern_bytes(132), 1, unrolled_entry(1), P, P},
      {"exact, 4n + 1, 1: a byte", GameFn::fill_run_exact, 1, 1, pattern_bytes(1), P, 1, P, P},
      {"exact, 4n + 2, 3: a 16-bit value and a byte", GameFn::fill_run_exact, 2, 3,
       pattern_bytes(2) + pattern_bytes(1), P, 3, P, P},
      {"exact, aligned, 5: a word and a byte", GameFn::fill_run_exact, 0, 5,
       pattern_bytes(4) + pattern_bytes(1), P, 1, 5, unrolled_entry(1)},
      {"exact, 4n + 1, 6: the head word, a 16-bit value over its last byte, a byte",
       GameFn::fill_run_exact, 1, 6, pattern_bytes(3) + pattern_bytes(2) + pattern_bytes(1), P,
       3, 3, unrolled_entry(0)},
      {"exact, aligned, 7: a word, a 16-bit value, a byte", GameFn::fill_run_exact, 0, 7,
       pattern_bytes(4) + pattern_bytes(2) + pattern_bytes(1), P, 3, 7, unrolled_entry(1)},
      {"exact, aligned, 128: 32 words", GameFn::fill_run_exact, 0, 128, pattern_bytes(128), P, 0,
       128, unrolled_entry(32)},
      {"exact, aligned, 129: 32 words and a byte", GameFn::fill_run_exact, 0, 129,
       pattern_bytes(128) + pattern_bytes(1), P, 1, 1, unrolled_entry(0)},
      {"exact, 4n + 2, 129: the head word, 31 words, a 16-bit value, a byte",
       GameFn::fill_run_exact, 2, 129,
       pattern_bytes(2) + pattern_bytes(124) + pattern_bytes(2) + pattern_bytes(1), P, 3, 127,
       unrolled_entry(31)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint32_t run = kRun + c.misalignment;
    const std::vector<std::uint8_t> guard(kGuardBytes, kGuard);
    const std::vector<std::uint8_t> untouched(c.stored.size(), kGuard);
    // The guard begins directly before the run, even at an odd address, and directly after the
    // last byte that may be stored.
    poke_bytes(run - kGuardBytes, guard + untouched + guard);
    load_general_registers({kPattern, static_cast<std::uint32_t>(c.count), P, P, P, P, run});
    // Set beforehand so that a fill which clears the carry flag is noticed.
    g_cpu.CF = 1;
    game_call_address(guest_address_of(c.fill));
    EXPECT_EQ(peek_bytes(run - kGuardBytes, c.stored.size() + 2 * kGuardBytes),
              guard + c.stored + guard);
    // edi ends at start plus count even where the word fill stored further: 5 bytes store 8 but
    // advance it by 5.
    EXPECT_EQ(general_registers(),
              (GeneralRegisters{kPattern, c.ecx, c.edx, c.ebx, P, c.esi,
                                run + static_cast<std::uint32_t>(c.count)}));
    EXPECT_EQ(g_cpu.CF, 1u);
  }
}

TEST_F(RunFills, CountsOfZeroOrLessStoreNothingAndLeaveEveryRegister) {
  // The count is signed, so 0xFFFFFFFF is -1 and 0x80000000 is the lowest value; neither may be
  // taken for a huge run.
  for (const GameFn fill : {GameFn::fill_run_words, GameFn::fill_run_exact})
    for (const std::uint32_t count : {0u, 0xFFFFFFFFu, 0x80000000u}) {
      SCOPED_TRACE(count);
      poke_bytes(kRun, std::vector<std::uint8_t>(8, kGuard));
      poison_general_registers();
      g_cpu.ecx = count;
      // Misaligned on purpose: a fill that stored its head word before testing the count would
      // change bytes 3 to 6 of the guard.
      g_cpu.edi = kRun + 3;
      const GeneralRegisters before = general_registers();
      game_call_address(guest_address_of(fill));
      EXPECT_EQ(general_registers(), before);
      EXPECT_EQ(peek_bytes(kRun, 8), std::vector<std::uint8_t>(8, kGuard));
    }
}

TEST_F(RunFills, EachUnrolledEntryStoresTheWordsLeftFromTheBaseUp) {
  for (const std::uint32_t stores : {0u, 1u, 17u, 32u}) {
    SCOPED_TRACE(stores);
    // One word more than the 32 stores can reach, so a guard is left to check even for the full
    // run.
    poke_bytes(kRun, std::vector<std::uint8_t>(4 * 33, kGuard));
    poison_general_registers();
    g_cpu.eax = kPattern;
    g_cpu.edi = kRun;
    const GeneralRegisters before = general_registers();
    game_call_address(unrolled_entry(stores));
    // Even edi is unchanged, so the stores address their words relative to it; a caller has to
    // advance it itself.
    EXPECT_EQ(general_registers(), before);
    // The skipped stores are those of the upper words: with 17, words 0 to 16 hold the pattern and
    // 17 to 32 the guard.
    EXPECT_EQ(peek_bytes(kRun, 4 * 33),
              pattern_bytes(4 * stores) + std::vector<std::uint8_t>(4 * (33 - stores), kGuard));
  }
}

TEST_F(RunFills, RemapPassesThePitchTimesHeightBytesOfTheFrameThroughTheTable) {
  constexpr std::uint32_t kTable = kBuffer;
  std::array<std::uint8_t, 256> identity{};
  // A table that maps every value to itself must leave the frame as it was, which exposes a wrong
  // index or a byte moved to another place.
  for (std::size_t b = 0; b < identity.size(); ++b) identity[b] = static_cast<std::uint8_t>(b);
  poke_bytes(kTable, std::vector<std::uint8_t>(identity.begin(), identity.end()));
  poison_general_registers();
  const GeneralRegisters before = general_registers();
  game_call<GameFn::remap_frame>(kTable);
  // Only these four registers are checked; eax, ecx and edx may change.
  EXPECT_EQ(general_registers().ebx, before.ebx);
  EXPECT_EQ(general_registers().esi, before.esi);
  EXPECT_EQ(general_registers().edi, before.edi);
  EXPECT_EQ(general_registers().ebp, before.ebp);
  check_frame();

  // The identity table cannot tell a remap from no call at all, so a table of zeros shows that
  // every pixel is reached.
  poke_bytes(kTable, std::vector<std::uint8_t>(256, 0));
  game_call<GameFn::remap_frame>(kTable);
  for (std::int32_t y = 0; y < kHeight; ++y)
    for (std::int32_t x = 0; x < kWidth; ++x) expected(x, y) = 0;
  check_frame();
}

}  // namespace
