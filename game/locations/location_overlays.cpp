/*
 * Draws debug line work over the location frame and runs an object inspector. Each drawing pass
 * first sets the clip to the full frame, then sends its segments through one small line helper.
 * The outline pass also calls the label routine once per area, which in turn uses the debug text
 * routine. Boxes and crosses walk the same boxed object list. The inspector draws no lines: it
 * flips the switch of the object marks and opens a watch window or a message box.
 */
#include "game/locations/location_overlays.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/debug/monitor_records.h"
#include "game/records/ui_control.h"
#include "game/locations/location_screen_redraw.h"
#include "game/locations/route_records.h"
#include "game/records/walk_area_records.h"
#include "game/screen/frame_globals.h"
#include "game/shell/node_pool.h"
#include "game/location_objects/location_lists.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Enough for any 32-bit id in decimal: the longest, -2147483648, takes 11 characters and the
// terminator.
constexpr std::uint32_t kLabelTextBytes = 16;
constexpr std::uint32_t kDecimal = 10;
constexpr std::int32_t kLabelStartMin = 10000;
constexpr std::int32_t kLabelStartMax = -1;
constexpr std::uint8_t kAreaEnabled = 1;

// The whole frame as the clip of the primitives and of the lines.
void clip_to_frame() {
  // The last column and row, so a pitch of 640 and a height of 480 give 639 and 479.
  const std::uint32_t right = rd32(kScreenPitch) - 1;
  const std::uint32_t bottom = rd32(kScreenHeight) - 1;
  game_call<GameFn::set_clip_bounds>(0u, 0u, right, bottom);
  // set_clip_rect takes its rectangle by guest address, so the bounds are laid out in guest memory
  // as left, top, right, bottom.
  const GuestFrame clip(16);
  wr32(clip.address() + 0, 0);
  wr32(clip.address() + 4, 0);
  wr32(clip.address() + 8, right);
  wr32(clip.address() + 12, bottom);
  game_call<GameFn::set_clip_rect>(clip.address());
}

void line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
          std::uint32_t colour) {
  game_call<GameFn::draw_line_in_clip>(x1, y1, x2, y2, colour);
}

std::uint32_t area_colour(std::int32_t id) {
  const std::uint32_t flag = game_call<GameFn::area_flag_pointer>(id);
  // A null flag pointer is tested first, so address 0 is not read; it counts as not enabled, like
  // a flag byte other than 1.
  return flag != 0 && rd8(flag) == kAreaEnabled ? kEnabledAreaColour : kOtherAreaColour;
}

// Calls `visit` with each object of the location's boxed list.
template <typename Visit>
void for_each_boxed_object(Visit visit) {
  // The next link is read after the visit returns, so a visitor must not unlink or free the node
  // it is called for.
  for (std::uint32_t node = location_list_head(LocationList::boxed); node != 0;
       node = rd32(node + kListNodeNext))
    visit(rd32(node + kListNodeData));
}

}  // namespace

void draw_area_outlines() {
  clip_to_frame();
  const AreaTable table(current_area_table().get());
  for (std::int16_t i = 0; i < table.count().get(); ++i) {
    const AreaEntry entry = table.entry(i);
    const AreaRecord area = entry.area();
    const std::int32_t n = area.vertex_count().get();
    const std::uint32_t colour = area_colour(entry.id().get());
    for (std::int32_t k = 0; k < n; ++k) {
      const AreaVertex from = area.vertex(k);
      // The modulo closes the outline: with n = 4 the last pass, k = 3, joins vertex 3 to vertex
      // 0.
      const AreaVertex to = area.vertex((k + 1) % n);
      line(from.x().get(), from.y().get(), to.x().get(), to.y().get(), colour);
    }
    game_call<GameFn::draw_area_label>(entry.address());
  }
}

