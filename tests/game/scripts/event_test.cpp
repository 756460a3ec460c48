/*
 * Sets up a world in which the game's event routines can run on records a test builds byte by
 * byte. Initial records go in as a fake resource that the game loads itself; created ones are
 * allocated by the game and then filled in from the test's header and data. Objects come from a
 * map that the faked object_resolve searches by reference, so an object must be made before an
 * event needs it. The end of each test checks the heap for overruns, late writes and wrong frees.
 */
#include "tests/game/scripts/event_test.h"

#include "game/binding/game_function.h"
#include "game/scripts/due_events.h"
#include "game/records/event_records.h"
#include "game/records/game_clock.h"
#include "game/shell/node_pool.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/heap_expectations.h"
#include "tools/synthetic_install/image_tables.h"

namespace {

constexpr std::uint32_t kEventObjectsArea = 0x00A00000;

// The kind word of a header's bytes.
std::uint32_t kind_in(const Bytes& header) {
  // Joins four bytes, low byte first: 2, 0, 0, 0 gives kind 2. The top byte is widened to unsigned
  // before its shift, since 0x80 or more would not fit a signed int.
  return header[8] | header[9] << 8 | header[10] << 16 | std::uint32_t{header[11]} << 24;
}

}  // namespace

void EventTest::SetUp() {
  WorldTest::SetUp();
  reset_shell_heap_fakes(true);
  g_shell_fakes.fill_released = true;
  poke_text(kInitialEventsName, kInitialEventsBlob);
  poke_event_kind_routines();
  next_object_ = kEventObjectsArea;
  // An unknown reference resolves to 0, as an object that is not there.
  fake_neighbour(GameFn::object_resolve, [this](const RecordedCall& call) -> std::uint32_t {
    const auto found = objects_.find(static_cast<std::int32_t>(call.arguments[0]));
    return found == objects_.end() ? 0 : found->second;
  });
}

void EventTest::TearDown() {
  expect_no_heap_overruns();
  for (const HeapBlock& block : written_released_heap_blocks())
    ADD_FAILURE() << "a write into the freed block at " << std::hex << block.address;
  EXPECT_TRUE(g_shell_fakes.bad_frees.empty()) << "a free of no live block";
  EXPECT_TRUE(stray_releases().empty());
  WorldTest::TearDown();
}

void EventTest::load_initial_events(const Bytes& bytes) {
  g_resource_blobs.blobs[kInitialEventsBlob] = bytes;
  game_call<GameFn::events_load_initial>();
}

void EventTest::load_initial_events(const std::vector<FieldBytes>& records) {
  Bytes bytes;
  for (const FieldBytes& record : records) append(bytes, record.bytes());
  load_initial_events(bytes);
}

// The header must be as long as the kind's own header in the game, because the data is put
// directly behind its bytes.
std::uint32_t EventTest::create_event(const FieldBytes& header, const Bytes& data) {
  const Bytes& fields = header.bytes();
  const std::uint32_t record = game_call<GameFn::event_create>(
      kind_in(fields), static_cast<std::uint32_t>(data.size()));
  // Without memory there is no record to fill, and the caller gets the 0.
  if (record == 0) return 0;
  // The game wrote the mark at byte 4 when it made the record. The header's bytes overwrite it, so
  // it is kept and put back.
  const std::uint8_t mark = rd8(record + 4);
  poke_bytes(record, fields);
  wr8(record + 4, mark);
  poke_bytes(record + static_cast<std::uint32_t>(fields.size()), data);
  return record;
}

std::vector<std::uint32_t> EventTest::event_records() { return list_data(kEventList.get()); }

std::vector<std::uint32_t> EventTest::event_ids() {
  std::vector<std::uint32_t> ids;
  for (const std::uint32_t record : event_records()) ids.push_back(rd32(record));
  return ids;
}

std::size_t EventTest::heap_blocks_in_use() { return live_heap_blocks().size(); }

void EventTest::set_clock(std::uint32_t clock) { wr32(kGameClock, clock); }

void EventTest::run_due(std::uint32_t context) { game_call<GameFn::events_run_due>(context); }

std::uint32_t EventTest::make_event_object(std::int32_t ref, std::int32_t x, std::int32_t y,
                                           std::int32_t z) {
  const std::uint32_t object = next_object_;
  // Objects lie one behind another and are not reused within a test. A second object for the same
  // reference takes the first one's place in the map.
  next_object_ += kObjectRecordBytes;
  wr32(object + kObjectId, static_cast<std::uint32_t>(ref));
  wr32(object + kObjectPlaceX, static_cast<std::uint32_t>(x));
  wr32(object + kObjectPlaceY, static_cast<std::uint32_t>(y));
  wr32(object + kObjectPlace36, static_cast<std::uint32_t>(z));
  objects_[ref] = object;
  return object;
}
