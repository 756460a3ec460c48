/*
 * Turns one frame's mouse state and keyboard command into panel actions and tells the frame loop
 * whether its view pass must end. The mouse is read first, hover finds the element under the
 * pointer, and a click goes to that element or, beside all elements, to the scanner. After that
 * the whole panel is searched for buttons whose timed release has come, so a screen button acts
 * through run_timed_elements and not through the click itself. Outcomes travel by the return value
 * and by shared state: the current view, the redraw request, and the leave flag with the next
 * mode.
 */
#include "game/space/screen7/space_input_step.h"

#include <optional>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/space/scene/panel_records.h"
#include "game/space/scene/space_scene_records.h"

namespace {

// Data of the game's executable.
constexpr std::uint32_t kMode9EntryPalette = 0x4FB7AE;
constexpr std::uint32_t kMode7ReturnPalette = 0x4FB7B9;
constexpr std::uint32_t kMode7ReturnSound = 0x4FB7C4;

constexpr std::uint8_t kWholePaletteFlags = 97;
constexpr std::int32_t kScreenRight = 639, kScreenBottom = 479;
constexpr std::uint32_t kCommandBlock = 348;
constexpr std::int32_t kClickSoundGroup = 8;

constexpr std::int32_t kButtonKind = 1;
constexpr std::int32_t kViewButtonKind = 5;
constexpr std::int32_t kPushButtonKind = 7;
// These numbers are positions in a panel's element list, compared with the loop index in
// run_timed_elements. Elements moved within any view's panel would give the leave, mode-9 or
// computer control action to another button.
constexpr std::uint32_t kLeaveSpaceButton = 0;
constexpr std::uint32_t kMode9Button = 1;
constexpr std::uint32_t kComputerControlButton = 34;

// A pressed button takes no second click for this long; view 4 lets its
// list be stepped through twice as fast.
constexpr std::int32_t kButtonRepeatDelay = 72;
constexpr std::int32_t kListViewButtonRepeatDelay = 36;
constexpr std::int32_t kListView = 4;

// Back-from-mode-9 results: 0 leaves to the game, 254, 255 and 510 leave
// with that mode.
constexpr std::int32_t kLeaveModeMask = 0xFE;
constexpr std::int32_t kLeaveModeGroup = 254;
constexpr std::int32_t kPlayerGoneMode = 510;

// The borders themselves do not count: a rectangle from 100 to 200 answers x from 101 to 199. An
// inactive element is not hit at all.
bool pointer_inside(const PanelElement& element, std::int32_t x, std::int32_t y) {
  const PanelItemRect rect = element.hit_rect();
  return element.active().get() != 0 && rect.left().get() < x && x < rect.right().get() &&
         rect.top().get() < y && y < rect.bottom().get();
}

// The element under the pointer after the hover routines of every element
// there ran; a button ends the search.
std::optional<PanelElement> hover(const SpacePanel& panel, const MouseInput& mouse) {
  std::optional<PanelElement> hit;
  const std::int32_t x = mouse.x().get(), y = mouse.y().get();
  for (std::uint32_t i = 0; i < panel.element_count().get(); ++i) {
    const PanelElement element = panel_element(panel, i);
    if (!pointer_inside(element, x, y)) continue;
    // Where elements overlap, a later one replaces an earlier one, so the last hit gets the click
    // unless a button stopped the search before it.
    hit = element;
    // The drawing routine has a separate switch and receives the item, while the hover routine is
    // switched by its own address and receives the element.
    if (element.hover_draw().get() != 0)
      game_call_address(element.hover_draw_routine().get(), element.item().get());
    if (element.hover_routine().get() != 0)
      game_call_address(element.hover_routine().get(), element.address());
    if (element.kind().get() == kButtonKind) break;
  }
  return hit;
}

// Without this the next frame could take the same click again.
void forget_click(const MouseInput& mouse) {
  mouse.click_time().set(0);
  mouse.double_click().set(0);
  mouse.armed().set(0);
}

void call_if_set(std::uint32_t routine, std::uint32_t argument) {
  if (routine != 0) game_call_address(routine, argument);
}

// The click's routines in their order; true when a view was chosen.
bool click_element(const PanelElement& element, const MouseInput& mouse) {
  const std::int32_t now = static_cast<std::int32_t>(game_clock());
  // The lock includes its last tick: a button clicked at tick 1000 is locked until 1072 and
  // answers again from 1073, or from 1037 in view 4. A click during the lock is flushed, so it
  // does not act later.
  if (now <= element.lock_until().get()) {
    game_call<GameFn::mouse_input_flush_clicks>(mouse.address());
    return false;
  }
  const std::uint32_t item = element.item().get();
  if (element.click_sound().get() != 0)
    game_call<GameFn::sound_play_effect_kind>(element.click_sound().get(), 1u, kClickSoundGroup,
                                              std::uint8_t{0},
                                              game_call<GameFn::get_sound_volume_2>());
  // The order matters to the routines: the click routine first, then the release of the other
  // buttons in the ring, then the two that follow a click. An address of 0 stands for no routine.
  call_if_set(element.click_routine().get(), item);
  if (element.ring_next().get() != 0)
    game_call<GameFn::panel_ring_release_others>(element.address());
  call_if_set(element.after_click_routine().get(), item);
  call_if_set(element.last_click_routine().get(), item);
  bool view_chosen = false;
  if (element.kind().get() == kViewButtonKind) {
    // Only the number changes here. The true result ends the pass, and the next pass draws the
    // panel of the new view.
    SpaceFrameState::current_view.set(
        static_cast<std::int32_t>(game_call<GameFn::panel_item_get_view>(item)));
    view_chosen = true;
  } else if (element.kind().get() == kButtonKind) {
    const bool list_view = SpaceFrameState::current_view.get() == kListView;
    // The delay counts from the tick read before the routines ran, so time spent in them uses up
    // part of it.
    element.lock_until().set(now + (list_view ? kListViewButtonRepeatDelay : kButtonRepeatDelay));
  }
  forget_click(mouse);
  return view_chosen;
}

// A click beside every element picks the ship whose scanner mark is there.
void click_beside_elements(const MouseInput& mouse) {
  if (Mode7Screen(kMode7ScreenPointer.get()).scanner_shown().get() != 0) {
    // The mouse record itself serves as the point, since the scanner search reads x and y at its
    // offsets 12 and 16. The result is an index into the ship list, with -1 for none.
    const auto ship = static_cast<std::int32_t>(
        game_call<GameFn::scanner_ship_at_point>(mouse.address()));
    if (ship != -1) game_call<GameFn::ship_select>(ship);
  }
  if (mouse.armed().get() != 0 || mouse.active().get() != 0) forget_click(mouse);
}

// Only requests the exit: the current frame still runs to its end, and space_frame_loop returns
// this mode afterwards.
void leave_with(std::int32_t mode) {
  SpaceFrameState::leave.set(1);
  kSpaceNextMode.set(mode);
}

void show_whole_screen(std::uint32_t palette) {
  game_call<GameFn::clear_screen>(0u);
  game_call<GameFn::apply_palette_resource>(palette, kWholePaletteFlags);
  game_call<GameFn::mark_rect_dirty>(0, 0, kScreenRight, kScreenBottom);
}

void leave_space_screens() {
  const std::uint8_t flags = kSpaceScreenFlags.get();
  // Mode 9 is taken down here only if it was set up and this screen was not entered from it;
  // otherwise its set-up is left standing.
  if ((flags & kMode9SetUp) != 0 && (flags & kMode7FromMode9) == 0)
    game_call<GameFn::space_mode9_teardown>();
  leave_with(0);
}

// The mode-9 screen, run to its end inside this step; true when the pass
// must end.
bool switch_to_mode9() {
  const std::uint32_t player = ShipList(kShipListPointer.get()).player().get();
  // Mode 9 is not entered without a player's ship; the space screens are left with mode 510
  // instead.
  if (player == 0 || ShipRecord(player).removed().get() != 0) {
    leave_with(kPlayerGoneMode);
    return true;
  }
  // Having come from mode 9, this screen leaves with that mode as the next one, so the two loops
  // do not nest ever deeper.
  if ((kSpaceScreenFlags.get() & kMode7FromMode9) != 0) {
    leave_with(kMode9SpaceScreen);
    return true;
  }
  kSpaceScreenFlags.set(kSpaceScreenFlags.get() | kMode9FromMode7);
  std::int32_t result = 0;
  // Once set up, mode 9 needs only its palette and its frame loop; otherwise run_space_mode9 is
  // called.
  if ((kSpaceScreenFlags.get() & kMode9SetUp) != 0) {
    show_whole_screen(kMode9EntryPalette);
    result = static_cast<std::int32_t>(game_call<GameFn::space_mode9_frame_loop>());
  } else {
    result = static_cast<std::int32_t>(game_call<GameFn::run_space_mode9>());
  }
  // The mask drops the lowest bit and everything above the low byte, so 254, 255 and 510 (0x1FE)
  // all give 254. Zero needs its own test.
  if (result == 0 || (result & kLeaveModeMask) == kLeaveModeGroup) {
    leave_with(result);
    return true;
  }
  show_whole_screen(kMode7ReturnPalette);
  game_call<GameFn::sound_play_effect_kind>(kMode7ReturnSound, 0u, kClickSoundGroup,
                                            std::uint8_t{1},
                                            game_call<GameFn::get_sound_volume_2>());
  // Mode 9 has drawn over the frame. The request ends the pass by itself, so false can be returned
  // here, and the next pass draws the panel and restarts the frame timing.
  SpaceFrameState::redraw_request.set(1);
  return false;
}

// The released buttons' screen-level actions; true when the pass must end.
bool run_timed_elements(const SpacePanel& panel) {
  bool ends_pass = false;
  for (std::uint32_t i = 0; i < panel.element_count().get(); ++i) {
    const PanelElement element = panel_element(panel, i);
    const std::uint32_t item = element.item().get();
    if (element.kind().get() == kButtonKind) {
      // Only the low byte of the result counts. Zero means that this button has nothing to carry
      // out in this frame.
      if ((game_call<GameFn::panel_update_timed_element>(item) & 0xFF) == 0) continue;
      if (i == kLeaveSpaceButton) {
        leave_space_screens();
        ends_pass = true;
      } else if (i == kMode9Button) {
        // The call stands first so that it runs even when an earlier button has already ended the
        // pass.
        ends_pass = switch_to_mode9() || ends_pass;
      }
    } else if (element.kind().get() == kPushButtonKind) {
      // The update runs for each push button because it stands before the index test; only element
      // 34 has an action here.
      if ((game_call<GameFn::panel_update_timed_bitmaps>(item) & 0xFF) != 0 &&
          i == kComputerControlButton)
        game_call<GameFn::mode7_toggle_computer_control>(
            Mode7Screen(kMode7ScreenPointer.get()).toggle_item().get());
    }
  }
  return ends_pass;
}

}  // namespace

std::uint8_t space_input_step(std::uint32_t panel_address) {
  const SpacePanel panel(panel_address);
  const MouseInput mouse = kMode7Mouse;
  bool ends_pass = false;
  game_call<GameFn::mouse_input_read>(mouse.address());
  game_call<GameFn::space_handle_command>(ShipList(kShipListPointer.get()).player().get() +
                                          kCommandBlock);
  const std::optional<PanelElement> hit = hover(panel, mouse);
  if (mouse.double_click().get() != 0 || mouse.active().get() != 0) {
    if (hit)
      ends_pass = click_element(*hit, mouse);
    else
      click_beside_elements(mouse);
  }
  // The timed elements must be run in every frame, so the call stands before the flag that could
  // skip it.
  ends_pass = run_timed_elements(panel) || ends_pass;
  return ends_pass ? 1 : 0;
}
