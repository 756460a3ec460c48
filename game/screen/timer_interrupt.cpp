/*
 * Puts a handler on the timer vector, keeps the game clock running from it and takes it off again.
 * Installation prepares what the handler needs, its data selector and locked memory, before the
 * vector changes, and records the replaced vector for chaining and removal. On each interrupt the
 * handler steps the clock, chains or acknowledges, and then runs the tick routine if one is set.
 */
#include "game/screen/timer_interrupt.h"

#include "game/records/game_clock.h"
#include "game/screen/pc_interrupts.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace {

constexpr std::uint32_t kInstalled = 0xFFFFFFFF;
constexpr std::uint32_t kInstallMark = 16;
constexpr std::uint32_t kClockStep = 4;
constexpr std::uint32_t kChainEvery = 4;  // interrupts per call of the replaced handler
constexpr std::uint32_t kRateRounding = 16;

constexpr std::uint16_t kDpmiFreeDescriptor = 0x0001;
constexpr std::uint16_t kDpmiCreateAlias = 0x000A;

constexpr std::uint8_t kChannel0LowHighSquareWave = 0x36;

std::uint32_t timer_handler() { return guest_address_of(GameFn::timer_irq_handler); }

// One DPMI descriptor call with bx = `selector`; ebx is kept around it. True
// when the host succeeded.
bool descriptor_call(std::uint16_t function, std::uint16_t selector) {
  // Only the low words of eax and ebx are set. The host's result stays in eax, where
  // store_handler_data_selector picks up the alias.
  const std::uint32_t kept_ebx = g_cpu.ebx;
  set_low_word(g_cpu.eax, function);
  set_low_word(g_cpu.ebx, selector);
  raise_dpmi_interrupt();
  g_cpu.ebx = kept_ebx;
  return g_cpu.CF == 0;
}

// The handler's code is not writable: the data selector goes in through a
// data alias of the code segment, which is freed again. True when both DPMI
// calls succeeded (the word is written once the alias exists).
bool store_handler_data_selector() {
  if (!descriptor_call(kDpmiCreateAlias, g_cpu.cs)) return false;
  const std::uint16_t alias = low_word(g_cpu.eax);
  // Loading the alias gives es_base, through which the word is written; install_timer puts the
  // caller's es back afterwards.
  rt_load_segment(SegmentRegister::es, alias);
  wr16(g_cpu.es_base + kTimerDataSelectorWord, g_cpu.ds);
  return descriptor_call(kDpmiFreeDescriptor, alias);
}

void hook_timer_vector() {
  if (!store_handler_data_selector()) return;
  // A first installation clears the tick routine, so set_timer_callback has to come after
  // install_timer to take effect.
  wr32(kTimerTickRoutine, 0);
  wr32(kTimerInstallMark, kInstallMark);
  // Code and clock record are locked before the vector is hooked, because a page fault inside an
  // interrupt handler could not be served.
  game_call<GameFn::lock_code_region>(timer_handler(), kTimerHandlerCodeBytes);
  game_call<GameFn::lock_data_region>(kGameClockRecord, kGameClockRecordBytes);

  // The vector number goes in al and the handler in cx:ebx; the replaced handler comes back in the
  // same pair, with the real-mode vector in edx.
  set_low_byte(g_cpu.eax, kTimerVector);
  set_low_word(g_cpu.ecx, g_cpu.cs);
  g_cpu.ebx = timer_handler();
  game_call<GameFn::hook_interrupt_vector>();
  wr32(kReplacedTimerOffset, g_cpu.ebx);
  wr16(kReplacedTimerSelector, low_word(g_cpu.ecx));
  wr32(kRealModeTimerVector, g_cpu.edx);
  wr32(kTimerInstalled, kInstalled);
}

}  // namespace

std::uint32_t install_timer() {
  const std::uint16_t kept_es = g_cpu.es;
  const std::uint32_t kept_ebx = g_cpu.ebx;
  const std::uint16_t interrupt_state = low_word(game_call<GameFn::disable_virtual_interrupts>());
  if (rd32(kTimerInstalled) == 0) hook_timer_vector();
  // The state word from the disabling call goes back in eax, so interrupts that were off on entry
  // stay off.
  g_cpu.eax = interrupt_state;
  game_call<GameFn::restore_virtual_interrupts>();
  g_cpu.ebx = kept_ebx;
  pop_segment(SegmentRegister::es, kept_es);
  return low_word(g_cpu.eax);
}

void remove_timer() {
  if (rd32(kTimerInstalled) == 0) return;
  const std::uint32_t kept_ebx = g_cpu.ebx;
  wr32(kTimerInstalled, 0);
  set_low_byte(g_cpu.eax, kTimerVector);
  set_low_word(g_cpu.ecx, rd16(kReplacedTimerSelector));
  g_cpu.ebx = rd32(kReplacedTimerOffset);
  g_cpu.edx = rd32(kRealModeTimerVector);
  // The vector goes back before the memory is unlocked, since until then an interrupt can still
  // enter the handler.
  game_call<GameFn::restore_interrupt_vector>();
  game_call<GameFn::unlock_data_region>(kGameClockRecord, kGameClockRecordBytes);
  game_call<GameFn::unlock_code_region>(timer_handler(), kTimerHandlerCodeBytes);
  g_cpu.ebx = kept_ebx;
}

void set_timer_rate(std::uint32_t divisor) {
  // Rounds up: a clock of 20 becomes 32, while 32 stays 32. Sixteen is four interrupts' worth of
  // clock steps.
  wr32(kGameClock, (rd32(kGameClock) + kRateRounding - 1) & ~(kRateRounding - 1));
  port_out(kPitMode, kChannel0LowHighSquareWave);
  // Mode 0x36 makes the channel expect the low byte first, then the high byte: 0x1234 goes out as
  // 0x34, 0x12.
  port_out(kPitChannel0, static_cast<std::uint8_t>(divisor));
  port_out(kPitChannel0, static_cast<std::uint8_t>(divisor >> 8));
}

std::uint32_t set_timer_callback(std::uint32_t routine) {
  wr32(kTimerTickRoutine, routine);
  return routine;
}

void timer_irq_handler() {
  const GuestCpuState interrupted = g_cpu;
  const std::uint16_t data_selector = rd16(kTimerDataSelectorWord);
  rt_load_segment(SegmentRegister::ds, data_selector);

  wr32(kGameClock, rd32(kGameClock) + kClockStep);
  // The counter runs 1, 2, 3, 0, and the replaced handler is called on 0.
  const std::uint32_t chain = (rd32(kTimerChainCounter) + 1) % kChainEvery;
  wr32(kTimerChainCounter, chain);
  if (chain == 0)
    call_interrupt_handler(rd32(kReplacedTimerOffset));  // it acknowledges the interrupt
  else
    end_of_interrupt();

  const std::uint32_t tick_routine = rd32(kTimerTickRoutine);
  if (tick_routine != 0) {
    rt_load_segment(SegmentRegister::es, data_selector);
    g_cpu.eax = tick_routine;
    game_call_address(tick_routine);
  }
  // Puts back the copy taken on entry, undoing the changes to ds, es and eax made above.
  restore_cpu_state_keeping_x87(interrupted);
}
