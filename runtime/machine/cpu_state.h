// The one guest CPU record and the program-wide values beside it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

struct GuestCpuState {
  // General registers, in the x86 encoding order.
  std::uint32_t eax, ecx, edx, ebx, esp, ebp, esi, edi;
  // Flags, each 0 or 1.
  std::uint32_t CF, ZF, SF, OF, PF, AF, DF;
  // Selectors and their linear bases, in the x86 segment-register order.
  std::uint16_t es, cs, ss, ds, fs, gs;
  std::uint32_t es_base, cs_base, ss_base, ds_base, fs_base, gs_base;
  // The x87 register stack: stack register i is slot (top + i) & 7. A host
  // long double has exactly the bytes of an x87 80-bit value in a 16-byte slot.
  std::array<long double, 8> st;
  std::uint32_t top;
  std::uint16_t status_word;   // without the TOP bits, which live in `top`
  std::uint16_t control_word;  // bits 10 and 11: rounding mode
};

inline constexpr std::uint16_t kX87ControlWordAtReset = 0x37F;

enum class SegmentRegister : unsigned { es = 0, cs = 1, ss = 2, ds = 3, fs = 4, gs = 5 };

extern GuestCpuState g_cpu;

// Expected return address handed on by a game function that leaves through a
// computed jump; 0 when none is pending.
extern std::uint32_t g_pending_return;

// Set every millisecond by the timer thread and when input arrives; cleared
// by the poll. Game loops test it at their back edges.
extern std::atomic<std::uint32_t> g_poll_flag;

// Entry i is 1 when i has an even number of set bits. Game functions set PF
// from the entry of a result's low byte.
extern const std::array<std::uint8_t, 256> kParityTable;

// The flags image that game code pushes (PUSHF, a frame it builds itself).
std::uint32_t guest_flags_image(const GuestCpuState& cpu);

// Zeroes the whole record and sets the x87 control word to its reset value.
void reset_cpu_state(GuestCpuState& cpu);

// Puts the general registers, flags and segments of `saved` back into `g_cpu`
// after the game ran a handler; the x87 state stays as the handler left it,
// as on the hardware.
void restore_cpu_state_keeping_x87(const GuestCpuState& saved);

// For a routine that keeps every register and flag of its caller: the
// general registers, flags and segments of `g_cpu` go back to what they were
// when the guard was made; the x87 state stays as the routine left it.
class KeptCpuState {
 public:
  KeptCpuState() : kept_(g_cpu) {}
  ~KeptCpuState() { restore_cpu_state_keeping_x87(kept_); }
  KeptCpuState(const KeptCpuState&) = delete;
  KeptCpuState& operator=(const KeptCpuState&) = delete;

 private:
  GuestCpuState kept_;
};

std::uint16_t& segment_selector(GuestCpuState& cpu, SegmentRegister reg);
std::uint32_t& segment_base(GuestCpuState& cpu, SegmentRegister reg);

// Services answer in parts of registers: a 16- or 8-bit answer leaves the
// rest of the register as it was.
inline void set_low_word(std::uint32_t& reg, std::uint16_t value) {
  reg = (reg & 0xFFFF0000u) | value;
}
inline void set_low_byte(std::uint32_t& reg, std::uint8_t value) {
  reg = (reg & 0xFFFFFF00u) | value;
}
inline void set_high_byte(std::uint32_t& reg, std::uint8_t value) {
  reg = (reg & 0xFFFF00FFu) | (std::uint32_t{value} << 8);
}
inline std::uint16_t low_word(std::uint32_t reg) { return static_cast<std::uint16_t>(reg); }
inline std::uint8_t low_byte(std::uint32_t reg) { return static_cast<std::uint8_t>(reg); }
inline std::uint8_t high_byte(std::uint32_t reg) { return static_cast<std::uint8_t>(reg >> 8); }
// A register read as a signed value, and a value as a register holds it:
// its low 32 bits.
inline std::int32_t signed_of(std::uint32_t reg) { return static_cast<std::int32_t>(reg); }
inline std::uint32_t register_of(std::int64_t value) { return static_cast<std::uint32_t>(value); }
