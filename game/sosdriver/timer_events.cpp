/*
 * Runs the timer event service on a slot table and a PIT divisor held in guest memory. Start-up
 * gives the interrupt handler the dispatcher as its callback. Registering an event, changing its
 * rate or removing it picks a divisor and then recomputes the increments of all used slots,
 * because they share one timer. On an interrupt the dispatcher adds the increments and far-calls
 * the slots that have reached a whole call. Masking, vector changes and PIT programming are left
 * to the handler's routines, which do nothing to the hardware while the service is not hooked.
 */
#include "game/sosdriver/timer_events.h"

#include "game/binding/game_function.h"
#include "game/sosdriver/far_routines.h"
#include "game/sosdriver/timer_arithmetic.h"
#include "game/sosdriver/timer_globals.h"
#include "runtime/machine/descriptors.h"

namespace {

constexpr std::uint32_t kSosTimerRefused = 10;
constexpr std::uint32_t kSosTimerNoFreeSlot = 11;
constexpr std::uint32_t kSosWholeCallBit = 0x10000;
constexpr std::uint32_t kSosFractionMask = 0xFFFF;

// The start routine writes the two flags as bytes.
constexpr GuestField<std::uint8_t> kSosTimerHookedByte{kSosTimerHooked.address()};
// Only the low byte of the 32-bit flag is written. Readers test all four bytes against 0, so the
// upper three must already be 0 for a cleared flag to read as clear.
constexpr GuestField<std::uint8_t> kSosTimerUsesDpmiByte{kSosTimerUsesDpmi.address()};

// The dispatcher of the events and the event that chains, as far pointers
// into the library's code.
std::uint32_t dispatcher_address() { return guest_address_of(GameFn::sos_timer_dispatch); }
// Both helpers give the offset alone; sos_timer_init pairs it with kSosCodeSelector.
std::uint32_t chain_event_address() { return guest_address_of(GameFn::sos_timer_chain_event); }

// Runs `change` on every used slot.
template <typename Change>
void for_each_used_slot(Change change) {
  for (std::uint32_t index = 0; index < kSosTimerSlotCount; ++index) {
    const SosTimerSlot slot(index);
    if (slot.used()) change(slot);
  }
}

// Reads the stored divisor, so a new divisor has to be set before this runs.
void set_increment_for_current_divisor(const SosTimerSlot& slot) {
  slot.increment().set(sos_timer_increment(slot.rate().get(), kSosTimerDivisor.get()));
}

// New increments for the current divisor; every accumulator starts from 0.
void restart_used_slots() {
  for_each_used_slot([](const SosTimerSlot& slot) {
    set_increment_for_current_divisor(slot);
    slot.accumulator().set(0);
  });
}

// Speeds the timer up to `divisor` when that is faster than the current one.
// True when it did.
bool speed_up_to(std::uint32_t divisor) {
  // A smaller divisor means more interrupts; an equal one leaves the PIT alone.
  if (divisor >= kSosTimerDivisor.get()) return false;
  game_call<GameFn::sos_timer_set_divisor>(divisor);
  return true;
}

}  // namespace

std::uint32_t sos_timer_set_divisor(std::uint32_t divisor) {
  if (!sos_timer_divisor_is_valid(divisor)) return kSosTimerRefused;
  // Stored even while not hooked, when the PIT is left alone. Increments are not recomputed here;
  // that is up to the caller.
  kSosTimerDivisor.set(divisor);
  game_call<GameFn::sos_timer_program_pit>(divisor);
  return 0;
}

std::uint32_t sos_timer_init(std::uint32_t chain_rate, std::uint32_t flags) {
  const bool hook = (flags & kSosTimerDoNotHook) == 0;
  const bool chain = hook && chain_rate != 0;
  if (chain && !sos_timer_rate_is_valid(chain_rate)) return kSosTimerRefused;

  // Both flags must be stored before the calls below: the handler's routines read them to decide
  // whether to touch the hardware and whether to change the vector through DPMI or DOS.
  kSosTimerUsesDpmiByte.set((flags & kSosTimerUseDpmi) != 0 ? 1 : 0);
  kSosTimerHookedByte.set(hook ? 1 : 0);
  if (hook) {
    game_call<GameFn::sos_timer_mask_irq>();
    game_call<GameFn::sos_timer_install_handler>(kSosBiosDivisor, dispatcher_address(),
                                                 std::uint32_t{kSosCodeSelector});
    game_call<GameFn::sos_timer_unmask_irq>();
  }
  if (!chain) {
    // Recording is enough: when hooked, sos_timer_install_handler has already programmed this
    // divisor.
    kSosTimerDivisor.set(kSosBiosDivisor);
    return 0;
  }
  game_call<GameFn::sos_timer_set_divisor>(sos_timer_divisor_of(chain_rate));
  const SosTimerSlot slot(kSosTimerChainSlot);
  slot.rate().set(chain_rate);
  slot.set_callback(kSosCodeSelector, chain_event_address());
  // The divisor was just derived from this slot's own rate, so it is due on every interrupt.
  slot.increment().set(kSosOneCallPerInterrupt);
  return 0;
}

std::uint32_t sos_timer_uninit() {
  if (kSosTimerHooked.get() != 0) {
    game_call<GameFn::sos_timer_mask_irq>();
    game_call<GameFn::sos_timer_remove_handler>();
    game_call<GameFn::sos_timer_unmask_irq>();
  }
  return 0;
}

