/*
 * Walks a fixed list of code and data ranges and has the DPMI host lock or unlock each one. The
 * walk calls the linear routines through their game entries; these and the far variants end in the
 * same helper, which expects the linear address already in BX:CX. The far variants first ask the
 * host for the segment base and add the offset to it. Each routine puts the caller's registers
 * back through a scoped guard.
 */
#include "game/sound/driver_library_locks.h"

#include <array>

#include "game/binding/game_function.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/software_interrupt.h"

namespace {

constexpr unsigned kDpmiInterruptNumber = 0x31;
constexpr std::uint16_t kDpmiSegmentBase = 0x0006;
constexpr std::uint16_t kDpmiLockLinear = 0x0600;
constexpr std::uint16_t kDpmiUnlockLinear = 0x0601;

struct LockedRange {
  std::uint32_t start;
  std::uint32_t length;
};

// A code range from its start marker up to, not including, its end marker.
LockedRange code_between(GameFn begin, GameFn end) {
  // The end marker must lie above the start marker, because the unsigned difference would
  // otherwise wrap to a huge length.
  return {guest_address_of(begin), guest_address_of(end) - guest_address_of(begin)};
}

// The library's lock list, in the order it is locked and unlocked: its code
// ranges, then its two data areas (driver slots, sample table and timer
// events; the timer interrupt handler's state and stack).
const std::array<LockedRange, 15>& library_ranges() {
  // Built once, on the first call, and then shared by locking and unlocking, so both cover
  // identical ranges. The last two entries are a start address and a byte count: 0x587814 with
  // 4148 bytes ends just before 0x588848.
  static const std::array<LockedRange, 15> ranges = {
      code_between(GameFn::sos_lookup_code_begin, GameFn::sos_lookup_code_end),
      code_between(GameFn::sos_caps_code_begin, GameFn::sos_caps_code_end),
      code_between(GameFn::sos_done_code_begin, GameFn::sos_done_code_end),
      code_between(GameFn::sos_driver_code_begin, GameFn::sos_driver_code_end),
      code_between(GameFn::sos_loader_code_begin, GameFn::sos_loader_code_end),
      code_between(GameFn::sos_count_code_begin, GameFn::sos_count_code_end),
      code_between(GameFn::sos_slot_value_code_begin, GameFn::sos_slot_value_code_end),
      code_between(GameFn::sos_play_code_begin, GameFn::sos_play_code_end),
      code_between(GameFn::sos_timer_event_code_begin, GameFn::sos_timer_event_code_end),
      code_between(GameFn::sos_sample_api_begin, GameFn::sos_sample_api_end),
      code_between(GameFn::sos_detect_code_begin, GameFn::sos_detect_code_end),
      code_between(GameFn::sos_timer_irq_code_begin, GameFn::sos_timer_irq_code_end),
      code_between(GameFn::dpmi_code_begin, GameFn::dpmi_code_end),
      LockedRange{0x586978, 3356},
      LockedRange{0x587814, 4148},
  };
  return ranges;
}

// What a DPMI routine of the library saves on entry and restores before it
// returns; eax, edx and the flags stay as the service left them.
class SavedDpmiRegisters {
 public:
  // Must be constructed before the routine writes its first register, or the argument values would
  // be saved in place of the caller's.
  SavedDpmiRegisters()
      : ebx_(g_cpu.ebx), ecx_(g_cpu.ecx), esi_(g_cpu.esi), edi_(g_cpu.edi), ebp_(g_cpu.ebp),
        es_(g_cpu.es), fs_(g_cpu.fs), gs_(g_cpu.gs) {}
  // Runs after the return value has been taken from eax, so restoring cannot disturb the result.
  ~SavedDpmiRegisters() {
    g_cpu.ebx = ebx_;
    g_cpu.ecx = ecx_;
    g_cpu.esi = esi_;
    g_cpu.edi = edi_;
    g_cpu.ebp = ebp_;
    reload(SegmentRegister::es, es_);
    reload(SegmentRegister::fs, fs_);
    reload(SegmentRegister::gs, gs_);
  }
  SavedDpmiRegisters(const SavedDpmiRegisters&) = delete;
  SavedDpmiRegisters& operator=(const SavedDpmiRegisters&) = delete;

 private:
  static void reload(SegmentRegister reg, std::uint16_t selector) {
    // A segment register is loaded again only if its selector changed during the call.
    if (segment_selector(g_cpu, reg) != selector) rt_load_segment(reg, selector);
  }

