// The world's timed events over a world entry resource: the resource loaded
// and linked, then the encounters of a journey scheduled over its cells and
// removed again. Every object of every cell is measured against the route,
// so its type, place and position come from the input. A resource that does
// not load ends the game, which is an answer too; nothing may be read
// behind the resource and nothing written outside a heap block.
// Input: the speed (u16, signed), the sensors' percentage (u16), the
// destination's x, y and z (u16 each, signed, times 16), the resource.
#include <cstdint>
#include <memory>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "fuzz/world_resources.h"
#include "game/binding/game_function.h"
#include "game/planets/event_info.h"
#include "game/records/world_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

constexpr std::uint32_t kTablesName = 0x4F65A0;
// Zeroed place flag words for every place number.
constexpr std::uint32_t kPlaceFlagWords = 0x00180000;
// Doubles of the game's data: the route distance's bias and the shortest
// route that is normalised.
constexpr std::uint32_t kRouteDistanceBias = 0x4F64A8;
constexpr std::uint32_t kShortestRoute = 0x4F64D0;
// The journey's start and the destination's body.
constexpr std::uint32_t kFrom = 0x00300000;
constexpr std::uint32_t kDestination = 0x00300100;

std::uint32_t g_percentage = 0;

std::uint32_t sensors_percentage(std::uint32_t) { return g_percentage; }

}  // namespace

FUZZ_TARGET(world_timed_events_fuzz)(const std::uint8_t* data, std::size_t size) {
  static const auto sensors = std::make_unique<ScopedGameFunction>(
      GameFn::ship_weighted_pct_systems_8_12, &game_function<&sensors_percentage>);
  reset_game_machine();
  reset_world_resources();
  use_guarded_heap();
  FuzzInput input(data, size);
  const auto speed = static_cast<std::int16_t>(input.take_u16());
  g_percentage = input.take_u16();
  guest_zero_range(kFrom, 0x200);
  for (std::uint32_t axis = 0; axis < 3; ++axis)
    wr32(EventInfo(kDestination).position(0) + 4 * axis,
         static_cast<std::uint32_t>(16 * std::int32_t{static_cast<std::int16_t>(input.take_u16())}));
  poke_text(kTablesName, "WORLD.DAT");
  wr32(kPlaceFlagsPointer, kPlaceFlagWords);
  wrf64(kRouteDistanceBias, 0.5);
  wrf64(kShortestRoute, 1.0);
  serve_resource("WORLD.DAT", input.rest());

  wr32(kWorldTablesPointer, 0);
  const bool loaded =
      ran_to_its_end([] { game_call<GameFn::world_tables_load>(kWorldTablesPointer); });
  if (loaded) {
    const std::uint32_t tables = rd32(kWorldTablesPointer);
    ran_to_its_end([&] {
      game_call<GameFn::world_schedule_timed_events>(kFrom, kDestination, tables,
                                                     std::int32_t{speed});
      game_call<GameFn::event_remove>();
    });
  }
  check_nothing_read_behind_resources();
  if (!overrun_heap_blocks().empty()) fail("a write outside a heap block");
  return 0;
}
