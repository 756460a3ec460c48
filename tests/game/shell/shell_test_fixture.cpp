#include "tests/game/shell/shell_test_fixture.h"

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"

ShellFakes g_shell_fakes;

namespace {

std::uint32_t fake_mem_alloc(std::uint32_t size, std::uint32_t kind, std::uint32_t file,
                             std::uint32_t line) {
  g_shell_fakes.allocs.push_back({size, kind, file, line});
  if (g_shell_fakes.alloc_fails) return 0;
  const std::uint32_t block = g_shell_fakes.heap_top;
  g_shell_fakes.heap_top += (size + 15) & ~15u;
  for (std::uint32_t i = 0; i < size; ++i) wr8(block + i, 0);
  return block;
}

std::uint8_t fake_mem_free(std::uint32_t block, std::uint32_t file, std::uint32_t line) {
  g_shell_fakes.frees.push_back({block, file, line});
  return 1;
}

}  // namespace

void ShellTest::SetUp() {
  GuestMachineTest::SetUp();
  g_shell_fakes = {};
  g_shell_fakes.heap_top = kFakeHeapBase;
  fakes_.install(GameFn::mem_alloc, &game_function<&fake_mem_alloc>);
  fakes_.install(GameFn::mem_free, &game_function<&fake_mem_free>);
  g_service_fakes = {};
  fakes_.install(shell_service_fake_bindings());
}

void ShellTest::TearDown() {
  fakes_.clear();
  GuestMachineTest::TearDown();
}
