// The choice list: word-wrapped answers one under the other in a framed
// panel with two scroll buttons at its right border. The answer under the
// pointer shows in the highlight font, and a press on an answer ends the
// dialog loop with its index. Answers taller than the panel allows are shown
// through a window that the buttons scroll line by line. A screen may fix
// the list into a rectangle of its own, drawn on a plain background.
#pragma once

#include <cstdint>

#include "game/interface/dialog_root.h"
#include "runtime/machine/guest_record.h"

// `ChoiceList` (164 bytes, the caller's memory).
class ChoiceList : public UiDialog {
 public:
  static constexpr std::uint32_t kChoiceListBytes = 164;
  using UiDialog::UiDialog;

  constexpr GuestField<std::int32_t> answer_count() const { return field<std::int32_t>(132); }
  // One wrapped-line array per answer, then a 0 entry.
  constexpr GuestField<std::uint32_t> answers() const { return field<std::uint32_t>(136); }
  // The first shown answer and its first shown line.
  constexpr GuestField<std::int32_t> first_answer() const { return field<std::int32_t>(140); }
  constexpr GuestField<std::int32_t> first_line() const { return field<std::int32_t>(144); }
  // The answer in the highlight font; -1 none.
  constexpr GuestField<std::int32_t> highlighted() const { return field<std::int32_t>(148); }
  // The control the answers are drawn in; its children are the answers'
  // hit areas.
  constexpr GuestField<std::uint32_t> list() const { return field<std::uint32_t>(152); }
  constexpr GuestField<std::uint32_t> up_button() const { return field<std::uint32_t>(156); }
  constexpr GuestField<std::uint32_t> down_button() const { return field<std::uint32_t>(160); }
};

// The globals that outlive a list, in the game's data.
struct ChoiceListSettings {
  // The fixed layout: a rectangle of the screen (inclusive; left -1: no
  // fixed layout) and the point the scroll buttons are centred on.
  static constexpr GuestField<std::int16_t> layout_x0{0x502F6C};
  static constexpr GuestField<std::int16_t> layout_y0{0x502F6E};
  static constexpr GuestField<std::int16_t> layout_x1{0x502F70};
  static constexpr GuestField<std::int16_t> layout_y1{0x502F72};
  static constexpr GuestField<std::int16_t> layout_button_x{0x502F74};
  static constexpr GuestField<std::int16_t> layout_button_y{0x502F76};
  // Where the player last dragged a list to (x -1: nowhere); saved games
  // keep these words.
  static constexpr GuestField<std::int16_t> remembered_x{0x502F14};
  static constexpr GuestField<std::int16_t> remembered_y{0x502F16};
};

// The frame style whose border sizes a list in the fixed layout uses.
inline constexpr std::uint32_t kFixedChoiceListStyle = 0x502F4C;

// Game functions (arguments and results as the guest sees them).

// Stores the fixed layout (the low 16 bits of each value).
void set_choice_list_layout(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1,
                            std::uint32_t button_x, std::uint32_t button_y);
// Builds the list of the `count` answer texts at (x, y), or where the player
// last dragged one, or into the fixed layout; answers the list.
std::uint32_t open_choice_list(std::uint32_t list, std::int32_t x, std::int32_t y,
                               std::uint32_t texts, std::int32_t count);
// Frees the answers, remembers a dragged list's position and takes the list
// down; answers the record, which is the caller's to free.
std::uint32_t close_choice_list(std::uint32_t list);

// The list control's draw handler: the shown lines, the answers' hit areas
// made anew and the scroll buttons' states. `highlight` is 0 or the address
// of the new highlighted answer. Answers -2.
std::int32_t choice_list_draw(std::uint32_t list_control, std::uint32_t entry,
                              std::uint32_t highlight);
// A hit area's pointer-entered and pointer-left handlers: its answer is
// highlighted, or none, and the list drawn at once; answer -2.
std::int32_t choice_list_pointer_enter(std::uint32_t area, std::uint32_t entry,
                                       std::uint32_t event);
std::int32_t choice_list_pointer_leave(std::uint32_t area, std::uint32_t entry,
                                       std::uint32_t event);
// The scroll buttons' callbacks: one line up or down, a click and a redraw;
// answer -4, so that a held button goes on scrolling.
std::int32_t choice_list_scroll_up(std::uint32_t button, std::uint32_t entry, std::uint32_t event);
std::int32_t choice_list_scroll_down(std::uint32_t button, std::uint32_t entry,
                                     std::uint32_t event);
// The root's draw handler in the fixed layout: the plain background;
// answers -1.
std::int32_t choice_list_fill(std::uint32_t root, std::uint32_t entry, std::uint32_t event);
// The root's key handler: backspace replays the dialogue's voices; every key
// is swallowed (-2).
std::int32_t choice_list_key(std::uint32_t root, std::uint32_t entry, std::uint32_t key);
