// How a DOS service reports failure: CF set and the DOS error code in AX,
// the upper half of EAX kept.
#pragma once

#include <cstdint>

#include "runtime/machine/cpu_state.h"

enum class DosError : std::uint16_t {
  invalid_function = 1,
  file_not_found = 2,
  path_not_found = 3,
  too_many_open_files = 4,
  access_denied = 5,
  invalid_handle = 6,
  insufficient_memory = 8,
  invalid_drive = 15,
  no_more_files = 18,
  seek_error = 25,
};

inline void dos_fail(DosError error) {
  g_cpu.CF = 1;
  set_low_word(g_cpu.eax, static_cast<std::uint16_t>(error));
}
