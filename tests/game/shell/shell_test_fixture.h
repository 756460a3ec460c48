// A guest machine whose allocation, debug print and fatal error are fakes:
// `mem_alloc` hands out zeroed blocks from a bump heap (and can be made to
// fail), `mem_free` records its calls, and the debug print and fatal error
// are the shell service fakes.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/game/support/game_function_fakes.h"
#include "tests/game/support/shell_service_fakes.h"
#include "tests/support/guest_machine_test.h"

struct AllocCall {
  std::uint32_t size, kind, file, line;
  friend bool operator==(const AllocCall&, const AllocCall&) = default;
};

struct FreeCall {
  std::uint32_t block, file, line;
  friend bool operator==(const FreeCall&, const FreeCall&) = default;
};

// What the fakes saw and how they behave.
struct ShellFakes {
  std::uint32_t heap_top = 0;
  bool alloc_fails = false;
  std::vector<AllocCall> allocs;
  std::vector<FreeCall> frees;
};

extern ShellFakes g_shell_fakes;

// Where the fake heap starts; blocks follow each other, rounded to 16 bytes.
inline constexpr std::uint32_t kFakeHeapBase = 0x01000000;

class ShellTest : public GuestMachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  GameFunctionFakes fakes_;
};
