#include "game/sosdriver/timer_interrupt_handler.h"

#include "game/binding/game_function.h"
#include "game/screen/pc_interrupts.h"
#include "game/sosdriver/far_routines.h"
#include "game/sosdriver/timer_globals.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/log.h"

namespace {

constexpr std::uint16_t kSosPicMaskPort = 0x21;
constexpr std::uint8_t kSosIrq0MaskBit = 0x01;
constexpr std::uint16_t kSosPitModePort = 0x43;
constexpr std::uint16_t kSosPitCountPort = 0x40;
constexpr std::uint8_t kSosPitSquareWaveLowHigh = 0x36;

constexpr std::uint16_t kSosDpmiGetVector = 0x0204;
constexpr std::uint16_t kSosDpmiSetVector = 0x0205;
constexpr std::uint16_t kSosDosGetTimerVector = 0x3500 | kTimerVector;
constexpr std::uint16_t kSosDosSetTimerVector = 0x2500 | kTimerVector;

// The frame that the handler builds on the interrupted stack, from the
// saved stack pointer upward: ds, gs, fs and es as 32-bit slots, then the
// general registers as a push of all eight leaves them, then the
// processor's interrupt return frame.
constexpr std::uint32_t kSosFrameEcx = 40;
constexpr std::uint32_t kSosFrameEax = 44;

// An event ended the interrupt through the previous handler: the native
// activations between it and the handler end by this exception, which only
// the handler catches. It carries the registers as the previous handler's
// interrupt return left them.
struct SosTimerChained {
  GuestCpuState cpu;
};

// How many handler activations are running their callback: an event may
// chain only from inside one.
unsigned g_sos_handler_callbacks = 0;

class SosRunningCallback {
 public:
  SosRunningCallback() { ++g_sos_handler_callbacks; }
  ~SosRunningCallback() { --g_sos_handler_callbacks; }
  SosRunningCallback(const SosRunningCallback&) = delete;
  SosRunningCallback& operator=(const SosRunningCallback&) = delete;
};

bool sos_timer_hooked() { return kSosTimerHooked.get() != 0; }

void write_irq0_mask(bool masked) {
  const std::uint8_t mask = port_in(kSosPicMaskPort);
  port_out(kSosPicMaskPort, masked ? mask | kSosIrq0MaskBit : mask & ~kSosIrq0MaskBit);
}

void write_pit_divisor(std::uint32_t divisor) {
  port_out(kSosPitModePort, kSosPitSquareWaveLowHigh);
  port_out(kSosPitCountPort, static_cast<std::uint8_t>(divisor));
  port_out(kSosPitCountPort, static_cast<std::uint8_t>(divisor >> 8));
}

struct SosFarAddress {
  std::uint16_t selector;
  std::uint32_t offset;
};

SosFarAddress vector8_handler() {
  if (kSosTimerUsesDpmi.get() != 0) {
    set_low_word(g_cpu.eax, kSosDpmiGetVector);
    set_low_byte(g_cpu.ebx, kTimerVector);
    raise_dpmi_interrupt();
    return {low_word(g_cpu.ecx), g_cpu.edx};
  }
  set_low_word(g_cpu.eax, kSosDosGetTimerVector);
  raise_dos_interrupt();
  return {g_cpu.es, g_cpu.ebx};
}

void set_vector8_handler(SosFarAddress handler) {
  g_cpu.edx = handler.offset;
  if (kSosTimerUsesDpmi.get() != 0) {
    set_low_word(g_cpu.eax, kSosDpmiSetVector);
    set_low_byte(g_cpu.ebx, kTimerVector);
    set_low_word(g_cpu.ecx, handler.selector);
    raise_dpmi_interrupt();
    return;
  }
  const std::uint16_t kept_ds = g_cpu.ds;
  set_low_word(g_cpu.eax, kSosDosSetTimerVector);
  rt_load_segment(SegmentRegister::ds, handler.selector);
  raise_dos_interrupt();
  rt_load_segment(SegmentRegister::ds, kept_ds);
}

void sos_push_dword(std::uint32_t value) {
  g_cpu.esp -= 4;
  wr32(g_cpu.esp, value);
}

std::uint32_t sos_pop_dword() {
  const std::uint32_t value = rd32(g_cpu.esp);
  g_cpu.esp += 4;
  return value;
}

void pop_segment_slot(SegmentRegister reg) {
  rt_load_segment(reg, static_cast<std::uint16_t>(sos_pop_dword()));
}

// The segment registers and the general registers but eax and ecx out of
// the handler's frame, in the order the handler pushed them.
void pop_frame_up_to_ecx() {
  pop_segment_slot(SegmentRegister::ds);
  pop_segment_slot(SegmentRegister::gs);
  pop_segment_slot(SegmentRegister::fs);
  pop_segment_slot(SegmentRegister::es);
  g_cpu.edi = sos_pop_dword();
  g_cpu.esi = sos_pop_dword();
  g_cpu.ebp = sos_pop_dword();
  sos_pop_dword();  // the esp pushed with the others is not loaded again
  g_cpu.ebx = sos_pop_dword();
  g_cpu.edx = sos_pop_dword();
}

void push_interrupt_frame() {
  const std::uint32_t entry_esp = g_cpu.esp;
  for (const std::uint32_t value : {g_cpu.eax, g_cpu.ecx, g_cpu.edx, g_cpu.ebx, entry_esp,
                                    g_cpu.ebp, g_cpu.esi, g_cpu.edi})
    sos_push_dword(value);
  for (const std::uint16_t selector : {g_cpu.es, g_cpu.fs, g_cpu.gs, g_cpu.ds})
    sos_push_dword(selector);
}

void switch_sos_stack(std::uint16_t selector, std::uint32_t esp) {
  rt_load_segment(SegmentRegister::ss, selector);
  g_cpu.esp = esp;
}

// The return from the interrupt takes the interrupted code's flags back.
void take_interrupted_flags(const GuestCpuState& interrupted) {
  g_cpu.CF = interrupted.CF;
  g_cpu.ZF = interrupted.ZF;
  g_cpu.SF = interrupted.SF;
  g_cpu.OF = interrupted.OF;
  g_cpu.PF = interrupted.PF;
  g_cpu.AF = interrupted.AF;
  g_cpu.DF = interrupted.DF;
}

// Whether the handler is still running the callback of an earlier
// interrupt: the busy flag is read on the library's data selector, and ds
// (with es, which the run-time library's restore loads as well) is put back.
bool sos_callback_running() {
  const std::uint16_t kept_ds = g_cpu.ds;
  const std::uint16_t kept_es = g_cpu.es;
  game_call<GameFn::restore_data_segment>();
  const bool busy = kSosTimerBusy.get() == 1;
  pop_segment(SegmentRegister::es, kept_es);
  pop_segment(SegmentRegister::ds, kept_ds);
  return busy;
}

}  // namespace

