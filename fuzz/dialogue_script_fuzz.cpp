// The dialogue script loader: a compiled script read into a new entry's
// nodes and then unloaded into the pools, once with the initial states
// copied and once more without (a pooled script loaded again). The game may
// end itself with its fatal error, but nothing may be read behind the
// resource nor written outside a block.
// Input: the script.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "fuzz/game_machine.h"
#include "fuzz/world_resources.h"
#include "game/binding/function_table.h"
#include "game/binding/game_function.h"
#include "game/scripts/dialogue_records.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

constexpr std::uint32_t kFuzzEntry = 0x00900000;
constexpr std::uint32_t kFuzzNameFormat = 0x4FDA75;
constexpr std::uint32_t kDialogueGlobals = 0x611520;
constexpr std::uint32_t kDialogueGlobalsBytes = 0x24;

// Runs `call`; false when the game ended itself.
template <typename Call>
bool run(Call call) {
  const std::uint32_t esp = g_cpu.esp;
  try {
    call();
    return true;
  } catch (const GuestProgramExit&) {
    g_cpu.esp = esp;
    return false;
  }
}

void check_no_write_outside_a_block() {
  if (overrun_heap_blocks().empty()) return;
  std::fprintf(stderr, "merix fuzz: a write outside a block\n");
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  reset_game_machine();
  reset_world_resources();
  static const auto heap = [] {
    std::vector<std::unique_ptr<ScopedGameFunction>> installed;
    for (const GameBinding& fake : shell_heap_fake_bindings())
      installed.push_back(std::make_unique<ScopedGameFunction>(fake.function, fake.host));
    return installed;
  }();
  reset_shell_heap_fakes(true);
  guest_zero_range(kDialogueGlobals, kDialogueGlobalsBytes);
  poke_text(kFuzzNameFormat, "D%d_%d.DLG");
  const DialogueScriptEntry entry(kFuzzEntry);
  guest_zero_range(entry.address(), DialogueScriptEntry::kBytes);
  entry.first_key().set(7);
  entry.second_key().set(1);
  entry.first_node().set(DialogueScriptEntry::kNotPooled);
  serve_resource("D7_1.DLG", std::span(data, size));

  for (const std::int32_t copy_states : {1, 0}) {
    const bool loaded = run([&] {
      game_call<GameFn::dialogue_load_script>(entry.address(), copy_states);
      game_call<GameFn::dialogue_unload_script>(entry.address());
    });
    check_nothing_read_behind_resources();
    check_no_write_outside_a_block();
    if (!loaded) break;
  }
  return 0;
}