  std::uint32_t ebx_, ecx_, esi_, edi_, ebp_;
  std::uint16_t es_, fs_, gs_;
};

void raise_dpmi() { rt_software_interrupt(kDpmiInterruptNumber, current_caller_address()); }

std::uint16_t high_half(std::uint32_t value) { return static_cast<std::uint16_t>(value >> 16); }
std::uint16_t low_half(std::uint32_t value) { return static_cast<std::uint16_t>(value); }

// `function` (0600h or 0601h) for the linear range that BX:CX holds.
std::uint32_t change_linear_range(std::uint16_t function, std::uint32_t size) {
  // Only low words are written, the upper halves of the registers stay. A size of 0x00012345 gives
  // SI = 0x0001 and DI = 0x2345.
  set_low_word(g_cpu.esi, high_half(size));
  set_low_word(g_cpu.edi, low_half(size));
  // AX is set here for both routes, because in the far one it still holds what the base query
  // left.
  set_low_word(g_cpu.eax, function);
  raise_dpmi();
  return g_cpu.eax;
}

std::uint32_t change_linear(std::uint16_t function, std::uint32_t address, std::uint32_t size) {
  const SavedDpmiRegisters saved;
  set_low_word(g_cpu.ebx, high_half(address));
  set_low_word(g_cpu.ecx, low_half(address));
  return change_linear_range(function, size);
}

std::uint32_t change_far(std::uint16_t function, std::uint32_t offset, std::uint32_t selector,
                         std::uint32_t size) {
  // One guard spans both interrupts, so the registers changed by the base query are restored too.
  const SavedDpmiRegisters saved;
  set_low_word(g_cpu.eax, kDpmiSegmentBase);
  set_low_word(g_cpu.ebx, low_half(selector));
  raise_dpmi();
  // The base comes back in CX:DX and has to be combined before CX is overwritten with half of the
  // linear address.
  const std::uint32_t linear =
      far_linear_address(low_word(g_cpu.ecx), low_word(g_cpu.edx), offset);
  set_low_word(g_cpu.ebx, high_half(linear));
  set_low_word(g_cpu.ecx, low_half(linear));
  return change_linear_range(function, size);
}

// The library's own registers are kept by each DPMI routine it calls.
template <GameFn Change>
void change_library() {
  // Each range is a separate service call made through the routine's game entry, with the start as
  // a linear address.
  for (const LockedRange& range : library_ranges())
    game_call<Change>(range.start, range.length);
}

}  // namespace

std::uint32_t far_linear_address(std::uint16_t base_high, std::uint16_t base_low,
                                 std::uint32_t offset) {
  // Base 0x0012:0xF000 with offset 0x00012345: the low halves add to 0x11345, which carries 1, the
  // high halves and the carry give 0x0014, and the result is 0x00141345.
  const std::uint32_t low_sum = std::uint32_t{base_low} + low_half(offset);
  const std::uint32_t carry = low_sum >> 16;
  // The cast drops a carry out of the high half, so the sum wraps at 4 GB like a plain 32-bit
  // addition.
  const auto high = static_cast<std::uint16_t>(base_high + high_half(offset) + carry);
  return std::uint32_t{high} << 16 | (low_sum & 0xFFFF);
}

void sos_lock_library() {
  change_library<GameFn::dpmi_lock_linear>();
}

void sos_unlock_library() {
  change_library<GameFn::dpmi_unlock_linear>();
}

std::uint32_t dpmi_lock_linear(std::uint32_t address, std::uint32_t size) {
  return change_linear(kDpmiLockLinear, address, size);
}

std::uint32_t dpmi_unlock_linear(std::uint32_t address, std::uint32_t size) {
  return change_linear(kDpmiUnlockLinear, address, size);
}

// For a selector whose base is 0 this asks for the same range as `dpmi_lock_linear` with the
// offset as address.
std::uint32_t dpmi_lock_far(std::uint32_t offset, std::uint32_t selector, std::uint32_t size) {
  return change_far(kDpmiLockLinear, offset, selector, size);
}

std::uint32_t dpmi_unlock_far(std::uint32_t offset, std::uint32_t selector, std::uint32_t size) {
  return change_far(kDpmiUnlockLinear, offset, selector, size);
}

// The range list takes marker addresses from the `GameFn` entries, not from the address of this
// function.
void code_range_marker() {}
