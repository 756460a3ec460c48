/*
 * The BIOS and DOS keyboard calls are checked against one shared key queue. Keys enter through
 * rt_push_key or the script in MX_KEYS, and each 16-bit key carries a scan code in its high byte
 * and a character in its low byte. Calls answer in EAX and ZF, and queued_keys both shows and
 * empties what is left.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/dos_services.h"
#include "runtime/machine/keyboard_bios.h"
#include "runtime/platform/host_clock.h"
#include "tests/machine/input_test.h"
#include "tests/support/fake_host_clock.h"

namespace {

using KeyboardBios = InputTest;
using DosConsoleInput = InputTest;

void int16(std::uint32_t eax) {
  g_cpu.eax = eax;
  rt_int16_keyboard();
}

}  // namespace

TEST_F(KeyboardBios, KeyStatusAnswersTheWaitingKeyUntilAReadTakesIt) {
  rt_push_key(0x1E61);
  rt_push_key(0x4800);  // the Up arrow has no character
  // ZF is set beforehand so that its clearing can be seen. The upper half of EAX must survive, and
  // repeated status calls return the same key.
  g_cpu.ZF = 1;
  for (const std::uint32_t status : {0xABCD0100u, 0xABCD1100u}) {
    int16(status);
    EXPECT_EQ(g_cpu.eax, 0xABCD1E61u);
    EXPECT_EQ(g_cpu.ZF, 0u);
  }
  int16(0xABCD0000);
  EXPECT_EQ(g_cpu.eax, 0xABCD1E61u);
  int16(0x1000);
  EXPECT_EQ(g_cpu.eax, 0x4800u);

  int16(0xABCD1100);
  EXPECT_EQ(g_cpu.eax, 0xABCD1100u);
  EXPECT_EQ(g_cpu.ZF, 1u);
}

TEST_F(KeyboardBios, SixtyThreeKeysWaitInOrderAndTheSixtyFourthIsDropped) {
  std::vector<std::uint16_t> pressed;
  // 0x0101 to 0x0140 makes 64 keys, one more than the queue accepts.
  for (std::uint16_t key = 0x0101; key <= 0x0140; ++key) {
    rt_push_key(key);
    pressed.push_back(key);
  }
  pressed.pop_back();
  EXPECT_EQ(queued_keys(), pressed);

  rt_push_key(0x0200);  // room again once read
  EXPECT_EQ(queued_keys(), std::vector<std::uint16_t>{0x0200});
}

TEST_F(KeyboardBios, ShiftFlagsAreAlwaysNoneAndOtherFunctionsDoNothing) {
  rt_push_key(0x2A00);  // a Shift key was pressed
  // AL comes back 0 while AH and the upper half stay: 0x0277 becomes 0x0200.
  int16(0x12340277);
  EXPECT_EQ(g_cpu.eax, 0x12340200u);
  int16(0x12341277);
  EXPECT_EQ(g_cpu.eax, 0x12341200u);

  g_cpu.ZF = 1;
  for (const std::uint32_t eax : {0x12340577u, 0x1234FF77u}) {
    int16(eax);
    EXPECT_EQ(g_cpu.eax, eax);
    EXPECT_EQ(g_cpu.ZF, 1u);
  }
  EXPECT_EQ(queued_keys(), std::vector<std::uint16_t>{0x2A00});
  EXPECT_EQ(log_count("not provided"), 0u);
}

TEST_F(KeyboardBios, AReadWaitsPollingUntilAKeyArrives) {
  // The wait runs on a fake clock, so the scripted key arrives within a second of real time. The
  // queue is empty at first, so the key can come only from polling during the wait.
  const SteppingClock clock(1);
  set_host_clock(&clock);
  set_env("MX_KEYS", "40:1c:5");
  const auto started = std::chrono::steady_clock::now();

  int16(0xABCD0000);

  EXPECT_EQ(g_cpu.eax, 0xABCD1C00u);
  EXPECT_EQ(log_count("test: key 1c\n"), 1u);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
  // The waiting passes ran the poll, which programmed the timer.
  EXPECT_EQ(log_count("timer: 18 Hz\n"), 1u);
}

TEST_F(KeyboardBios, AReadWithoutWaitAnswers0WhenNothingWaits) {
  std::uint16_t key = 0x5555;
  EXPECT_EQ(rt_read_key(key, false), 0);
  EXPECT_EQ(key, 0x5555);
  EXPECT_EQ(rt_key_available(), 0);
  rt_push_key(0x3920);
  EXPECT_EQ(rt_key_available(), 1);
  EXPECT_EQ(rt_read_key(key, false), 1);
  EXPECT_EQ(key, 0x3920);
}

TEST_F(DosConsoleInput, ConsoleFunctionsReadTheCharacterOfTheQueuedKey) {
  struct Case {
    std::uint32_t eax, edx;
    std::vector<std::uint16_t> queued;
    std::uint32_t eax_after, zf_after;
    std::vector<std::uint16_t> left;
  };
  // AH chooses the function. 01, 07 and 08 take a key and end with ZF still 1. 06 with DL = FF
  // clears ZF when it takes a key, and gives AL 0 and ZF 1 when there is none. 0B answers FF or 00
  // and leaves the key queued.
  const Case cases[] = {
      {0x12340100, 0, {0x1E61, 0x3062}, 0x12340161, 1, {0x3062}},
      {0x12340700, 0, {0x4800}, 0x12340700, 1, {}},
      {0x12340800, 0, {0x1C0D}, 0x1234080D, 1, {}},
      {0x12340600, 0xFF, {0x1E41}, 0x12340641, 0, {}},
      {0x12340677, 0xFF, {}, 0x12340600, 1, {}},
      {0x12340B00, 0, {0x1E41}, 0x12340BFF, 1, {0x1E41}},
      {0x12340BFF, 0, {}, 0x12340B00, 1, {}},
  };
  for (const Case& c : cases) {
    for (const std::uint16_t key : c.queued) rt_push_key(key);
    g_cpu.eax = c.eax;
    g_cpu.edx = c.edx;
    g_cpu.ZF = 1;
    rt_int21_dos();
    EXPECT_EQ(g_cpu.eax, c.eax_after) << std::hex << c.eax;
    EXPECT_EQ(g_cpu.ZF, c.zf_after) << std::hex << c.eax;
    EXPECT_EQ(queued_keys(), c.left) << std::hex << c.eax;
  }
}
