/*
 * Builds characters in guest memory whose condition lies in a companion block of its own, reads it
 * back through the object's companion pointer, and turns vectors into the current location's lists
 * and back.
 */
#include "tests/game/locations/location_objects_test.h"

#include "game/location_objects/location_lists.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"

std::uint32_t LocationObjectsTest::make_character(std::int32_t id, Condition condition,
                                                  std::uint8_t flags, std::int8_t view,
                                                  bool with_companion) {
  const std::uint32_t object = make_object(id, flags);
  wr8(object + kObjectScene, static_cast<std::uint8_t>(view));
  // The condition is ignored on this path and no companion is attached, so current_of must not be
  // used on such an object.
  if (!with_companion) return object;
  const std::uint32_t companion = fixture_block(kCompanionBytes);
  wr8(companion + kCompanionCounterStart, static_cast<std::uint8_t>(condition.maximum));
  wr8(companion + kCompanionCounter, static_cast<std::uint8_t>(condition.current));
  wr8(companion + kCompanionThreshold, static_cast<std::uint8_t>(condition.critical));
  wr32(object + kObjectCompanion, companion);
  return object;
}

std::uint32_t LocationObjectsTest::companion_of(std::uint32_t object) {
  return rd32(object + kObjectCompanion);
}

std::int8_t LocationObjectsTest::current_of(std::uint32_t object) {
  return rds8(companion_of(object) + kCompanionCounter);
}

void LocationObjectsTest::set_list(LocationList list, const std::vector<std::uint32_t>& objects) {
  // Replaces the whole list by setting a new head; entries are not added to the previous one.
  set_location_list_head(list, make_list(objects));
}

std::vector<std::uint32_t> LocationObjectsTest::objects_of(LocationList list) {
  return list_data(location_list_head(list));
}
