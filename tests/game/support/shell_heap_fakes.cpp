#include "tests/game/support/shell_heap_fakes.h"

#include <array>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/shell_service_fakes.h"

ShellFakes g_shell_fakes;

namespace {

std::uint32_t fake_mem_alloc(std::uint32_t size, std::uint32_t kind, std::uint32_t file,
                             std::uint32_t line) {
  g_shell_fakes.allocs.push_back({size, kind, file, line});
  if (g_shell_fakes.alloc_fails || g_shell_fakes.failing_size == size) return 0;
  const std::uint32_t block = g_shell_fakes.heap_top;
  g_shell_fakes.heap_top += (size + 15) & ~15u;
  guest_zero_range(block, size);
  return block;
}

std::uint8_t fake_mem_free(std::uint32_t block, std::uint32_t file, std::uint32_t line) {
  g_shell_fakes.frees.push_back({block, file, line});
  return 1;
}

constexpr std::array kFakes = {
    GameBinding{GameFn::mem_alloc, &game_function<&fake_mem_alloc>},
    GameBinding{GameFn::mem_free, &game_function<&fake_mem_free>},
};

}  // namespace

void reset_shell_heap_fakes() {
  g_shell_fakes = {};
  g_shell_fakes.heap_top = kFakeHeapBase;
}

std::span<const GameBinding> shell_heap_fake_bindings() { return kFakes; }

void install_shell_fakes(GameFunctionFakes& fakes) {
  reset_shell_heap_fakes();
  g_service_fakes = {};
  fakes.install(shell_heap_fake_bindings());
  fakes.install(shell_service_fake_bindings());
}
