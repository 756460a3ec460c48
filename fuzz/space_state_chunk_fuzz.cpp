// The space chunk of a saved game, read from a file through the library's
// stream, first by a load's checking pass and then by its applying pass: a
// chunk may be refused (by both passes, with the running player's set and
// everything else on the heap as it was) but never end the game; the
// reader may neither pass the chunk's end nor write outside a block, and a
// chunk taken leaves a new player's set of 35 systems. The ship-system
// functions around the reader are small fakes over the guarded heap.
// Input: the chunk.
#include <cstdint>
#include <fstream>
#include <memory>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "runtime/machine/function_table.h"
#include "game/binding/game_function.h"
#include "game/shell/saved_game_check.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

constexpr std::uint32_t kGaugeArea = 0x00900000;
constexpr std::uint32_t kSystems = ShipSystemSet::kPlayerSystems;

std::uint32_t fuzz_set_startup(std::uint32_t) {
  const ShipSystemSet set(game_call<GameFn::mem_alloc>(ShipSystemSet::kBytes, 0u, 0u, 0u));
  guest_zero_range(set.address(), ShipSystemSet::kBytes);
  const std::uint32_t systems = game_call<GameFn::mem_alloc>(ShipSystem::kBytes * kSystems, 0u, 0u, 0u);
  guest_zero_range(systems, ShipSystem::kBytes * kSystems);
  set.systems().set(systems);
  set.count().set(static_cast<std::int32_t>(kSystems));
  return set.address();
}

void fuzz_set_shutdown(std::uint32_t address) {
  const ShipSystemSet set(address);
  game_call<GameFn::mem_free>(set.systems().get(), 0u, 0u);
  game_call<GameFn::mem_free>(address, 0u, 0u);
}

void fuzz_hang_gauges(std::uint32_t address) {
  const ShipSystemSet set(address);
  for (std::uint32_t i = 0; i < kSystems; ++i) {
    set.system(i).gauge_a().set(kGaugeArea + 2 * GaugeItem::kBytes * i);
    set.system(i).gauge_b().set(i % 2 == 0 ? kGaugeArea + (2 * i + 1) * GaugeItem::kBytes : 0);
  }
}

void fuzz_let_gauges_go(std::uint32_t address) {
  const ShipSystemSet set(address);
  for (std::uint32_t i = 0; i < kSystems; ++i) {
    set.system(i).gauge_a().set(0);
    set.system(i).gauge_b().set(0);
  }
}

void fuzz_select_profile(std::int32_t profile) {
  if (profile < 0 || profile > 4) fail("a profile outside 0 to 4 selected", static_cast<std::uint32_t>(profile));
}

void install_set_fakes() {
  static std::vector<std::unique_ptr<ScopedGameFunction>> fakes;
  if (!fakes.empty()) return;
  const auto fake = [](GameFn function, HostFunction host) {
    fakes.push_back(std::make_unique<ScopedGameFunction>(function, host));
  };
  fake(GameFn::ship_systems_startup, &game_function<&fuzz_set_startup>);
  fake(GameFn::ship_systems_shutdown, &game_function<&fuzz_set_shutdown>);
  fake(GameFn::ship_setup_systems, &game_function<&fuzz_hang_gauges>);
  fake(GameFn::ship_clear_systems, &game_function<&fuzz_let_gauges_go>);
  fake(GameFn::ship_select_system_profile_click, &game_function<&fuzz_select_profile>);
}

struct ChunkRead {
  bool ended;  // the game ended
  std::int32_t result;
};

ChunkRead read_chunk(std::size_t size) {
  const std::uint32_t stream =
      game_call<GameFn::fopen>(guest_text_copy("C:\\SPACE.DAT"), guest_text_copy("rb"));
  if (stream == 0) fail("the chunk's file does not open");
  std::int32_t result = 0;
  const bool ran = ran_to_its_end([&] {
    result = static_cast<std::int32_t>(
        game_call<GameFn::space_state_serializer>(stream, static_cast<std::uint32_t>(size)));
  });
  const auto position = static_cast<std::int32_t>(game_call<GameFn::ftell>(stream));
  game_call<GameFn::fclose>(stream);
  if (!ran) return {true, 0};
  if (position > static_cast<std::int32_t>(size)) fail("the reader passed the chunk's end");
  if (result == 1 && position != static_cast<std::int32_t>(size))
    fail("the reader took a chunk that it did not read to its end");
  if (result != 1 && result != -1) fail("a result other than 1 or -1", static_cast<std::uint32_t>(result));
  return {false, result};
}

}  // namespace

FUZZ_TARGET(space_state_chunk_fuzz)(const std::uint8_t* data, std::size_t size) {
  reset_game_machine();
  use_guarded_heap();
  install_set_fakes();
  {
    std::ofstream file(game_cd_folder().parent_path() / "hd" / "SPACE.DAT", std::ios::binary);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  if (size == 0) return 0;  // an empty chunk never reaches its reader
  kPlayerShipSystemsPointer.set(fuzz_set_startup(0));
  const std::uint32_t running_set = kPlayerShipSystemsPointer.get();
  const auto heap_before = live_heap_contents();

  ChunkRead checked{};
  {
    const SavedGameCheckingPass checking;
    checked = read_chunk(size);
  }
  if (checked.ended) fail("the check ended the game");
  if (live_heap_contents() != heap_before || kPlayerShipSystemsPointer.get() != running_set)
    fail("the checking pass changed the running game");
  const ChunkRead applied = read_chunk(size);
  if (applied.ended || applied.result != checked.result) fail("the two passes disagree");
  if (!overrun_heap_blocks().empty()) fail("a write outside a block");
  if (applied.result != 1) {
    if (live_heap_contents() != heap_before || kPlayerShipSystemsPointer.get() != running_set)
      fail("a refused chunk changed the running game");
    return 0;
  }
  const ShipSystemSet set(kPlayerShipSystemsPointer.get());
  if (set.address() == running_set || set.count().get() != static_cast<std::int32_t>(kSystems))
    fail("a chunk taken without a new set of the player's systems");
  return 0;
}
