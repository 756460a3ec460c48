// DPMI function 0300h: a real-mode interrupt run on the registers of a call
// structure in guest memory. The built-in services answer it directly; the
// real-mode vectors are not consulted and no program code runs.
#include <array>

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/dos_services.h"
#include "runtime/machine/dpmi.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/guest_pointers.h"
#include "runtime/machine/keyboard_bios.h"
#include "runtime/machine/log.h"
#include "runtime/machine/mouse_driver.h"
#include "runtime/machine/multiplex.h"
#include "runtime/machine/video_bios.h"

namespace {

// Fields of the real-mode call structure.
struct RegisterField {
  std::uint32_t offset;
  std::uint32_t GuestCpuState::*reg;
};
constexpr std::array<RegisterField, 7> kRegisterFields = {{
    {0x00, &GuestCpuState::edi},
    {0x04, &GuestCpuState::esi},
    {0x08, &GuestCpuState::ebp},
    {0x10, &GuestCpuState::ebx},
    {0x14, &GuestCpuState::edx},
    {0x18, &GuestCpuState::ecx},
    {0x1C, &GuestCpuState::eax},
}};
constexpr std::uint32_t kFlagsField = 0x20;
constexpr std::uint32_t kEsField = 0x22;
constexpr std::uint32_t kDsField = 0x24;

constexpr std::uint16_t kCarryFlag = 1u << 0;
constexpr std::uint16_t kZeroFlag = 1u << 6;

// The caller's registers, carry and zero flags and real-mode context, put
// back when the simulation ends, also when the service ends the program.
class CallerState {
 public:
  CallerState() : cf_(g_cpu.CF), zf_(g_cpu.ZF), real_mode_(g_real_mode) {
    for (std::size_t i = 0; i < kRegisterFields.size(); ++i)
      registers_[i] = g_cpu.*kRegisterFields[i].reg;
  }
  ~CallerState() {
    for (std::size_t i = 0; i < kRegisterFields.size(); ++i)
      g_cpu.*kRegisterFields[i].reg = registers_[i];
    g_cpu.CF = cf_;
    g_cpu.ZF = zf_;
    g_real_mode = real_mode_;
  }
  CallerState(const CallerState&) = delete;
  CallerState& operator=(const CallerState&) = delete;

 private:
  std::array<std::uint32_t, kRegisterFields.size()> registers_{};
  std::uint32_t cf_;
  std::uint32_t zf_;
  RealModeContext real_mode_;
};

void run_real_mode_service(unsigned number) {
  switch (number) {
    case 0x10: return rt_int10_video_bios();
    case 0x16: return rt_int16_keyboard();
    case 0x21: return rt_int21_dos();
    case 0x2F: return rt_int2f_multiplex();
    case 0x33: return rt_int33_mouse();
    default:
      rt_log_printf("real-mode int %02x ax=%04x not provided\n", number,
                    static_cast<unsigned>(g_cpu.eax & 0xFFFF));
  }
}

}  // namespace

void rt_simulate_real_mode_int(unsigned number, std::uint32_t structure) {
  const CallerState caller;

  for (const RegisterField& field : kRegisterFields)
    g_cpu.*field.reg = rd32(structure + field.offset);
  const std::uint16_t flags_in = rd16(structure + kFlagsField);
  g_cpu.CF = (flags_in & kCarryFlag) != 0 ? 1 : 0;
  g_cpu.ZF = (flags_in & kZeroFlag) != 0 ? 1 : 0;
  g_real_mode = {true, rd16(structure + kDsField), rd16(structure + kEsField)};

  run_real_mode_service(number);

  for (const RegisterField& field : kRegisterFields)
    wr32(structure + field.offset, g_cpu.*field.reg);
  const std::uint16_t kept_flags = rd16(structure + kFlagsField) & ~(kCarryFlag | kZeroFlag);
  wr16(structure + kFlagsField,
       static_cast<std::uint16_t>(kept_flags | (g_cpu.CF != 0 ? kCarryFlag : 0) |
                                  (g_cpu.ZF != 0 ? kZeroFlag : 0)));
  wr16(structure + kEsField, g_real_mode.es);
  wr16(structure + kDsField, g_real_mode.ds);
}
