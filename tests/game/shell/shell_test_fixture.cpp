#include "tests/game/shell/shell_test_fixture.h"

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"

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

// Like printf, takes as many words after the format as the format converts.
void fake_debug_printf(std::uint32_t format) {
  std::vector<std::uint32_t> words{format};
  const std::uint32_t first_value = g_cpu.esp + 8;  // above the return address and format
  for (std::uint32_t at = format; rd8(at) != 0; ++at) {
    if (rd8(at) != '%') continue;
    if (rd8(at + 1) == '%') {
      ++at;
      continue;
    }
    words.push_back(rd32(first_value + 4 * static_cast<std::uint32_t>(words.size() - 1)));
  }
  g_shell_fakes.prints.push_back(words);
}

std::int32_t fake_return_minus_one() { return -1; }

void fake_fatal_error(std::uint32_t code, std::uint32_t message, std::uint32_t extra) {
  g_shell_fakes.fatals.push_back({code, message, extra});
  if (!g_shell_fakes.fatal_returns) throw GuestProgramExit{static_cast<std::uint8_t>(code)};
}

}  // namespace

void ShellTest::SetUp() {
  GuestMachineTest::SetUp();
  g_shell_fakes = {};
  g_shell_fakes.heap_top = kFakeHeapBase;
  const GameBinding fakes[] = {
      {GameFn::mem_alloc, &game_function<&fake_mem_alloc>},
      {GameFn::mem_free, &game_function<&fake_mem_free>},
      {GameFn::debug_printf, &game_function<&fake_debug_printf>},
      {GameFn::return_minus_one, &game_function<&fake_return_minus_one>},
      {GameFn::fatal_error, &game_function<&fake_fatal_error>},
  };
  for (const GameBinding& fake : fakes)
    fakes_.push_back(std::make_unique<ScopedGameFunction>(fake.function, fake.host));
}

void ShellTest::TearDown() {
  fakes_.clear();
  GuestMachineTest::TearDown();
}
