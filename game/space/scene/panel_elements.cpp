/*
 * Elements are prepared here before a panel is drawn or clicked: a blank record first, then ring
 * links between neighbours in the panel's list. The links and the deselection work directly on
 * guest records laid out one after another, and none of these routines redraws anything.
 */
#include "game/space/scene/panel_elements.h"

#include "game/space/scene/panel_records.h"
#include "runtime/machine/interrupts.h"

void panel_element_init(std::uint32_t element_address) {
  const PanelElement element(element_address);
  element.active().set(1);
  const PanelItemRect hit = element.hit_rect();
  hit.left().set(0);
  hit.top().set(0);
  hit.right().set(0);
  hit.bottom().set(0);
  // Kind 0 has no draw operation, and the element is already active, so a builder must set the
  // kind before panel_draw_panel walks the list.
  element.kind().set(0);
  element.item().set(0);
  element.click_sound().set(0);
  element.lock_until().set(0);
  element.spare_byte(0).set(0);
  element.spare_byte(1).set(0);
  element.name().set(0);
  element.hover_routine().set(0);
  element.click_routine().set(0);
  element.after_click_routine().set(0);
  element.last_click_routine().set(0);
  element.ring_next().set(0);
  element.hover_draw().set(0);
  element.hover_draw_routine().set(0);
  element.spare_word().set(0);
}

void panel_elements_link_ring(std::uint32_t panel_address, std::uint32_t first,
                              std::uint32_t last) {
  // (0, 0) would wrap the loop's bound last - 1 around.
  if (last < first || (first == 0 && last == 0)) return;
  const SpacePanel panel(panel_address);
  // With 3 and 5 the loop links 3 to 4 and 4 to 5, and the line after it closes 5 back to 3. Equal
  // indices other than 0 skip the loop and link the element to itself.
  for (std::uint32_t i = first; i < last; ++i) {
    panel_element(panel, i).ring_next().set(panel_element(panel, i + 1).address());
    rt_poll_if_requested();
  }
  panel_element(panel, last).ring_next().set(panel_element(panel, first).address());
}

std::int32_t panel_item_get_view(std::uint32_t button) {
  return PanelViewButton(button).view().get();
}

void panel_view_buttons_deselect(std::uint32_t first_button, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) {
    PanelViewButton(first_button + PanelViewButton::kBytes * i).selected().set(0);
    rt_poll_if_requested();
  }
}
