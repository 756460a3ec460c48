/*
 * Dispatches int 2Fh on AX. The whole CD range goes to the CD-ROM extension, the probes for a host
 * environment get fixed answers, and any other function is logged with the registers left as they
 * were.
 */
#include "runtime/machine/multiplex.h"

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/log.h"
#include "runtime/machine/mscdex.h"

namespace {

constexpr std::uint16_t kFirstCdFunction = 0x1500;
constexpr std::uint16_t kLastCdFunction = 0x1510;
constexpr std::uint16_t kWindowsCheck = 0x1600;
constexpr std::uint16_t kProcessorMode = 0x1686;
constexpr std::uint16_t kXmsCheck = 0x4300;

}  // namespace

void rt_int2f_multiplex() {
  const std::uint16_t function = low_word(g_cpu.eax);
  if (function >= kFirstCdFunction && function <= kLastCdFunction) return rt_mscdex();
  switch (function) {
    case kWindowsCheck:
      // Only AL changes, so AX reads 1600h afterwards.
      set_low_byte(g_cpu.eax, 0);  // Windows is not running
      return;
    case kProcessorMode:
      set_low_word(g_cpu.eax, 0);  // protected mode
      return;
    case kXmsCheck:
      // An installed driver would answer 80h in AL.
      set_low_byte(g_cpu.eax, 0);  // no XMS driver
      return;
    default:
      rt_log_printf("int2f: ax=%04x not provided\n", function);
  }
}
