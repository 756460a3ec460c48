/*
 * Chooses a bank-switch routine for a chipset and carries out the switch itself.
 * select_bank_routine looks up a case address by chipset number and runs the matching case body,
 * which leaves the routine and name addresses in two guest words and answers the routine. That
 * routine later takes the bank from al and passes it to the display hardware through ports or the
 * video BIOS. The bank routines share BankSwitch, which holds the entry registers and the address
 * that port accesses are reported from.
 */
#include "game/video/bank_switching.h"

#include "game/binding/game_function.h"
#include "game/binding/kept_registers.h"
#include "game/video/register_blocks.h"
#include "game/video/vesa_queries.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/io_ports.h"
#include "runtime/machine/software_interrupt.h"

namespace {

// Bank parameters that some chipsets set; nothing reads them by address.
constexpr std::uint32_t kBankParameters = 0x568A4C;
// This is the upper half of the 32-bit value at kBankParameters, two bytes further on.
constexpr std::uint32_t kBankParameterWord = 0x568A4E;

// The VESA window state of the chosen mode.
constexpr std::uint32_t kVesaTestMode = 0x101;
constexpr std::uint32_t kWindowFunction = 0x58692C;
constexpr std::uint32_t kNoWindowFunction = 0x586970;
constexpr std::uint16_t kWindowControl = 0x4F05;

std::uint32_t routine(GameFn bank_routine) { return guest_address_of(bank_routine); }

// The tail that every case body runs.
std::uint32_t choose_bank_routine(std::uint32_t bank_routine, std::uint32_t name) {
  wr32(kChosenBankRoutine, bank_routine);
  wr32(kChosenChipsetName, name);
  return bank_routine;
}

// A bank routine's run: bx, cx and dx kept (with the rest but eax), the bank
// in al, and the ports reached from the routine's own address.
class BankSwitch {
 public:
  explicit BankSwitch(GameFn self) : site_(guest_address_of(self)) {}

  // Taken from the registers as they stood at entry, so a routine may change eax and still ask for
  // the bank.
  std::uint8_t bank() const { return low_byte(kept_.entry().eax); }

  void out(std::uint16_t port, std::uint8_t value) const { rt_port_out_byte(port, value, site_); }
  void out_word(std::uint16_t port, std::uint16_t value) const {
    rt_port_out_word(port, value, site_);
  }
  std::uint8_t in(std::uint16_t port) const { return rt_port_in_byte(port, site_); }

  // Lets a result through in eax although the registers are kept; bank_set_vesa uses it for the
  // BIOS answer.
  void answer_eax(std::uint32_t value) { kept_.answer(&RoutineRegisters::eax, value); }
  std::uint32_t site() const { return site_; }

 private:
  KeptRegisters kept_;
  std::uint32_t site_;
};

// Builds the value for a 16-bit write to an index/data port pair: the low byte goes to the port as
// the index, the high byte to the next port as the data. word(0x05, 0x0E) gives 0x050E. Bits above
// the low byte of either argument are dropped.
std::uint16_t word(std::uint32_t high, std::uint32_t low) {
  return static_cast<std::uint16_t>(((high & 0xFF) << 8) | (low & 0xFF));
}

bool usable(std::uint32_t window) {
  const std::uint8_t value = rd8(window);
  return value == 1 || value == 3;
}

}  // namespace

