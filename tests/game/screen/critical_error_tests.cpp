/*
 * Checks how the game's handler for int 24h, the DOS critical error interrupt, is installed,
 * answers, chains and is removed. Each test puts the handler on the vector through game calls, and
 * most then raise the interrupt with a chosen ah and compare registers, stack and the saved
 * previous vector. A fake on the ctrl_break_handler slot stands in for an earlier handler and
 * records its entry state in g_reached, which set-up clears for every test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/screen/critical_error.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "tests/game/screen/screen_test.h"
#include "tests/game/support/game_function_fakes.h"

namespace {

constexpr unsigned kCriticalErrorVector = 0x24;
// The value the vector holds before a test sets one, and so the one that installing saves as the
// replaced handler.
constexpr std::uint32_t kDefaultHandler = kMagicBase + kCriticalErrorVector;

std::uint32_t game_handler() { return guest_address_of(GameFn::critical_error_handler); }

// What the handler installed before the game's saw.
std::vector<EntryView> g_reached;

void record_previous_handler() { g_reached.push_back(entry_view()); }

std::uint32_t add_one(std::uint32_t value) { return value + 1; }

class CriticalError : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    g_reached.clear();
    // The fake returns through an interrupt frame, so it takes the three dwords of return address,
    // selector and flags off the stack.
    previous_.install(GameFn::ctrl_break_handler,
                      &game_function<&record_previous_handler, ReturnFrame::interrupt>);
  }

  // A game handler installed before the game's: the fake put on a lent slot.
  static std::uint32_t previous_handler() { return guest_address_of(GameFn::ctrl_break_handler); }

  // Raises int 24h with ah = `ah` on poisoned registers; gives the registers
  // as they were raised.
  static GuestCpuState raise(std::uint8_t ah) {
    poison_general_registers();
    set_high_byte(g_cpu.eax, ah);
    // Carry is set beforehand so that a handler that clears it is noticed.
    g_cpu.CF = 1;
    // Copied before entry, since the handler works on g_cpu itself.
    const GuestCpuState raised = g_cpu;
    enter_interrupt_handler(rt_get_pm_vector(kCriticalErrorVector));
    return raised;
  }

  // Leaves esp out; tests that care about the stack compare it themselves.
  static void expect_registers(const GuestCpuState& cpu, const GuestCpuState& expected) {
    expect_general_registers(cpu, expected);
    EXPECT_EQ(cpu.ds, expected.ds);
    EXPECT_EQ(cpu.es, expected.es);
    EXPECT_EQ(cpu.CF, expected.CF);
  }

  GameFunctionFakes previous_;
};

}  // namespace

TEST_F(CriticalError, InstalledItAnswersFailToADiskErrorWithEveryOtherRegisterAsItCame) {
  poison_general_registers();
  const GuestCpuState caller = g_cpu;
  game_call<GameFn::install_critical_error_handler>();
  expect_registers(g_cpu, caller);
  EXPECT_EQ(rt_get_pm_vector(kCriticalErrorVector), game_handler());
  EXPECT_EQ(rd32(kReplacedCriticalErrorOffset), kDefaultHandler);
  EXPECT_EQ(rd16(kReplacedCriticalErrorSelector), kFlatCodeSelector);

  // With bit 7 of ah clear, DOS reports a disk error; 0x7F is the highest such value.
  for (std::uint8_t ah : {0x00, 0x1A, 0x7F}) {
    SCOPED_TRACE(ah);
    GuestCpuState expected = raise(ah);
    // The answer 3 in al means fail; the rest of eax, ah included, must survive.
    set_low_byte(expected.eax, 3);
    expect_registers(g_cpu, expected);
    EXPECT_EQ(g_cpu.esp, kTestStackTop);
  }
}

TEST_F(CriticalError, AnyOtherErrorReachesThePreviousGameHandlerWithItsRegistersAndFrame) {
  rt_set_pm_vector(kCriticalErrorVector, previous_handler());
  game_call<GameFn::install_critical_error_handler>();
  EXPECT_EQ(rd32(kReplacedCriticalErrorOffset), previous_handler());

  // Bit 7 of ah set means some other error, 0x80 being the lowest such value.
  for (std::uint8_t ah : {0x80, 0xFF}) {
    SCOPED_TRACE(ah);
    g_reached.clear();
    const GuestCpuState raised = raise(ah);
    ASSERT_EQ(g_reached.size(), 1u);
    expect_registers(g_reached[0].cpu, raised);
    // Three dwords lie on the stack at entry, 12 bytes: return address, code selector and flags,
    // lowest address first. Chaining must hand over this frame with nothing added.
    EXPECT_EQ(g_reached[0].cpu.esp, kTestStackTop - 12);
    EXPECT_EQ(g_reached[0].stack[0], kMagicInterruptReturn);
    EXPECT_EQ(g_reached[0].stack[1], kFlatCodeSelector);
    EXPECT_EQ(g_reached[0].stack[2], guest_flags_image(raised));
    expect_registers(g_cpu, raised);
    // The previous handler's own interrupt return has unwound the frame, so the stack is back at
    // its top.
    EXPECT_EQ(g_cpu.esp, kTestStackTop);
    EXPECT_EQ(g_pending_return, 0u);
  }
}

TEST_F(CriticalError, AnyOtherErrorReachesTheRuntimesDefaultHandlerWithNothingChanged) {
  game_call<GameFn::install_critical_error_handler>();
  const GuestCpuState raised = raise(0x80);
  expect_registers(g_cpu, raised);
  EXPECT_EQ(g_cpu.esp, kTestStackTop);
}

TEST_F(CriticalError, AfterChainingToTheRuntimesDefaultTheNextGameCallChecksItsOwnReturn) {
  game_call<GameFn::install_critical_error_handler>();
  raise(0x80);
  EXPECT_EQ(g_pending_return, 0u);
  // Binds an ordinary function to the slot the fixture's fake used, so a plain call and its return
  // follow directly on the chained interrupt.
  const ScopedGameFunction next(GameFn::ctrl_break_handler, &game_function<&add_one>);
  EXPECT_EQ(game_call<GameFn::ctrl_break_handler>(41u), 42u);
}

TEST_F(CriticalError, APreviousHandlerThatTheMapDoesNotBindIsFatal) {
  game_call<GameFn::install_critical_error_handler>();
  // Replaces the saved offset with an address that has no function bound, so chaining has nowhere
  // to go.
  wr32(kReplacedCriticalErrorOffset, 0x410004);
  // The death test raises the interrupt in a child process, so the exit does not end the test run.
  EXPECT_EXIT(raise(0x80), ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(log_count("FATAL: jump to unknown code 00410004 from 004362f2"), 1u);
}

TEST_F(CriticalError, InstallingTwiceOrRemovingTwiceActsOnceAndRemovingWithoutAnInstallIssuesNoCall) {
  rt_set_pm_vector(kCriticalErrorVector, previous_handler());
  // Counted after the test's own vector change, so that one cannot be mistaken for a change made
  // by the removal.
  const std::size_t vector_changes = log_count("irq: vector 24 -> ");
  game_call<GameFn::remove_critical_error_handler>();
  EXPECT_EQ(log_count("irq: vector 24 -> "), vector_changes);
  // All ones in the saved offset marks that no handler is installed.
  EXPECT_EQ(rd32(kReplacedCriticalErrorOffset), 0xFFFFFFFFu);

  game_call<GameFn::install_critical_error_handler>();
  // Were the second install to act, it would save the game's own handler as the previous one, and
  // chaining would lead back to itself.
  game_call<GameFn::install_critical_error_handler>();
  EXPECT_EQ(log_count("irq: vector 24 -> 004362f2"), 1u);
  EXPECT_EQ(rd32(kReplacedCriticalErrorOffset), previous_handler());

  poison_general_registers();
  const GuestCpuState caller = g_cpu;
  game_call<GameFn::remove_critical_error_handler>();
  expect_registers(g_cpu, caller);
  EXPECT_EQ(rt_get_pm_vector(kCriticalErrorVector), previous_handler());
  EXPECT_EQ(rd32(kReplacedCriticalErrorOffset), 0xFFFFFFFFu);

  // Someone else takes the vector after the removal; a second removal must not put the old handler
  // back over it.
  const std::uint32_t newer_handler = guest_address_of(GameFn::keyboard_irq_handler);
  rt_set_pm_vector(kCriticalErrorVector, newer_handler);
  game_call<GameFn::remove_critical_error_handler>();
  EXPECT_EQ(rt_get_pm_vector(kCriticalErrorVector), newer_handler);
}
