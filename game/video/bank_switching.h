// The SVGA chipset table and its bank-switch routines. select_bank_routine
// picks the routine of a chipset number through the case table in its own
// code; the movie output calls that routine through its guest address each
// time it crosses into another 64 KB bank.
#pragma once

#include <cstdint>

// The chipset case table: for each chipset number up to kLastChipset, the
// guest address of its case body (entry 0 unused).
inline constexpr std::uint32_t kChipsetCases = 0x4B3269;
inline constexpr std::uint32_t kLastChipset = 19;

// What select_bank_routine chose: the routine's guest address and the
// guest address of the chipset's name text.
inline constexpr std::uint32_t kChosenBankRoutine = 0x611708;
inline constexpr std::uint32_t kChosenChipsetName = 0x61170C;

// The routine of chipset `number` (its low 16 bits), or 0 for 0, for a
// number above the table, for a case without routine and when the VESA mode
// query fails.
std::uint32_t select_bank_routine(std::uint32_t number);

// The case bodies of the table, in address order: each stores its routine
// and name text (and the bank parameters of its chipset) and answers the
// routine.
std::uint32_t select_bank_case_1();
std::uint32_t select_bank_case_2();
std::uint32_t select_bank_case_3();
std::uint32_t select_bank_case_4();
std::uint32_t select_bank_case_5();
std::uint32_t select_bank_case_6();
std::uint32_t select_bank_case_7();
std::uint32_t select_bank_case_8();
std::uint32_t select_bank_case_9();
std::uint32_t select_bank_case_10();
std::uint32_t select_bank_case_11();
std::uint32_t select_bank_case_12();
std::uint32_t select_bank_case_13();
std::uint32_t select_bank_case_14();
std::uint32_t select_bank_case_15();
std::uint32_t select_bank_case_16();
std::uint32_t select_bank_case_17();

std::uint32_t return_one();

// The bank routines: a register call with the bank (in 64 KB units) in al;
// bx, cx and dx come back as they were. Each makes its port accesses, or
// the VESA window call, in the order of its chipset's registers.
void bank_set_3cd_or20();
void bank_set_gr09();
void bank_set_ext_b2();
void bank_set_sr0e();
void bank_set_sr18();
void bank_set_srf9();
void bank_set_3cd();
void bank_set_cr35();
void bank_set_gr0d();
void bank_set_3d6();
void bank_set_3de();
void bank_set_gr45();
void bank_set_vesa();