std::uint32_t select_bank_routine(std::uint32_t number) {
  // Only the low 16 bits count, so 0x10002 means chipset 2. The range check has to precede the
  // table read below, where chipset 5 reads the entry at 0x4B3269 + 20.
  const std::uint16_t chipset = low_word(number);
  if (chipset == 0 || chipset > kLastChipset) return 0;
  std::uint32_t chosen = 0;
  // Ties the guest address of a case body to the function that stands for it and stores its answer
  // in `chosen`. The table has entries up to 19 for 17 bodies, so a chipset number need not equal
  // its case number.
  const auto chipset_case = [&chosen](GameFn body, std::uint32_t (*run)()) {
    return guest_case(guest_address_of(body), [&chosen, run] { chosen = run(); });
  };
  guest_switch(rd32(kChipsetCases + 4 * std::uint32_t{chipset}),
               chipset_case(GameFn::select_bank_case_1, &select_bank_case_1),
               chipset_case(GameFn::select_bank_case_2, &select_bank_case_2),
               chipset_case(GameFn::select_bank_case_3, &select_bank_case_3),
               chipset_case(GameFn::select_bank_case_4, &select_bank_case_4),
               chipset_case(GameFn::select_bank_case_5, &select_bank_case_5),
               chipset_case(GameFn::select_bank_case_6, &select_bank_case_6),
               chipset_case(GameFn::select_bank_case_7, &select_bank_case_7),
               chipset_case(GameFn::select_bank_case_8, &select_bank_case_8),
               chipset_case(GameFn::select_bank_case_9, &select_bank_case_9),
               chipset_case(GameFn::select_bank_case_10, &select_bank_case_10),
               chipset_case(GameFn::select_bank_case_11, &select_bank_case_11),
               chipset_case(GameFn::select_bank_case_12, &select_bank_case_12),
               chipset_case(GameFn::select_bank_case_13, &select_bank_case_13),
               chipset_case(GameFn::select_bank_case_14, &select_bank_case_14),
               chipset_case(GameFn::select_bank_case_15, &select_bank_case_15),
               chipset_case(GameFn::select_bank_case_16, &select_bank_case_16),
               chipset_case(GameFn::select_bank_case_17, &select_bank_case_17));
  return chosen;
}

// Cases 1 and 17 store a name together with routine 0. An answer of 0 can therefore come with a
// fresh name, whereas a number outside the table leaves both stored words untouched.
std::uint32_t select_bank_case_1() { return choose_bank_routine(0, 0x501BD4); }
std::uint32_t select_bank_case_2() { return choose_bank_routine(routine(GameFn::bank_set_3cd), 0x501BDC); }
std::uint32_t select_bank_case_3() { return choose_bank_routine(routine(GameFn::bank_set_gr09), 0x501BE3); }
std::uint32_t select_bank_case_4() { return choose_bank_routine(routine(GameFn::bank_set_srf9), 0x501BEC); }
std::uint32_t select_bank_case_5() { return choose_bank_routine(routine(GameFn::bank_set_ext_b2), 0x501BF4); }
std::uint32_t select_bank_case_6() { return choose_bank_routine(routine(GameFn::bank_set_3cd), 0x501BFF); }

std::uint32_t select_bank_case_7() {
  // One 32-bit write fills both 16-bit parameters: 8 and 8 here, 1 and 1 in case 9, and 0 then 1
  // in case 14, lower address first.
  wr32(kBankParameters, 0x00080008);
  return choose_bank_routine(routine(GameFn::bank_set_sr0e), 0x501C06);
}

// The VESA window of mode 101h: the routine is kept before the query, so a
// failed query leaves it chosen with the earlier name.
std::uint32_t select_bank_case_8() {
  const std::uint32_t vesa = routine(GameFn::bank_set_vesa);
  wr32(kChosenBankRoutine, vesa);
  if (low_word(game_call<GameFn::vesa_get_mode_info>(kVesaTestMode)) != kVesaFunctionDone) return 0;
  // The flag is cleared first and set to 1 only when the mode reports no window function.
  wr16(kNoWindowFunction, 0);
  const std::uint32_t window_function = rd32(kModeInfoWindowFunction);
  if (window_function != 0) {
    wr32(kWindowFunction, window_function);
  } else {
    wr16(kNoWindowFunction, 1);
  }
  const std::uint32_t ds = g_cpu.ds;
  // Runs on both paths. When the pointer is zero the direct write above is skipped, and this copy
  // is what brings the four bytes over.
  game_call<GameFn::far_copy>(kWindowFunction, ds, kModeInfoWindowFunction, ds, 4u);
  return choose_bank_routine(vesa, 0x501C0E);
}

