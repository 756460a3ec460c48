// A guest machine for the party screen: the world tests' heap (guarded, so
// that a block left allocated or written past shows), real lists, a location
// record of its own, objects that `object_resolve` finds by id, and sprites
// whose show, hide, place and sequence calls set the fields they stand for
// (or, for a test over the real sprites and object world, objects in the
// list of loaded objects and no sprite fakes).
// The game clock can be made to tick: each poll then delivers one timer
// interrupt that moves it on by one unit.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "runtime/machine/function_table.h"
#include "runtime/platform/host_clock.h"
#include "tests/game/support/world_test.h"
#include "tests/support/fake_host_clock.h"

enum class PartyWorld { faked, real };

class PartyScreenTest : public WorldTest {
 protected:
  explicit PartyScreenTest(PartyWorld world = PartyWorld::faked) : world_(world) {}

  static constexpr std::uint32_t kLocation = 0x00900000;
  static constexpr std::uint32_t kObjects = 0x00A00000;
  static constexpr std::uint32_t kObjectStride = 0x200;
  // get_bundle_item answers kPictures + n for picture n.
  static constexpr std::uint32_t kPictures = 0x00700000;

  void SetUp() override;
  void TearDown() override;

  // An object record with the id, which `object_resolve` finds.
  std::uint32_t add_object(std::int32_t id);
  std::uint32_t object(std::int32_t id) const { return objects_.at(id); }
  // From now on `object_resolve` finds no object of the id.
  void forget_object(std::int32_t id) { objects_.erase(id); }
  // A list of the objects of the ids (made as needed), in order.
  std::uint32_t list_of(const std::vector<std::int32_t>& ids);
  // The ids of the objects of a list, in order.
  static std::vector<std::int32_t> ids_in(std::uint32_t head);
  // The screen's pools of the ids, every node with a sprite of its own (not
  // from the heap); counts set, empty chosen lists.
  void set_pools(const std::vector<std::int32_t>& items, const std::vector<std::int32_t>& walkers);
  static void set_kind(std::int32_t kind);
  static std::uint32_t location_word(std::uint32_t offset);
  static void set_location_word(std::uint32_t offset, std::uint32_t value);

  // Each poll from now on moves the game clock on by one unit.
  void start_clock_ticks();

 private:
  PartyWorld world_;
  std::map<std::int32_t, std::uint32_t> objects_;
  OnePeriodPerLook clock_;
  std::uint32_t pool_of(const std::vector<std::int32_t>& ids);

  std::unique_ptr<ScopedGameFunction> timer_handler_;
  std::uint32_t next_pool_sprite_ = 0x00B00000;
};
