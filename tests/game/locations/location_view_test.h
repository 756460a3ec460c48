// The location view over faked neighbours: a current location showing view 3,
// objects with a hit box of their own (or their sprite's rectangle) and a
// sprite control whose layer the real control_get_layer reads, a player
// character able to act, mouse records and handler entries, and recorded
// actions that answer a settable result.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "game/records/location_record.h"
#include "tests/game/support/script_test.h"

class LocationViewTest : public ScriptTest {
 protected:
  static constexpr std::int32_t kView = 3;
  static constexpr std::int32_t kPlayer = 5;

  void SetUp() override;

  struct Box {
    std::int32_t x, y, width, height;
  };
  // An object of the current view, resolvable by its id, with a sprite at
  // `layer`; a box with x -1 takes the sprite's rectangle, which is the box
  // itself for the others.
  std::uint32_t view_object(std::int32_t id, Box box, std::int32_t layer = 0,
                            std::uint8_t kind = 0);
  // Puts the objects on one of the location's lists.
  void put_on(LocationList list, const std::vector<std::uint32_t>& objects);
  // A mouse record with the pointer at x, y, and a handler entry of `kind`.
  std::uint32_t mouse(std::int32_t x, std::int32_t y);
  std::uint32_t entry(std::uint8_t kind, std::uint32_t caller_value = 0);
  // An item row entry of object `id`, made the held item when asked.
  std::uint32_t item(std::int32_t id);
  void hold(std::uint32_t item_entry);

  // The actions done, as (object, action, actor, argument, x, y).
  std::vector<std::vector<std::uint32_t>> actions() const;

  std::uint32_t player_ = 0;
  std::uint32_t action_result_ = 0;
  std::map<std::int32_t, std::uint32_t> objects_by_id_;

 private:
  std::uint32_t next_item_ = 0;
};