std::uint32_t sos_timer_register_event(std::uint32_t rate, std::uint32_t callback_offset,
                                       std::uint32_t callback_selector,
                                       std::uint32_t handle_offset,
                                       std::uint32_t handle_selector) {
  if (!sos_timer_rate_is_valid(rate)) return kSosTimerRefused;
  std::uint32_t index = 0;
  while (index < kSosTimerSlotCount && SosTimerSlot(index).used()) ++index;
  if (index == kSosTimerSlotCount) return kSosTimerNoFreeSlot;

  game_call<GameFn::sos_timer_mask_irq>();
  const SosTimerSlot slot(index);
  // Setting the callback marks the slot as used, so the loop below gives the new event its
  // increment too.
  slot.set_callback(static_cast<std::uint16_t>(callback_selector), callback_offset);
  slot.rate().set(rate);
  const std::uint32_t divisor = sos_timer_divisor_of(rate);
  // 0 means that the timer did not speed up and the accumulators stay. At divisor 11931 the factor
  // is 65536, which turns a stored fraction such as 32768 into 32768 / 65536 = 0.
  const std::uint32_t rescale = speed_up_to(divisor) ? sos_timer_rescale_factor(divisor) : 0;
  for_each_used_slot([rescale](const SosTimerSlot& used) {
    set_increment_for_current_divisor(used);
    if (rescale != 0)
      used.accumulator().set(sos_timer_rescaled(used.accumulator().get(), rescale));
  });
  game_call<GameFn::sos_timer_unmask_irq>();
  // Written only on success; a refused call leaves the caller's handle as it was.
  wr32(rt_selector_base(static_cast<std::uint16_t>(handle_selector)) + handle_offset, index);
  return 0;
}

std::uint32_t sos_timer_set_event_rate(std::uint32_t handle, std::uint32_t rate) {
  if (handle >= kSosTimerSlotCount || !SosTimerSlot(handle).used()) return kSosTimerRefused;
  if (!sos_timer_rate_is_valid(rate)) return kSosTimerRefused;
  game_call<GameFn::sos_timer_mask_irq>();
  SosTimerSlot(handle).rate().set(rate);
  // The result is not needed, since every used slot is restarted either way.
  speed_up_to(sos_timer_divisor_of(rate));
  restart_used_slots();
  game_call<GameFn::sos_timer_unmask_irq>();
  return 0;
}

std::uint32_t sos_timer_remove_event(std::uint32_t handle) {
  if (handle >= kSosTimerSlotCount) return kSosTimerRefused;
  SosTimerSlot(handle).set_callback(0, 0);
  std::uint32_t fastest = 0;
  for_each_used_slot([&fastest](const SosTimerSlot& slot) {
    const std::uint32_t rate = slot.rate().get();
    // 0xFF00 stands for 18.2 calls a second and must not win as 65280. With 0xFF00 and 50 left,
    // the fastest is 50 and the divisor 23863.
    if (rate != kSosBiosRate && rate > fastest) fastest = rate;
  });
  game_call<GameFn::sos_timer_set_divisor>(fastest == 0 ? kSosBiosDivisor : kSosPitClock / fastest);
  // sos_timer_program_pit ends by unmasking the interrupt, so the mask has to follow the divisor
  // change to cover the restart.
  game_call<GameFn::sos_timer_mask_irq>();
  restart_used_slots();
  game_call<GameFn::sos_timer_unmask_irq>();
  return 0;
}

std::uint32_t sos_timer_get_event_rate(std::uint32_t handle) {
  // A removed slot still gives its last rate, because removal clears only the callback.
  return handle < kSosTimerSlotCount ? SosTimerSlot(handle).rate().get() : 0;
}

void sos_timer_dispatch() {
  kSosTimerDispatchDepth.set(kSosTimerDispatchDepth.get() + 1);
  // A callback may change the index: it is read again after every call.
  for (kSosTimerDispatchIndex.set(0); kSosTimerDispatchIndex.get() < kSosTimerSlotCount;
       kSosTimerDispatchIndex.set(kSosTimerDispatchIndex.get() + 1)) {
    const SosTimerSlot slot(kSosTimerDispatchIndex.get());
    if (!slot.used()) continue;
    const std::uint32_t accumulator = slot.accumulator().get() + slot.increment().get();
    slot.accumulator().set(accumulator);
    if ((accumulator & kSosWholeCallBit) == 0) continue;
    // The fraction is stored before the call because the chain event may never return here. Its
    // slot is the last one, so the other due events have already been called by then.
    slot.accumulator().set(accumulator & kSosFractionMask);
    if (slot.tag().get() != 0xFF) kSosTimerLastTag.set(slot.tag().get());
    far_call_sos_routine(slot.callback_selector().get(), slot.callback_offset().get());
  }
  // Skipped when the chain event leaves through the previous handler, since its exception unwinds
  // past this function.
  kSosTimerDispatchDepth.set(kSosTimerDispatchDepth.get() - 1);
}

void sos_timer_chain_event() {
  const std::uint32_t kept[] = {g_cpu.ebx, g_cpu.esi, g_cpu.edi, g_cpu.ebp};
  game_call<GameFn::sos_timer_chain_previous>();
  // Reached only while not hooked; otherwise sos_timer_chain_previous does not return.
  g_cpu.ebx = kept[0];
  g_cpu.esi = kept[1];
  g_cpu.edi = kept[2];
  g_cpu.ebp = kept[3];
}
