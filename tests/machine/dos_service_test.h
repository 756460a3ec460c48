// The DOS machine of the path tests, with the handle functions' arguments
// set as game code sets them.
#pragma once

#include <cstdint>

#include "runtime/machine/cpu_state.h"
#include "tests/machine/dos_path_test.h"

class DosServiceTest : public DosPathTest {
 protected:
  // A handle function with BX, ECX and DS:EDX.
  static void int21_with_buffer(std::uint16_t ax, std::uint16_t handle, std::uint32_t count,
                                std::uint32_t buffer) {
    g_cpu.ebx = handle;
    g_cpu.ecx = count;
    g_cpu.edx = buffer;
    int21(ax);
  }
};
