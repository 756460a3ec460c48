#include "tests/host/spinning_code.h"

// The linker marks where a section with a name like this begins and ends.
extern "C" const char __start_merix_spinning_code[];
extern "C" const char __stop_merix_spinning_code[];

__attribute__((noinline, section("merix_spinning_code"))) void spin_until(
    const std::atomic<bool>& stop) {
  std::uint64_t value = 1;
  while (!stop.load(std::memory_order_relaxed)) {
    value = value * 6364136223846793005u + 1442695040888963407u;
    asm volatile("" : "+r"(value));
  }
}

bool in_spinning_code(std::uintptr_t address) {
  return address >= reinterpret_cast<std::uintptr_t>(__start_merix_spinning_code) &&
         address < reinterpret_cast<std::uintptr_t>(__stop_merix_spinning_code);
}
