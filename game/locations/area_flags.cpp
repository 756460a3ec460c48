#include "game/locations/area_flags.h"

#include "game/binding/game_function.h"
#include "game/records/walk_area_records.h"
#include "game/shell/node_pool.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Debug line of the game's data, with the area's id.
constexpr std::uint32_t kNoAreaFlagMessage = 0x4F4844;

void set_enabled(std::int32_t id, std::uint8_t value) {
  const std::uint32_t flag = game_call<GameFn::area_flag_pointer>(id);
  if (flag != 0) wr8(flag, value);
}

}  // namespace

std::int32_t area_find_index(std::int32_t id) {
  const std::uint32_t table_address = current_area_table().get();
  if (table_address == 0) return -1;
  const AreaTable table(table_address);
  const std::int32_t count = table.count().get();
  for (std::int32_t k = 0; k < count; ++k)
    if (table.entry(k).id().get() == id) return k;
  return -1;
}

// A flag record read from a saved game may hold fewer areas than the loaded
// table; its bytes end with its own count.
std::uint32_t area_flag_pointer(std::int32_t id) {
  const std::uint32_t location = current_location();
  const std::int32_t number = rds32(location + kLocationNumber);
  const std::int32_t view = rds32(location + kLocationScene);
  for (std::uint32_t node = area_flag_records().get(); node != 0;
       node = rd32(node + kListNodeNext)) {
    const AreaFlagRecord record(rd32(node + kListNodeData));
    if (record.location().get() != number || record.view().get() != view) continue;
    const auto k = static_cast<std::int32_t>(game_call<GameFn::area_find_index>(id));
    if (k >= 0 && k < record.area_count().get()) return record.enabled_address(k);
    break;
  }
  game_call<GameFn::debug_printf>(kNoAreaFlagMessage, id);
  return 0;
}

void area_enable(std::int32_t id) { set_enabled(id, 1); }

void area_disable(std::int32_t id) { set_enabled(id, 0); }
