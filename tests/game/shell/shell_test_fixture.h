// A guest machine whose allocation, debug print and fatal error are fakes:
// `mem_alloc` hands out zeroed blocks from a bump heap (and can be made to
// fail), `mem_free` and `debug_printf` record their calls, and `fatal_error`
// records its call and then leaves the guest program the way the real one
// does, by throwing GuestProgramExit, unless told to return.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/binding/function_table.h"
#include "tests/support/guest_machine_test.h"

struct AllocCall {
  std::uint32_t size, kind, file, line;
  friend bool operator==(const AllocCall&, const AllocCall&) = default;
};

struct FreeCall {
  std::uint32_t block, file, line;
  friend bool operator==(const FreeCall&, const FreeCall&) = default;
};

struct FatalCall {
  std::uint32_t code, message, extra;
  friend bool operator==(const FatalCall&, const FatalCall&) = default;
};

// What the fakes saw and how they behave.
struct ShellFakes {
  std::uint32_t heap_top = 0;
  bool alloc_fails = false;
  bool fatal_returns = false;
  std::vector<AllocCall> allocs;
  std::vector<FreeCall> frees;
  // Each debug print: the format, then as many words as it has conversions.
  std::vector<std::vector<std::uint32_t>> prints;
  std::vector<FatalCall> fatals;
};

extern ShellFakes g_shell_fakes;

// Where the fake heap starts; blocks follow each other, rounded to 16 bytes.
inline constexpr std::uint32_t kFakeHeapBase = 0x01000000;

class ShellTest : public GuestMachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  std::vector<std::unique_ptr<ScopedGameFunction>> fakes_;
};
