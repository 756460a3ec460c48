// The dialogue script loader: a compiled script read into a new entry's
// nodes and then unloaded into the pools, once with the initial states
// copied and once more without (a pooled script loaded again). The game may
// end itself with its fatal error, but nothing may be read behind the
// resource nor written outside a block.
// Input: the script.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "fuzz/world_resources.h"
#include "game/binding/game_function.h"
#include "game/scripts/dialogue_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

constexpr std::uint32_t kFuzzEntry = 0x00900000;
constexpr std::uint32_t kFuzzNameFormat = 0x4FDA75;
constexpr std::uint32_t kDialogueGlobals = 0x611520;
constexpr std::uint32_t kDialogueGlobalsBytes = 0x24;

void check_no_write_outside_a_block() {
  if (overrun_heap_blocks().empty()) return;
  std::fprintf(stderr, "merix fuzz: a write outside a block\n");
  std::abort();
}

}  // namespace

FUZZ_TARGET(dialogue_script_fuzz)(const std::uint8_t* data, std::size_t size) {
  reset_game_machine();
  reset_world_resources();
  use_guarded_heap();
  guest_zero_range(kDialogueGlobals, kDialogueGlobalsBytes);
  poke_text(kFuzzNameFormat, "D%d_%d.DLG");
  const DialogueScriptEntry entry(kFuzzEntry);
  guest_zero_range(entry.address(), DialogueScriptEntry::kBytes);
  entry.first_key().set(7);
  entry.second_key().set(1);
  entry.first_node().set(DialogueScriptEntry::kNotPooled);
  serve_resource("D7_1.DLG", std::span(data, size));

  for (const std::int32_t copy_states : {1, 0}) {
    const bool loaded = ran_to_its_end([&] {
      game_call<GameFn::dialogue_load_script>(entry.address(), copy_states);
      game_call<GameFn::dialogue_unload_script>(entry.address());
    });
    check_nothing_read_behind_resources();
    check_no_write_outside_a_block();
    if (!loaded) break;
  }
  return 0;
}
