// Timed events over the event list of the game: the initial-events resource
// served by the resource blob fakes, the game's allocation as the guarded
// heap fake that fills what is freed (a write outside a block, a write into a
// freed block or a stray free fails the test), the game's table of kind
// routines poked with the real routines, and objects that a faked
// `object_resolve` finds by reference.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "tests/game/support/event_bytes.h"
#include "tests/game/support/world_test.h"

// The name under which the blob fakes serve the initial-events resource.
inline constexpr const char* kInitialEventsBlob = "EVENTS.DAT";

class EventTest : public WorldTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The initial-events resource of these bytes (of these records), loaded.
  static void load_initial_events(const Bytes& bytes);
  static void load_initial_events(const std::vector<FieldBytes>& records);
  // A record made with `event_create` and given the fields of `header`
  // beside its created mark, and `data` in its data area.
  static std::uint32_t create_event(const FieldBytes& header, const Bytes& data);

  // The records of the event list in order, and their ids.
  static std::vector<std::uint32_t> event_records();
  static std::vector<std::uint32_t> event_ids();
  // The blocks of the heap in use.
  static std::size_t heap_blocks_in_use();

  static void set_clock(std::uint32_t clock);
  static void run_due(std::uint32_t context);

  // An object that `object_resolve` gives for `ref`, at the position that
  // timed glides move and proximity events test.
  std::uint32_t make_event_object(std::int32_t ref, std::int32_t x = 0, std::int32_t y = 0,
                                  std::int32_t z = 0);

 private:
  std::map<std::int32_t, std::uint32_t> objects_;
  std::uint32_t next_object_ = 0;
};