std::uint32_t select_bank_case_9() {
  wr32(kBankParameters, 0x00010001);
  return choose_bank_routine(routine(GameFn::bank_set_gr09), 0x501C13);
}

std::uint32_t select_bank_case_10() {
  // Only the upper parameter is set; the lower one keeps its earlier value.
  wr16(kBankParameterWord, 8);
  return choose_bank_routine(routine(GameFn::bank_set_3de), 0x501C20);
}

std::uint32_t select_bank_case_11() { return choose_bank_routine(routine(GameFn::bank_set_cr35), 0x501C24); }
std::uint32_t select_bank_case_12() { return choose_bank_routine(routine(GameFn::bank_set_gr45), 0x501C2F); }
std::uint32_t select_bank_case_13() { return choose_bank_routine(routine(GameFn::bank_set_gr0d), 0x501C37); }

std::uint32_t select_bank_case_14() {
  wr32(kBankParameters, 0x00010000);
  return choose_bank_routine(routine(GameFn::bank_set_3cd_or20), 0x501C3D);
}

std::uint32_t select_bank_case_15() { return choose_bank_routine(routine(GameFn::bank_set_3d6), 0x501C44); }
std::uint32_t select_bank_case_16() { return choose_bank_routine(routine(GameFn::bank_set_sr18), 0x501C4C); }
std::uint32_t select_bank_case_17() { return choose_bank_routine(0, 0x501C50); }

std::uint32_t return_one() { return 1; }

void bank_set_3cd_or20() {
  const BankSwitch run(GameFn::bank_set_3cd_or20);
  // Bit 5 goes out set with every bank: bank 3 is sent as 0x23.
  run.out(0x3CD, run.bank() | 0x20);
}

void bank_set_gr09() {
  const BankSwitch run(GameFn::bank_set_gr09);
  // Index 9 takes the bank in the upper four bits of its data, so bank 3 is sent as 0x3009. The
  // cut to 16 bits drops bank bits above the fourth.
  run.out_word(0x3CE, static_cast<std::uint16_t>((run.bank() << 12) | 0x09));
}

void bank_set_ext_b2() {
  const BankSwitch run(GameFn::bank_set_ext_b2);
  run.out(0x1CE, 0xB2);
  const std::uint8_t value = run.in(0x1CF);
  // The bank goes into bits 1 to 4 and the other bits keep what was read: 0xFF with bank 5 becomes
  // 0xEB. The bank is not masked, so it has to be 0 to 15 to stay clear of the kept bits.
  run.out_word(0x1CE, word((value & 0xE1) | (run.bank() << 1), 0xB2));
}

void bank_set_sr0e() {
  const BankSwitch run(GameFn::bank_set_sr0e);
  run.out(0x3CE, 0x06);
  const std::uint8_t value = run.in(0x3CF);
  run.out_word(0x3CE, word(value | 0x04, 0x06));
  run.out(0x3C4, 0x0B);
  // The value is dropped; the read is made for its effect on the chipset and has to stay ahead of
  // the write to index 0x0E.
  run.in(0x3C5);
  // Bit 1 of the bank goes out inverted: bank 0 is sent as 2 and bank 3 as 1.
  run.out_word(0x3C4, word(run.bank() ^ 0x02, 0x0E));
}

void bank_set_sr18() {
  const BankSwitch run(GameFn::bank_set_sr18);
  run.out_word(0x3C4, word(run.bank(), 0x18));
  // Index 0x19 is set to 0 after the bank has gone to index 0x18.
  run.out_word(0x3C4, 0x0019);
}

