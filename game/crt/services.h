// The library's way into the DOS, DPMI and keyboard BIOS services: it loads
// the registers as its own code does and raises the software interrupt.
#pragma once

#include <cstdint>

struct ServiceRegisters {
  std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0;
};

// int 21h, int 31h and int 16h with `registers`; the answer comes back in them. True
// when the service succeeded (CF clear). The caller's ebx, esi and edi are
// kept, as a library routine keeps them.
bool crt_dos_service(ServiceRegisters& registers);
bool crt_dpmi_service(ServiceRegisters& registers);
bool crt_keyboard_service(ServiceRegisters& registers);
