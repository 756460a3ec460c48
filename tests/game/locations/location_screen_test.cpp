/*
 * Builds the guest records that the location screen tests start from and reads a control's handler
 * table back as values they can compare. SetUp has to run first, since it makes the test's record
 * the current location and gives the item row its storage; place_objects and set_item_row then
 * fill these. Sprites made here are real heap blocks and count in any comparison of live blocks.
 */
#include "tests/game/locations/location_screen_test.h"

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/records/location_screen_state.h"
#include "game/shell/node_pool.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Where the item row's entries lie.
constexpr std::uint32_t kLocationTestItemRow = kControlTestData + 0x400;

}  // namespace

void PrintTo(const PanelEntry& entry, std::ostream* out) {
  *out << "{kind " << entry.kind << ", value " << entry.value << ", routine 0x" << std::hex
       << entry.routine << std::dec << "}";
}

std::vector<PanelEntry> active_slider_strip_entries() {
  // The order counts, as whole vectors are compared. Enter and leave share one routine and differ
  // only in the value, 0 or 1.
  return {{kEnterHandler, 0, at(GameFn::control_cursor_enter_leave)},
          {kLeaveHandler, 1, at(GameFn::control_cursor_enter_leave)},
          {kMouseEventHandler, 0, at(GameFn::update_slider_knob)},
          {kMouseHeldHandler, 0, at(GameFn::update_slider_knob)}};
}

void LocationScreenTest::SetUp() {
  ControlTest::SetUp();
  pictures_.fake(GameFn::get_bundle_item, 2,
                 [](const RecordedCall& call) { return picture(call.arguments[1]); });
  pictures_.fake(GameFn::draw_picture, 3);
  kLocationPanelPictures.set(kPanelBundle);
  wr32(kCurrentLocation, kLocation);
  kLocationPanelItemCount.set(0);
  // The row has storage but no items. A test that sets this pointer to zero makes the panel get an
  // array of its own.
  kLocationPanelItems.set(kLocationTestItemRow);
}

std::vector<PanelEntry> LocationScreenTest::entries_of(std::uint32_t control) {
  const UiControl record(control);
  std::vector<PanelEntry> entries;
  for (std::int32_t i = 0; i < record.handler_count().get(); ++i) {
    const UiHandler entry(record.handlers().get() + UiHandler::kBytes * static_cast<std::uint32_t>(i));
    entries.push_back({entry.kind().get(), entry.caller_value().get(), entry.routine().get()});
  }
  return entries;
}

std::uint32_t LocationScreenTest::make_list(const std::vector<std::uint32_t>& data,
                                            std::uint32_t first_node) {
  std::uint32_t head = 0;
  // Going backwards means the next node is known when each one is written. For two words the node
  // at first_node + 16 gets next 0, then the one at first_node points to it and becomes the head.
  // No data gives head 0.
  for (std::size_t i = data.size(); i-- > 0;) {
    const std::uint32_t node = first_node + 16 * static_cast<std::uint32_t>(i);
    wr32(node + kListNodeData, data[i]);
    wr32(node + kListNodeSecond, 0);
    wr32(node + kListNodeNext, head);
    head = node;
  }
  return head;
}

void LocationScreenTest::place_objects(const std::vector<bool>& with_sprite) {
  std::vector<std::uint32_t> objects;
  for (std::uint32_t i = 0; i < with_sprite.size(); ++i) {
    wr32(object(i) + kObjectId, static_cast<std::uint32_t>(object_id(i)));
    wr32(object(i) + kObjectSprite,
         with_sprite[i] ? game_call<GameFn::mem_alloc_2>(UiControl::kBytes, 0u, 0u) : 0u);
    objects.push_back(object(i));
  }
  // Records and nodes start at the same addresses on each call, so a later call replaces the
  // earlier list.
  wr32(kLocation + location_list(LocationList::placed), make_list(objects, kNodes));
}

void LocationScreenTest::set_item_row(const std::vector<std::uint32_t>& ids, bool with_sprites) {
  for (std::uint32_t i = 0; i < ids.size(); ++i) {
    const std::uint32_t item = kLocationTestItemRow + i * kLocationPanelItemBytes;
    wr32(item, ids[i]);
    wr32(item + 4, 0);
    wr32(item + 8,
         with_sprites ? game_call<GameFn::mem_alloc_2>(UiControl::kBytes, 0u, 0u) : 0u);
  }
  // The count follows the ids given, so a shorter row hides the entries of a longer one before it.
  kLocationPanelItemCount.set(static_cast<std::uint32_t>(ids.size()));
}