void bank_set_srf9() {
  const BankSwitch run(GameFn::bank_set_srf9);
  run.out_word(0x3C4, 0xEA06);
  run.out_word(0x3C4, word(run.bank() & 1, 0xF9));
  run.out(0x3C4, 0xF9);
  const std::uint8_t value = run.in(0x3C5);
  run.out_word(0x3C4, word(value & 0xF0, 0xF6));
  // The VGA miscellaneous output register is read at 0x3CC but written at 0x3C2. Its bit 5
  // receives bit 1 of the bank, while bit 0 went to index 0xF9 above: bank 3 gives 1 there and
  // 0x20 here. The other bits of the register are written back as read.
  const std::uint8_t misc = run.in(0x3CC);
  run.out(0x3C2, static_cast<std::uint8_t>((misc & 0xDF) | ((run.bank() & 2) << 4)));
}

void bank_set_3cd() {
  const BankSwitch run(GameFn::bank_set_3cd);
  run.out(0x3CD, run.bank());
}

void bank_set_cr35() {
  const BankSwitch run(GameFn::bank_set_cr35);
  // Index 0x38 gets 0x48 before the bank register is touched and 0 afterwards. The first write
  // opens the extended registers and the last closes them, so the change to index 0x35 has to stay
  // between the two.
  run.out_word(0x3D4, 0x4838);
  run.out(0x3D4, 0x35);
  const std::uint8_t value = run.in(0x3D5);
  // The upper four bits are kept and the lower four take the bank, which must be below 16 because
  // it is not masked.
  run.out(0x3D5, static_cast<std::uint8_t>((value & 0xF0) | run.bank()));
  run.out_word(0x3D4, 0x0038);
}

void bank_set_gr0d() {
  const BankSwitch run(GameFn::bank_set_gr0d);
  // The bank is repeated in both halves of the data byte: bank 3 is sent as 0x330D.
  run.out_word(0x3CE, word(run.bank() | (run.bank() << 4), 0x0D));
}

void bank_set_3d6() {
  const BankSwitch run(GameFn::bank_set_3d6);
  // Five bits of bank go to both ports, each keeping its own top three bits: a port that reads
  // 0xA7 becomes 0xA4 for bank 4.
  const std::uint8_t bank = run.bank() & 0x1F;
  run.out(0x3D6, static_cast<std::uint8_t>((run.in(0x3D6) & 0xE0) | bank));
  run.out(0x3D7, static_cast<std::uint8_t>((run.in(0x3D7) & 0xE0) | bank));
}

void bank_set_3de() {
  const BankSwitch run(GameFn::bank_set_3de);
  run.out_word(0x3DE, word(run.bank() & 0x1F, 0x24));
}

void bank_set_gr45() {
  const BankSwitch run(GameFn::bank_set_gr45);
  run.out_word(0x3CE, static_cast<std::uint16_t>(((run.bank() << 12) & 0xF000) | 0x45));
}

void bank_set_vesa() {
  BankSwitch run(GameFn::bank_set_vesa);
  // Window A is preferred, B is taken only when A is not usable, and with neither usable the
  // choice falls back to A.
  const std::uint8_t window = usable(kWindowAUsable) ? 0 : usable(kWindowBUsable) ? 1 : 0;
  // Five bits are kept, as an x86 shift does, which also keeps the C++ shift below 32. With a
  // shift of 2, bank 3 becomes position 12 in dx.
  const std::uint32_t shift = rd8(kBankShift) & 0x1F;
  // bl holds the window number, and the zero in bh asks the BIOS to set the window position
  // instead of reporting it.
  set_low_word(g_cpu.ebx, window);
  set_low_word(g_cpu.edx, static_cast<std::uint16_t>(std::uint32_t{run.bank()} << shift));
  set_low_word(g_cpu.eax, kWindowControl);
  rt_software_interrupt(kVideoLibraryBios, run.site());
  run.answer_eax(g_cpu.eax);
}