void draw_area_label(std::uint32_t entry_address) {
  const AreaEntry entry(entry_address);
  const AreaRecord area = entry.area();
  const std::int32_t n = area.vertex_count().get();
  // An outline without vertices has no centre: it gets no label.
  if (n <= 0) return;
  // The bounds start inside out, so the first vertex with coordinates from 0 to 9999 replaces all
  // four.
  std::int32_t x_min = kLabelStartMin, y_min = kLabelStartMin;
  std::int32_t x_max = kLabelStartMax, y_max = kLabelStartMax;
  for (std::int32_t k = 0; k < n; ++k) {
    const AreaVertex vertex = area.vertex(k);
    x_min = std::min<std::int32_t>(x_min, vertex.x().get());
    y_min = std::min<std::int32_t>(y_min, vertex.y().get());
    x_max = std::max<std::int32_t>(x_max, vertex.x().get());
    y_max = std::max<std::int32_t>(y_max, vertex.y().get());
  }
  const GuestFrame text(kLabelTextBytes);
  game_call<GameFn::itoa>(entry.id().get(), text.address(), kDecimal);
  // The centre is the minimum plus half the extent, fraction dropped: x from 100 to 205 gives 100
  // + 52 = 152.
  game_call<GameFn::draw_debug_label>(
      text.address(), static_cast<std::int16_t>(x_min + (x_max - x_min) / 2),
      static_cast<std::int16_t>(y_min + (y_max - y_min) / 2));
}

void draw_debug_label(std::uint32_t text, std::uint32_t x, std::uint32_t y) {
  game_call<GameFn::set_text_colours>(kDebugLabelColour, kDebugLabelShadow);
  game_call<GameFn::select_font>(kDebugLabelFont);
  // The casts read the low halves as signed, so 0xFFFF becomes -1 whatever the upper bits hold.
  game_call<GameFn::draw_text>(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), text);
}

void draw_route_path(std::int32_t count, std::uint32_t points) {
  clip_to_frame();
  mark_whole_frame_dirty();
  // A route of count points has count - 1 segments; with 0 or 1 points nothing is drawn, yet the
  // frame is still marked and flushed.
  for (std::int32_t i = 0; i < count - 1; ++i) {
    const RoutePoint from = route_point(points, i);
    const RoutePoint to = route_point(points, i + 1);
    line(from.x().get(), from.y().get(), to.x().get(), to.y().get(), kRouteColour);
  }
  game_call_named_entry<GameFn::N_hr_flush>();
}

void draw_object_boxes() {
  clip_to_frame();
  for_each_boxed_object([](std::uint32_t object) {
    const std::uint32_t sprite = rd32(object + kObjectSprite);
    // Leaves only this visit; the walk goes on with the next object.
    if (sprite == 0) return;
    const UiControl box(sprite);
    const std::int32_t x0 = box.left().get(), y0 = box.top().get();
    const std::int32_t x1 = box.right().get(), y1 = box.bottom().get();
    line(x0, y0, x1, y0, kObjectOverlayColour);
    line(x0, y1, x1, y1, kObjectOverlayColour);
    line(x0, y0, x0, y1, kObjectOverlayColour);
    line(x1, y0, x1, y1, kObjectOverlayColour);
  });
}

void draw_object_marks() {
  clip_to_frame();
  for_each_boxed_object([](std::uint32_t object) {
    const std::int32_t x = rds32(object + kObjectX);
    const std::int32_t y = rds32(object + kObjectY);
    // With an arm of 3, an object at (100, 50) gets a line from x 97 to 103 and one from y 47 to
    // 53.
    line(x - kObjectMarkArm, y, x + kObjectMarkArm, y, kObjectOverlayColour);
    line(x, y - kObjectMarkArm, x, y + kObjectMarkArm, kObjectOverlayColour);
  });
}

void debug_object_inspect() {
  if (!monitor_set_up()) return;
  const GuestFrame answer(kInspectAnswerBytes);
  if (game_call<GameFn::debug_monitor_query_box>(kInspectPrompt, 0, answer.address(),
                                                 kInspectAnswerLength) == 0)
    return;
  // An answer that is no number names no object.
  const GuestFrame id(4);
  // sscanf leaves its target untouched when nothing matches, so this -1 is then the id that
  // object_resolve gets.
  wr32(id.address(), 0xFFFFFFFFu);
  game_call<GameFn::sscanf>(answer.address(), kInspectIdFormat, id.address());
  const std::uint32_t object = game_call<GameFn::object_resolve>(rds32(id.address()));
  const std::uint32_t marks = kObjectMarkOverlay.address();
  // Flips bit 0 alone, so a second run undoes the first. This happens whether or not the id named
  // an object, but not when the query box returned 0.
  wr8(marks, rd8(marks) ^ 1);
  if (object != 0)
    game_call<GameFn::debug_monitor_watch_window>(kInspectFieldTable, object);
  else
    game_call<GameFn::debug_monitor_message_box>(kInspectNoObject);
}
