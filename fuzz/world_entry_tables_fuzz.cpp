// The world entry tables: the resource checked and linked, then the bodies
// of its first systems generated and freed. The target stops on a read
// behind the resource, on a loaded table whose pointers or texts leave the
// resource, on a write past a block and on a generation whose free leaves a
// block allocated.
// Input: the resource.
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "fuzz/world_resources.h"
#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/records/world_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/resource_blob_fakes.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

constexpr std::uint32_t kTablesName = 0x4F65A0;
// Zeroed place flag words for every place number.
constexpr std::uint32_t kPlaceFlagWords = 0x00180000;
constexpr std::int32_t kGeneratedSystems = 8;

class LoadedBlock {
 public:
  LoadedBlock(std::uint32_t start, std::uint32_t size) : start_(start), end_(start + size) {}

  void check_records(std::uint32_t first, std::int32_t count, std::uint32_t bytes) const {
    if (count < 0 || first < start_ ||
        std::uint64_t{first} + std::uint64_t{bytes} * static_cast<std::uint32_t>(count) > end_)
      fail("records outside the resource", first);
  }
  void check_record(std::uint32_t record, std::uint32_t bytes) const {
    check_records(record, 1, bytes);
  }
  void check_text(std::uint32_t text, bool optional) const {
    if (optional && text == 0) return;
    if (text < start_ || text >= end_ || guest_text_length(text, end_ - text) == end_ - text)
      fail("a text that does not end inside the resource", text);
  }

 private:
  std::uint32_t start_, end_;
};

void check_tables(const LoadedBlock& block, std::uint32_t data) {
  for (std::int32_t c = 0; c < static_cast<std::int32_t>(kWorldCells); ++c) {
    const WorldEntry cell = nth_record<WorldEntry>(data, c);
    block.check_records(cell.systems().get(), cell.system_count().get(), SystemEntry::kBytes);
    block.check_records(cell.objects().get(), cell.object_count().get(), CellObject::kBytes);
    block.check_text(cell.name().get(), true);
    if (cell.has_feature().get() != 0) {
      block.check_record(cell.feature().get(), CellFeature::kBytes);
      block.check_text(WorldTextRecord(cell.feature().get()).name().get(), false);
    }
    for (std::int32_t i = 0; i < cell.system_count().get(); ++i) {
      const SystemEntry system = nth_record<SystemEntry>(cell.systems().get(), i);
      block.check_text(system.name().get(), false);
      for (const auto text :
           {system.display_name(), system.designated_planet(), system.override_text()})
        block.check_text(text.get(), true);
      if (system.planets().get() != 0 || system.lines().get() != 0)
        fail("a system with bodies or text before any was made", system.address());
      if ((system.flags().get() & kSystemHasFeature) != 0) {
        block.check_record(system.feature().get(), SystemFeature::kBytes);
        block.check_text(WorldTextRecord(system.feature().get()).name().get(), false);
      }
    }
    for (std::int32_t i = 0; i < cell.object_count().get(); ++i)
      block.check_text(nth_record<CellObject>(cell.objects().get(), i).name().get(), false);
  }
}

// Generates and frees the bodies of the first systems; a generation that
// ends the game (a designated planet that does not exist) is an answer.
void generate_bodies(std::uint32_t data) {
  std::int32_t generated = 0;
  for (std::int32_t c = 0; c < static_cast<std::int32_t>(kWorldCells); ++c) {
    const WorldEntry cell = nth_record<WorldEntry>(data, c);
    for (std::int32_t i = 0; i < cell.system_count().get(); ++i) {
      if (generated++ == kGeneratedSystems) return;
      const SystemEntry system = nth_record<SystemEntry>(cell.systems().get(), i);
      if (!ran_to_its_end([&] {
            game_call<GameFn::system_generate_bodies>(system.address(), 0);
            game_call<GameFn::system_free_bodies>(system.address());
          }))
        return;
      if (!live_heap_blocks().empty()) fail("a generation left a block", system.address());
      if (!overrun_heap_blocks().empty()) fail("a write past a block", system.address());
    }
  }
}

}  // namespace

FUZZ_TARGET(world_entry_tables_fuzz)(const std::uint8_t* data, std::size_t size) {
  reset_game_machine();
  reset_world_resources();
  use_guarded_heap();
  poke_text(kTablesName, "WORLD.DAT");
  wr32(kPlaceFlagsPointer, kPlaceFlagWords);
  serve_resource("WORLD.DAT", {data, size});

  wr32(kWorldTablesPointer, 0);
  const bool loaded =
      ran_to_its_end([] { game_call<GameFn::world_tables_load>(kWorldTablesPointer); });
  check_nothing_read_behind_resources();
  if (!loaded) return 0;
  const std::uint32_t tables = rd32(kWorldTablesPointer);
  if (g_resource_blobs.loads.empty() || tables != g_resource_blobs.loads.back().block)
    fail("tables that are not the loaded resource", tables);
  check_tables(LoadedBlock(tables, g_resource_blobs.loads.back().size), tables);
  generate_bodies(tables);
  return 0;
}
