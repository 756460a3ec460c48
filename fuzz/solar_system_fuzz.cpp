// The solar-system resource: the sector block of the coordinates read from
// the member and searched for the system there. The target stops on an
// allocation larger than the member, on a write past a block, on a system
// record handed on that does not lie whole inside the sector's block, and on
// a load that leaves a block allocated, whether it returned or ended the game.
// Input: x, y and z (one byte each), then the member.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "game/binding/game_function.h"
#include "game/planets/solar_system.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/game/support/memory_resources.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

constexpr std::uint32_t kSolarResourceName = 0x4F5F58;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "solar system fault: %s\n", what.c_str());
  std::abort();
}

// The body builder's place: the record must lie inside a live block.
std::uint32_t check_handed_record(std::uint32_t system) {
  for (const HeapBlock& block : g_shell_fakes.blocks) {
    if (block.freed || system < block.address) continue;
    if (std::uint64_t{system} + SolarSystemRecord::kBytes <=
        std::uint64_t{block.address} + block.size)
      return 0;
  }
  fail("a system record outside the sector's block");
}

void install_fakes() {
  static GameFunctionFakes fakes;
  [[maybe_unused]] static const bool installed = [] {
    fakes.install(memory_resource_bindings());
    fakes.install(GameFn::build_system_bodies, &game_function<&check_handed_record>);
    return true;
  }();
}

}  // namespace

FUZZ_TARGET(solar_system_fuzz)(const std::uint8_t* data, std::size_t size) {
  reset_game_machine();
  use_guarded_heap();
  install_fakes();
  FuzzInput input(data, size);
  const std::span<const std::uint8_t> position = input.take_bytes(3);
  std::int32_t coordinates[3] = {0, 0, 0};
  for (std::size_t i = 0; i < position.size(); ++i) coordinates[i] = position[i];
  const std::span<const std::uint8_t> member = input.rest();
  g_memory_resources = {};
  g_memory_resources.members["SOLAR.DAT"] = Bytes(member.begin(), member.end());
  poke_text(kSolarResourceName, "SOLAR.DAT");

  ran_to_its_end([&] {
    game_call<GameFn::load_solar_system>(coordinates[0], coordinates[1], coordinates[2]);
  });

  for (const AllocCall& call : g_shell_fakes.allocs)
    if (call.size > member.size()) fail("an allocation larger than the member");
  if (!overrun_heap_blocks().empty()) fail("a write past a block");
  if (!live_heap_blocks().empty()) fail("a block left allocated");
  return 0;
}
