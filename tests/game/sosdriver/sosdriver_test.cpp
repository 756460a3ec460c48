/*
 * Loads the flat selectors into the segment registers and marks the out variables before each
 * test, then reads and writes far pointers for the tests.
 */
#include "tests/game/sosdriver/sosdriver_test.h"

#include "runtime/machine/descriptors.h"
#include "runtime/machine/guest_memory.h"

void SosDriverTest::SetUp() {
  GuestMachineTest::SetUp();
  rt_load_segment(SegmentRegister::cs, kSosTestCodeSelector);
  for (SegmentRegister reg : {SegmentRegister::ds, SegmentRegister::es, SegmentRegister::fs,
                              SegmentRegister::gs, SegmentRegister::ss})
    rt_load_segment(reg, kSosTestDataSelector);
  // Four dwords fill each 16-byte variable, so stores beyond the first dword show too.
  for (std::uint32_t out : {kSosOutFirst, kSosOutSecond, kSosOutThird})
    for (std::uint32_t at = out; at < out + 16; at += 4) wr32(at, kSosUnwritten);
}

AnsweredFarPointer SosDriverTest::answered_far_pointer() { return {g_cpu.eax, g_cpu.edx}; }

void poke_far_pointer(std::uint32_t address, std::uint32_t offset, std::uint16_t selector) {
  wr32(address, offset);
  wr16(address + 4, selector);
}
