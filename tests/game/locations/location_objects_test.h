// The objects of a location as the player character's choice and the
// per-pass step see them: characters with a companion record holding their
// condition, put on the current location's lists.
#pragma once

#include <cstdint>
#include <vector>

#include "game/records/location_record.h"
#include "tests/game/support/script_test.h"

struct Condition {
  std::int8_t maximum, current, critical;
};

class LocationObjectsTest : public ScriptTest {
 protected:
  static constexpr std::uint8_t kCharacterFlag = 0x20;

  // An object of `id` with the flags given, in view `view`, with a companion
  // of that condition (none when `with_companion` is false).
  std::uint32_t make_character(std::int32_t id, Condition condition, std::uint8_t flags = 0x20,
                               std::int8_t view = 0, bool with_companion = true);
  static std::uint32_t companion_of(std::uint32_t object);
  static std::int8_t current_of(std::uint32_t object);
  // Makes `objects` the location's list `list`, in that order.
  static void set_list(LocationList list, const std::vector<std::uint32_t>& objects);
  static std::vector<std::uint32_t> objects_of(LocationList list);
};
