/*
 * Attaches the click handlers to the panels' elements from one table. The loop writes each entry's
 * routine, as a guest address, into the last-click field of the elements in its range, on one
 * panel or on all of them. The element arrays must exist first, so mode7_build_panels calls this
 * after its builders have run.
 */
#include <cstdint>

#include "game/registry/registry.h"
#include "game/space/scene/panel_records.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/screen7/mode7_panels.h"

namespace {

// The routine of an element (or of a run of elements), on one panel or on
// all of them.
constexpr std::int32_t kEveryPanel = -1;
struct ElementRoutine {
  std::int32_t panel;
  std::uint32_t first, last;
  GameFn routine;
};

// The numbers are places within a panel, not item indices, and must follow the order in which the
// panel is built. No element is covered twice on the same panel, so the order of the entries does
// not matter.
constexpr ElementRoutine kElementRoutines[] = {
    {kEveryPanel, 16, 16, GameFn::mode7_fire_beams_button},
    {kEveryPanel, 17, 17, GameFn::mode7_fire_projectile_button},
    {kEveryPanel, 18, 18, GameFn::mode7_fire_all_button},
    {kEveryPanel, 19, 19, GameFn::mode7_camera_cycle_button},
    {kEveryPanel, 20, 20, GameFn::mode7_toggle_scanner_layout},
    {kEveryPanel, 26, 26, GameFn::scanner_zoom_in},
    {kEveryPanel, 27, 27, GameFn::scanner_zoom_out},
    {kEveryPanel, 28, 28, GameFn::space_locked_panel_click},
    {0, 29, 29, GameFn::mode7_panel_reset_values},
    {0, 30, 30, GameFn::mode7_panel_zero_values},
    {1, 33, 42, GameFn::mode7_spread_button},
    {3, 31, 31, GameFn::mode7_group7_button},
    {3, 32, 32, GameFn::mode7_toggle_groups_1_2_entry},
    {3, 33, 33, GameFn::mode7_countdown_button},
    {3, 35, 39, GameFn::mode7_profile_button},
    {4, 30, 36, GameFn::mode7_slot_row_click},
    {4, 37, 37, GameFn::mode7_slot_up_button},
    {4, 38, 38, GameFn::mode7_slot_down_button},
    {4, 39, 39, GameFn::mode7_slot_activate_button},
};

void give_routine(const SpacePanel& panel, const ElementRoutine& entry) {
  // `last` is included: 33 to 42 covers ten elements. It must stay below the panel's element
  // count.
  for (std::uint32_t element = entry.first; element <= entry.last; ++element)
    panel_element(panel, element).last_click_routine().set(guest_address_of(entry.routine));
}

}  // namespace

void mode7_panel_init_elements() {
  const Mode7Screen screen(kMode7ScreenPointer.get());
  for (const ElementRoutine& entry : kElementRoutines) {
    if (entry.panel != kEveryPanel) {
      give_routine(screen.panel(static_cast<std::uint32_t>(entry.panel)), entry);
      continue;
    }
    for (std::uint32_t view = 0; view < Mode7Screen::kPanels; ++view)
      give_routine(screen.panel(view), entry);
  }
}
