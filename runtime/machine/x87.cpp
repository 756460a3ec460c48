/*
 * Does the x87 work that depends on the guest's rounding mode or on the whole register stack. The
 * registers are eight fixed slots in g_cpu.st, and `top` names the slot of ST(0). Save and restore
 * move them in stack order between those slots and a guest memory image, where `top` travels
 * inside the status word.
 */
#include "runtime/machine/x87.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/x87_convert.h"

namespace {

// The 108-byte image of FSAVE and FRSTOR in 32-bit protected mode.
constexpr std::size_t kImageSize = 108;
constexpr std::size_t kControlWordOffset = 0;
constexpr std::size_t kStatusWordOffset = 4;
// Seven 4-byte environment fields come first; 28 + 8 * 10 register bytes make up the 108.
constexpr std::size_t kRegistersOffset = 28;
constexpr std::size_t kRegisterSize = 10;  // an 80-bit extended value
constexpr std::uint16_t kStatusTopBits = 0x3800;
constexpr unsigned kStatusTopShift = 11;

using FsaveImage = std::array<std::uint8_t, kImageSize>;

// The physical slot of stack register i.
long double& stack_register(unsigned i) { return g_cpu.st[(g_cpu.top + i) & 7]; }

// Register i counts from the top of the stack: ST(0) stands at byte 28, ST(1) at byte 38.
std::uint8_t* register_bytes(FsaveImage& image, unsigned i) {
  return image.data() + kRegistersOffset + kRegisterSize * i;
}

}  // namespace

// The width picks the target type before the conversion, so the 16-, 32- or 64-bit range applies;
// the result is then widened with its sign. Any width but 16 and 32 counts as 64.
std::int64_t rt_x87_store_integer(const long double* value, unsigned width) {
  switch (width) {
    case 16: return x87_to_integer_in_guest_mode<std::int16_t>(*value);
    case 32: return x87_to_integer_in_guest_mode<std::int32_t>(*value);
    default: return x87_to_integer_in_guest_mode<std::int64_t>(*value);
  }
}

void rt_x87_round_to_integral(long double* result, const long double* value) {
  *result = x87_round(*value, x87_guest_rounding());
}

void rt_x87_save_state(std::uint32_t address) {
  FsaveImage image{};  // tag word and instruction and operand pointers stay 0
  // `top` is kept apart from status_word, so its three bits are replaced here: a top of 5 gives
  // 2800h.
  const std::uint16_t status = static_cast<std::uint16_t>(
      (g_cpu.status_word & ~kStatusTopBits) | (g_cpu.top & 7) << kStatusTopShift);
  std::memcpy(image.data() + kControlWordOffset, &g_cpu.control_word, sizeof(std::uint16_t));
  std::memcpy(image.data() + kStatusWordOffset, &status, sizeof status);
  for (unsigned i = 0; i < 8; ++i) {
    // Takes ten bytes of the host's long double as they are, which needs a host whose long double
    // is the x87 extended format.
    std::memcpy(register_bytes(image, i), &stack_register(i), kRegisterSize);
  }
  guest_copy_in(address, image.data(), image.size());

  // FNINIT: the register contents stay.
  g_cpu.top = 0;
  // The reset has to follow the copies above, which find the registers through the old `top`.
  g_cpu.status_word = 0;
  g_cpu.control_word = kX87ControlWordAtReset;
}

void rt_x87_restore_state(std::uint32_t address) {
  FsaveImage image{};
  guest_copy_out(image.data(), address, image.size());
  std::uint16_t status = 0;
  std::memcpy(&g_cpu.control_word, image.data() + kControlWordOffset, sizeof(std::uint16_t));
  std::memcpy(&status, image.data() + kStatusWordOffset, sizeof status);
  g_cpu.status_word = static_cast<std::uint16_t>(status & ~kStatusTopBits);
  // Has to be set before the loop, because stack_register maps through it: with top 3, ST(0) goes
  // to slot 3 and ST(5) to slot 0.
  g_cpu.top = (status & kStatusTopBits) >> kStatusTopShift;
  for (unsigned i = 0; i < 8; ++i) {
    long double& slot = stack_register(i);
    slot = 0.0L;  // clears the slot's six bytes beyond the 80-bit value
    std::memcpy(&slot, register_bytes(image, i), kRegisterSize);
  }
}
