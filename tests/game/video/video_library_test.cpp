/*
 * Prepares the segment registers for the video library tests and moves segment records between
 * guest memory and TestSegments. The fixture loads its selectors after the base set-up; the
 * helpers then let a test compare a record with the live registers.
 */
#include "tests/game/video/video_library_test.h"

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/guest_memory.h"

void VideoLibraryTest::SetUp() {
  GuestMachineTest::SetUp();
  rt_load_segment(SegmentRegister::cs, kVideoTestCodeSelector);
  for (SegmentRegister reg : {SegmentRegister::ds, SegmentRegister::es, SegmentRegister::fs,
                              SegmentRegister::gs, SegmentRegister::ss})
    rt_load_segment(reg, kVideoTestDataSelector);
}

// The words lie in the order ES, CS, SS, DS, FS, GS, which peek_segments must match.
void poke_segments(std::uint32_t at, const TestSegments& segments) {
  const std::uint16_t words[] = {segments.es, segments.cs, segments.ss,
                                 segments.ds, segments.fs, segments.gs};
  for (std::uint32_t i = 0; i < 6; ++i) wr16(at + 2 * i, words[i]);
}

TestSegments peek_segments(std::uint32_t at) {
  return {rd16(at), rd16(at + 2), rd16(at + 4), rd16(at + 6), rd16(at + 8), rd16(at + 10)};
}

TestSegments current_segments() {
  return {g_cpu.es, g_cpu.cs, g_cpu.ss, g_cpu.ds, g_cpu.fs, g_cpu.gs};
}
