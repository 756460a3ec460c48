/*
 * Marks hub controls for redrawing by setting a flag on them; a field that holds 0 is passed over.
 */
#include "game/screens/mode0/mode0_state.h"

#include "game/records/ui_control.h"

void mode0_redraw(GuestField<std::uint32_t> control) {
  if (control.get() != 0) UiControl(control.get()).add_flags(kControlRedraw);
}

void mode0_redraw_log_rows() {
  for (std::uint32_t row = 0; row < kMode0ListRowCount; ++row) mode0_redraw(mode0_list_row(row));
}

void mode0_redraw_rows_and_panel() {
  mode0_redraw_log_rows();
  mode0_redraw(kMode0TextPanel);
}
