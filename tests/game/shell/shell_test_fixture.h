// A guest machine whose allocation, debug print and fatal error are fakes:
// `mem_alloc` and `mem_free` are the shell heap fakes, and the debug print and
// fatal error are the shell service fakes.
#pragma once

#include <cstdint>

#include "tests/game/support/game_function_fakes.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"
#include "tests/support/guest_machine_test.h"

// The tags in front of a node block: "EEFR" when free, "EDUS" in use.
inline constexpr std::uint32_t kFreeTag = 0x52464545;
inline constexpr std::uint32_t kInUseTag = 0x53554445;

class ShellTest : public GuestMachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  GameFunctionFakes fakes_;
};