void sos_timer_irq_handler() {
  const GuestCpuState interrupted = g_cpu;
  if (sos_callback_running()) {
    end_of_interrupt();  // the interrupt is dropped
    return;
  }
  push_interrupt_frame();
  end_of_interrupt();
  game_call<GameFn::restore_data_segment>();
  kSosTimerBusy.set(1);
  kSosInterruptedEsp.set(g_cpu.esp);
  kSosInterruptedSs.set(g_cpu.ss);
  switch_sos_stack(kSosTimerStackSelector.get(), kSosTimerStackTop.get());
  try {
    SosRunningCallback running;
    far_call_sos_routine(kSosTimerCallbackSelector.get(), kSosTimerCallbackOffset.get());
  } catch (const SosTimerChained& chained) {
    // The previous handler's interrupt return took this handler's frame off.
    restore_cpu_state_keeping_x87(chained.cpu);
    take_interrupted_flags(interrupted);
    g_current_game_function->left_by_jump = true;
    return;
  }
  switch_sos_stack(kSosInterruptedSs.get(), kSosInterruptedEsp.get());
  kSosTimerBusy.set(0);
  pop_frame_up_to_ecx();
  g_cpu.ecx = sos_pop_dword();
  g_cpu.eax = sos_pop_dword();
  take_interrupted_flags(interrupted);
}

void sos_timer_chain_previous() {
  if (!sos_timer_hooked()) return;
  if (g_sos_handler_callbacks == 0)
    rt_fatal("sos timer: an event chained to the previous handler outside the timer interrupt");
  kSosTimerBusy.set(0);
  switch_sos_stack(kSosInterruptedSs.get(), kSosInterruptedEsp.get());
  const std::uint32_t frame = g_cpu.esp;
  const std::uint32_t interrupted_ecx = rd32(frame + kSosFrameEcx);
  const std::uint32_t interrupted_eax = rd32(frame + kSosFrameEax);
  wr32(frame + kSosFrameEcx, kSosPreviousTimerOffset.get());
  wr32(frame + kSosFrameEax, kSosPreviousTimerSelector.get());
  pop_frame_up_to_ecx();
  g_cpu.ecx = interrupted_ecx;
  g_cpu.eax = interrupted_eax;

  // A far return into the previous handler, which finds the interrupt
  // return frame on top of the stack and returns to the interrupted code.
  const std::uint32_t offset = sos_pop_dword();
  const auto selector = static_cast<std::uint16_t>(sos_pop_dword());
  rt_return_indirect(rt_selector_base(selector) + offset, current_caller_address());
  throw SosTimerChained{g_cpu};
}

void sos_timer_program_pit(std::uint32_t divisor) {
  if (!sos_timer_hooked()) return;
  const KeptCpuState kept;
  write_irq0_mask(true);
  write_pit_divisor(divisor);
  write_irq0_mask(false);
}

void sos_timer_install_handler(std::uint32_t divisor, std::uint32_t callback_offset,
                               std::uint32_t callback_selector) {
  const KeptCpuState kept;
  kSosTimerCallbackOffset.set(callback_offset);
  kSosTimerCallbackSelector.set(static_cast<std::uint16_t>(callback_selector));
  kSosTimerDataSelector.set(g_cpu.ds);
  kSosTimerStackSelector.set(g_cpu.ds);
  if (!sos_timer_hooked()) return;
  write_irq0_mask(true);
  const SosFarAddress previous = vector8_handler();
  kSosPreviousTimerOffset.set(previous.offset);
  kSosPreviousTimerSelector.set(previous.selector);
  set_vector8_handler({kSosCodeSelector, guest_address_of(GameFn::sos_timer_irq_handler)});
  write_pit_divisor(divisor);
  write_irq0_mask(false);
}

void sos_timer_mask_irq() {
  if (!sos_timer_hooked()) return;
  const KeptCpuState kept;
  write_irq0_mask(true);
}

void sos_timer_unmask_irq() {
  if (!sos_timer_hooked()) return;
  const KeptCpuState kept;
  write_irq0_mask(false);
}

void sos_timer_remove_handler() {
  if (!sos_timer_hooked()) return;
  const KeptCpuState kept;
  write_irq0_mask(true);
  set_vector8_handler({kSosPreviousTimerSelector.get(), kSosPreviousTimerOffset.get()});
  port_out(kSosPitCountPort, 0);  // count 0 is 65536: the BIOS rate
  port_out(kSosPitCountPort, 0);
  write_irq0_mask(false);
}
