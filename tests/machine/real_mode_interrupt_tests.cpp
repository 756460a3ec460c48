/*
 * Checks how DPMI function 0300h carries registers between its caller, a call structure in guest
 * memory and the simulated service. A test fills the structure, makes the call through the fixture
 * and compares memory, registers and vectors afterwards. The service's answers belong in the
 * structure alone; the caller's registers come back as they were. While a simulation runs,
 * g_real_mode supplies the segments, and it must be inactive again afterwards, even when the
 * service ends the program.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runtime/machine/descriptors.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/guest_pointers.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/program.h"
#include "tests/machine/dpmi_test_support.h"
#include "tests/support/guest_machine_test.h"

namespace {

constexpr std::uint32_t kStructure = 0x1300;  // es base 0x1000 + edi 0x300
// Eight dwords and nine words: 32 + 18 bytes.
constexpr std::size_t kStructureSize = 50;

// A call structure with a distinct value in every field.
void poke_call_structure(std::uint32_t eax, std::uint16_t flags) {
  // In DPMI order: EDI, ESI, EBP, a reserved dword, EBX, EDX, ECX and EAX, which lands at 0x1C.
  poke_words(kStructure, {0x11111111, 0x22222222, 0x33333333, 0x44444444, 0x55555555,
                          0x66666666, 0x77777777, eax});
  const std::uint16_t words[] = {flags, 0x1000, 0x2000, 0x3000, 0x4000,
                                 0x5000, 0x6000, 0x7000, 0x8000};
  for (std::uint32_t i = 0; i < 9; ++i) wr16(kStructure + 0x20 + 2 * i, words[i]);
}

std::vector<std::uint8_t> structure_bytes() {
  return {guest_ptr(kStructure), guest_ptr(kStructure) + kStructureSize};
}

class RealModeInterrupt : public GuestMachineTest {
 protected:
  // 0300h with BL = `number` and the structure at ES:EDI.
  void simulate(std::uint8_t number) {
    rt_load_segment(SegmentRegister::es, 0x24);
    g_cpu.edi = 0x300;
    g_cpu.ebx = 0xB0B0B000 | number;
    g_cpu.eax = 0xA0A00000;
    g_cpu.ecx = 0xC0C0C0C0;
    g_cpu.edx = 0xD0D0D0D0;
    g_cpu.esi = 0x5E5E5E5E;
    g_cpu.ebp = 0xBEBEBEBE;
    // Both flags start set: the call must clear CF to report success and leave ZF alone.
    g_cpu.CF = 1;
    g_cpu.ZF = 1;
    // Taken before the function number goes into AX, so the check of eax adds 0x0300 to it.
    caller_ = g_cpu;
    call_dpmi(0x0300);
  }
  void expect_caller_registers_unchanged() const {
    EXPECT_EQ(g_cpu.eax, caller_.eax | 0x0300);
    EXPECT_EQ(g_cpu.ebx, caller_.ebx);
    EXPECT_EQ(g_cpu.ecx, caller_.ecx);
    EXPECT_EQ(g_cpu.edx, caller_.edx);
    EXPECT_EQ(g_cpu.esi, caller_.esi);
    EXPECT_EQ(g_cpu.edi, caller_.edi);
    EXPECT_EQ(g_cpu.ebp, caller_.ebp);
    EXPECT_EQ(g_cpu.esp, caller_.esp);
    EXPECT_EQ(g_cpu.CF, 0u);
    EXPECT_EQ(g_cpu.ZF, 1u);
    EXPECT_FALSE(g_real_mode.active);
  }

 private:
  GuestCpuState caller_{};
};

using GuestPointers = GuestMachineTest;

}  // namespace

TEST_F(RealModeInterrupt, AnUnprovidedNumberIsLoggedWithTheStructuresAxAndChangesNothing) {
  poke_call_structure(0x1234BEEF, 0x0241);
  const std::vector<std::uint8_t> before = structure_bytes();
  simulate(0x15);
  EXPECT_NE(log_text().find("real-mode int 15 ax=beef not provided\n"), std::string::npos);
  EXPECT_EQ(structure_bytes(), before);
  expect_caller_registers_unchanged();
}

TEST_F(RealModeInterrupt, ADosCallReturnsItsAnswerInTheStructure) {
  poke_call_structure(0xFFFF3000, 0x0241);  // AH = 30h, CF and ZF set
  // The high words are marked to show that only BX and CX are replaced.
  wr32(kStructure + 0x10, 0x1234FFFF);
  wr32(kStructure + 0x18, 0x5678FFFF);
  // Starting from the current bytes, a write to any field not changed below fails the comparison.
  std::vector<std::uint8_t> expected = structure_bytes();
  const auto put32 = [&expected](std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i)
      expected[offset + i] = static_cast<std::uint8_t>(value >> 8 * i);
  };
  put32(0x1C, 7);           // EAX: DOS 7.0
  put32(0x10, 0x12340000);  // BX = 0
  put32(0x18, 0x56780000);  // CX = 0
  expected[0x20] = 0x40;    // CF cleared by the service, ZF as it was
  simulate(0x21);
  EXPECT_EQ(structure_bytes(), expected);
  expect_caller_registers_unchanged();
}

TEST_F(RealModeInterrupt, AProgramEndingInsideTheSimulationStillGetsTheCallersStateBack) {
  // AH 4Ch ends the program with code 3, and the exception leaves through the simulation.
  poke_call_structure(0x00004C03, 0);
  EXPECT_THROW(simulate(0x21), GuestProgramExit);
  expect_caller_registers_unchanged();
}

TEST_F(GuestPointers, RealModeSegmentsAddressServiceArgumentsWhileASimulationRuns) {
  rt_load_segment(SegmentRegister::es, 0x24);
  EXPECT_EQ(rt_es_linear(0x10), 0x1010u);
  EXPECT_EQ(rt_ds_linear(0x123456), 0x123456u);

  // Here ds is 0x1234 and es 0x2000. Segments count 16 bytes: 0x20000 + 0x2345 = 0x22345.
  g_real_mode = {true, 0x1234, 0x2000};
  EXPECT_EQ(rt_es_linear(0x12345), 0x22345u) << "offsets are 16 bits wide";
  EXPECT_EQ(rt_ds_linear(0x10010), 0x12350u);
  rt_set_es(0x3000);
  EXPECT_EQ(g_real_mode.es, 0x3000u);
  EXPECT_EQ(g_cpu.es, 0x24u);
  // Inactive again, so the next rt_set_es takes a selector and loads its base.
  g_real_mode = {};

  rt_set_es(0x2C);
  EXPECT_EQ(g_cpu.es_base, 0x1200u);
}

TEST_F(RealModeInterrupt, DosVectorCallsUseTheRealModeTableAsSegmentAndOffset) {
  const std::uint32_t pm_vector = rt_get_pm_vector(0x10);
  poke_call_structure(0x00002510, 0);  // AH 25h, AL 10h
  wr32(kStructure + 0x14, 0x00000040);  // DX
  wr16(kStructure + 0x24, 0x1234);      // DS
  simulate(0x21);
  EXPECT_EQ(g_real_mode_vectors[0x10], 0x12340040u);
  EXPECT_EQ(rt_get_pm_vector(0x10), pm_vector);

  // Refills BX and ES with other values, so the vector read back cannot be left over.
  poke_call_structure(0x00003510, 0);
  simulate(0x21);
  EXPECT_EQ(rd16(kStructure + 0x10), 0x0040u);  // BX
  EXPECT_EQ(rd16(kStructure + 0x22), 0x1234u);  // ES
  expect_caller_registers_unchanged();
}
