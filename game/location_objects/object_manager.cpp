/*
 * Creates and frees the single location record that object code reaches through
 * current_location(). Startup allocates it, stores its address in kCurrentLocation and writes its
 * start values before the global objects are loaded; shutdown frees lists held by the record and
 * then the record. Separate entries purge records by key and open the debug monitor's watch
 * window.
 */
#include "game/location_objects/object_manager.h"

#include "game/binding/game_function.h"
#include "game/shell/node_pool.h"
#include "game/records/location_record.h"
#include "game/location_objects/location_start_values.h"
#include "game/location_objects/record_fields.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr RecordAllocation kLocationAllocation{
    kLocationRecordBytes,
    0x500C2D,
    0x500C18,
    1906,
    {0x500C45, 0x500C36, 0x500C5E, 0x500C49, 1909, 0x500C82}};
constexpr std::uint32_t kLocationFreeSource = 0x500C91;
constexpr std::uint32_t kLocationFreeLine = 2022;

// The object lists that the shutdown gives back, in this order.
constexpr LocationList kListsFreed[] = {
    LocationList::boxed,    LocationList::area_objects, LocationList::sprites,
    LocationList::walkers,  LocationList::every_scene,  LocationList::carried,
    LocationList::timed,    LocationList::accompanying, LocationList::deactivated_2,
    LocationList::added,
};

constexpr std::uint32_t kKeyedRecordKey = 4;
constexpr std::uint32_t kKeyedFreeSource = 0x500503;
constexpr std::uint32_t kKeyedFreeLine = 208;

// The debug monitor's state, 0 without a monitor, and the table of the
// values its watch window lists.
constexpr std::uint32_t kDebugMonitor = 0x60FC58;
constexpr std::uint32_t kWatchTable = 0x503B4C;

}  // namespace

void objects_startup() {
  const std::uint32_t record = allocate_record(GameFn::objects_startup, kLocationAllocation);
  // The pointer has to be set before global objects are loaded, because object_load reaches the
  // number table through it.
  wr32(kCurrentLocation, record);
  write_location_start_values(record);
  game_call<GameFn::global_objects_load>();
}

void objects_shutdown() {
  if (current_location() == 0) return;
  // The list heads stand in the record, so the lists must go before it does.
  for (const LocationList list : kListsFreed)
    if (const std::uint32_t head = rd32(current_location() + location_list(list)); head != 0)
      game_call<GameFn::list_destroy>(head, 0u);
  game_call<GameFn::mem_free>(current_location(), kLocationFreeSource, kLocationFreeLine);
  // A second shutdown, as a fatal error during this one makes, finds none.
  wr32(kCurrentLocation, 0);
}

void object_keyed_records_free(std::uint32_t key) {
  std::uint32_t node = rd32(kKeyedRecords);
  while (node != 0) {
    // Read ahead because a match frees the record and takes its node off the chain. The walk goes
    // on after a match, so further records with the same key are freed as well.
    const std::uint32_t next = rd32(node + kListNodeNext);
    const std::uint32_t record = rd32(node + kListNodeData);
    if (rd32(record + kKeyedRecordKey) == key) {
      wr32(kKeyedRecords, game_call<GameFn::list_remove>(rd32(kKeyedRecords), record));
      game_call<GameFn::mem_free>(record, kKeyedFreeSource, kKeyedFreeLine);
    }
    node = next;
  }
}

void object_manager_nop() {}

void object_debug_watch(std::uint32_t value, std::uint32_t run) {
  if (rd32(kDebugMonitor) == 0) return;
  game_call<GameFn::debug_monitor_watch_window>(kWatchTable, value);
  // A `run` of 0x100 opens the window without running the monitor.
  if ((run & 0xFF) != 0) game_call<GameFn::debug_monitor_run>();
}
