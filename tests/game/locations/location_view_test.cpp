/*
 * Sets up a location view in guest memory, with a player, a companion and an empty item panel, and
 * offers helpers that add objects, lists, mouse events and panel items to it. Objects made by
 * view_object are entered in objects_by_id_, which the faked object_resolve searches, so the code
 * under test finds them by id. Actions end in a recording fake, and actions() returns what was
 * asked for.
 */
#include "tests/game/locations/location_view_test.h"

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/records/location_screen_state.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

// A fixed guest address for the panel's items; SetUp points the panel at it and item() fills it.
constexpr std::uint32_t kLocationViewItems = 0x00B80000;
constexpr std::uint32_t kSpriteBytes = 184;

}  // namespace

void LocationViewTest::SetUp() {
  ScriptTest::SetUp();
  wr32(current_location() + kLocationScene, kView);
  // An empty box keeps the player away from the mouse: its sprite runs from -1 to -1 + 0 - 1 = -2,
  // so no point lies inside.
  player_ = view_object(kPlayer, {-1, -1, 0, 0});
  wr32(player_ + kObjectFlags, kObjectPresent);
  const std::uint32_t companion = fixture_block(kCompanionBytes);
  wr8(companion + kCompanionCounter, 5);
  wr8(companion + kCompanionThreshold, 1);
  wr32(player_ + kObjectCompanion, companion);
  // The player is stored in two forms, as an id here and as a record address in the location
  // record below.
  kLocationPlayerCharacter.set(kPlayer);
  wr32(current_location() + kLocationActorRecord, player_);
  kLocationPanelMode.set(1);
  kLocationHeldItem.set(0);
  kLocationPanelItems.set(kLocationViewItems);
  kLocationPanelItemCount.set(0);
  kLocationFirstVisibleItem.set(0);
  kLocationHandlerValue.set(-1);
  kLocationDragStartY.set(-1);
  // The lookup happens at call time, so objects a test adds after SetUp are found too; an unknown
  // id resolves to 0.
  fake_neighbour(GameFn::object_resolve, [this](const RecordedCall& call) {
    const auto found = objects_by_id_.find(static_cast<std::int32_t>(call.arguments[0]));
    return found == objects_by_id_.end() ? 0u : found->second;
  });
  fake_neighbour(GameFn::object_do_action, [this](const RecordedCall&) { return action_result_; });
  fake_neighbour(GameFn::object_run_pending);
}

// Position and size go into the object and again into its sprite, whose right and bottom edges are
// inclusive: x 10 with width 20 gives right 29. The object gets the scene the location shows.
// Using an id again makes it resolve to the newer object.
std::uint32_t LocationViewTest::view_object(std::int32_t id, Box box, std::int32_t layer,
                                            std::uint8_t kind) {
  const std::uint32_t object = make_object(id);
  wr8(object + kObjectScene, static_cast<std::uint8_t>(kView));
  wr8(object + kObjectKind, kind);
  wr32(object + kObjectPlaceX, static_cast<std::uint32_t>(box.x));
  wr32(object + kObjectPlaceY, static_cast<std::uint32_t>(box.y));
  wr16(object + kObjectWidth, static_cast<std::uint16_t>(box.width));
  wr16(object + kObjectHeight, static_cast<std::uint16_t>(box.height));
  const UiControl sprite(fixture_block(kSpriteBytes));
  sprite.layer().set(layer);
  sprite.left().set(static_cast<std::int16_t>(box.x));
  sprite.top().set(static_cast<std::int16_t>(box.y));
  sprite.right().set(static_cast<std::int16_t>(box.x + box.width - 1));
  sprite.bottom().set(static_cast<std::int16_t>(box.y + box.height - 1));
  wr32(object + kObjectSprite, sprite.address());
  objects_by_id_[id] = object;
  return object;
}

// Replaces the whole list, so one call has to name all the objects that belong on it.
void LocationViewTest::put_on(LocationList list, const std::vector<std::uint32_t>& objects) {
  wr32(current_location() + location_list(list), make_list(objects));
}

std::uint32_t LocationViewTest::mouse(std::int32_t x, std::int32_t y) {
  const UiEvent event(fixture_block(20));
  event.mouse_x().set(x);
  event.mouse_y().set(y);
  return event.address();
}

std::uint32_t LocationViewTest::entry(std::uint8_t kind, std::uint32_t caller_value) {
  const UiHandler handler(fixture_block(UiHandler::kBytes));
  handler.kind().set(kind);
  handler.caller_value().set(caller_value);
  return handler.address();
}

// Entries lie one after another from kLocationViewItems, and the panel's count grows with each.
// The result is the entry's address, which is what hold() expects, not the id.
std::uint32_t LocationViewTest::item(std::int32_t id) {
  const std::uint32_t entry = kLocationViewItems + kLocationPanelItemBytes * next_item_++;
  wr32(entry, static_cast<std::uint32_t>(id));
  wr32(entry + 4, 0);
  wr32(entry + 8, 0);
  kLocationPanelItemCount.set(next_item_);
  return entry;
}

void LocationViewTest::hold(std::uint32_t item_entry) { kLocationHeldItem.set(item_entry); }

// One inner vector for each call, holding its arguments, in the order the calls were made.
std::vector<std::vector<std::uint32_t>> LocationViewTest::actions() const {
  std::vector<std::vector<std::uint32_t>> done;
  for (const NeighbourCall& call : calls_of(GameFn::object_do_action)) done.push_back(call.arguments);
  return done;
}
