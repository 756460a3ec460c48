/*
 * Prepares guest memory for the object group instruction and records the scene runs it causes.
 * SetUp fills the tables, fakes the neighbours and builds the context and instruction; a test then
 * adds targets with shown_object, chooses a selector and mode, and calls run. The runs gather in
 * scene_runs_ for the whole test, even across clear_neighbour_calls.
 */
#include "tests/game/scripts/object_group_test.h"

#include "game/binding/game_function.h"
#include "game/location_objects/location_lists.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::int32_t kGroupActor = 0x30509;

}  // namespace

void poke_group_tables() {
  // The first entry serves selector 1, while the mode table below starts at mode 0. Each list
  // needs at least as many entries as its count, since the loops index by it.
  const std::uint32_t rules[] = {kSelectNamedObject, kSelectActingObject, kSelectAllObjects,
                                 kSelectRandomObject, kSelectInvalid, kSelectInvalid,
                                 kSelectInvalid};
  for (std::uint32_t i = 0; i < kGroupSelectorCount; ++i)
    wr32(kGroupSelectorTable + 4 * i, rules[i]);
  const std::uint32_t modes[] = {guest_address_of(GameFn::object_group_mode_lower),
                                 guest_address_of(GameFn::object_group_mode_empty),
                                 kPlaceAtPoint, kPlaceAtSpot};
  for (std::uint32_t i = 0; i < kGroupModeCount; ++i) wr32(kGroupModeTable + 4 * i, modes[i]);
}

void ObjectGroupTest::SetUp() {
  ObjectOpTest::SetUp();
  poke_group_tables();
  for (const GameFn neighbour : {GameFn::object_activate, GameFn::object_inactivate})
    fake_neighbour(neighbour);
  fake_neighbour(GameFn::sprite_scene_screen_run, [this](const RecordedCall& call) {
    SceneRun scene{{}, call.arguments[2], call.arguments[4]};
    // The sprite list is copied out of guest memory during the call, so later changes there cannot
    // alter the record.
    for (std::uint32_t i = 0; i < call.arguments[1]; ++i)
      scene.sprites.push_back(rd32(call.arguments[0] + 4 * i));
    scene_runs_.push_back(scene);
    return 0u;
  });
  actor = make_op_object(kGroupActor);
  context = make_context(0, actor, -1, -1);
  op = GroupInstruction(make_instruction(1));
  // Destination -1 means staying in this location, the default for tests that set no other.
  op.destination().set(-1);
  clear_neighbour_calls();
}

std::uint32_t ObjectGroupTest::shown_object(std::int32_t id) {
  const std::uint32_t object = make_op_object(id);
  give_sprite(object);
  // Appends by rewriting the whole list, so targets keep the order in which they were made.
  set_list(LocationList::placed, [&] {
    std::vector<std::uint32_t> placed = objects_in(LocationList::placed);
    placed.push_back(object);
    return placed;
  }());
  return object;
}

void ObjectGroupTest::select(std::uint8_t selector, std::uint8_t mode) {
  op.selector().set(selector);
  op.mode().set(mode);
}

std::uint32_t ObjectGroupTest::run() const {
  return game_call<GameFn::script_op_object_group>(context, op.address());
}
