#include "game/space/screen9/mode9_frame_loop.h"

#include <optional>

#include "game/binding/game_function.h"
#include "game/debug/key_polling.h"
#include "game/planets/library_chop.h"
#include "game/records/game_clock.h"
#include "game/shell/guest_format.h"
#include "game/space/scene/panel_records.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/screen9/mode9_frame_support.h"
#include "game/space/screen9/mode9_readouts.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"

namespace {

// Data of the game's executable: the screen's background sound, the clock
// units per counted step of the leave countdown (f64), the format of panel
// 1's figure, and the palettes and sound of the hand-over to the mode-7
// screen and back.
constexpr std::uint32_t kMode9LoopSound = 0x4F7913;
constexpr std::uint32_t kCountdownStepUnits = 0x4F791E;
constexpr std::uint32_t kStockFormat = 0x4F7926;
constexpr std::uint32_t kMode7HandOverPalette = 0x4F7929;
constexpr std::uint32_t kMode9ReturnPalette = 0x4F7934;
constexpr std::uint32_t kMode9ReturnSound = 0x4F793F;

constexpr std::uint8_t kScreenPaletteFlags = 33;
constexpr std::int32_t kMode9ScreenRight = 639, kMode9ScreenBottom = 479;
constexpr std::int32_t kMode9SoundGroup = 8;
constexpr std::uint32_t kMode9PanelButtons = 5;

// Clock units between simulation steps, palette steps and blink phases, and
// after a click before the same element takes another.
constexpr std::int32_t kSimulationPeriod = 18;
constexpr std::int32_t kPaletteStepPeriod = 18;
constexpr std::int32_t kLampBlinkPeriod = 36;
constexpr std::int32_t kElementClickSpacing = 145;

// The effects queued while the leave countdown shows these steps.
struct CountdownCue {
  std::int32_t steps, effect;
};
constexpr CountdownCue kCountdownCues[] = {{15, 88}, {10, 87}, {5, 89}};

// Elements that every panel has at the same index.
constexpr std::uint32_t kMode9LeaveButton = 0;
constexpr std::uint32_t kMode7ScreenButton = 1;
constexpr std::uint32_t kComputerControlToggle = 3;

// Modes that end the space screens: 0 back to the game, 254, 255 and 510.
constexpr std::int32_t kEndModeMask = 0xFE;
constexpr std::int32_t kEndModeGroup = 254;
constexpr std::int32_t kMode9ShipLostMode = 510;

// Panel 1 shows one figure of the player's systems in this box.
constexpr std::uint32_t kStockPanel = 1;
constexpr std::int32_t kStockLeft = 350, kStockTop = 336, kStockRight = 420, kStockBottom = 350;
constexpr std::uint32_t kStockTextBytes = 32;

constexpr std::uint32_t kMode9EscapeKey = 27;

std::int32_t mode9_clock() { return static_cast<std::int32_t>(game_clock()); }

bool pointer_over_element(const PanelElement& element, std::int32_t x, std::int32_t y) {
  const PanelItemRect rect = element.hit_rect();
  return rect.left().get() < x && x < rect.right().get() && rect.top().get() < y &&
         y < rect.bottom().get();
}

bool is_system_gauge(const PanelElement& element) {
  return element.kind().get() == static_cast<std::int32_t>(PanelKind::gauge);
}

// The click of the mouse record: its event and click bytes, and the click
// state that a handled or refused click forgets.
bool mode9_click_pending(const MouseInput& mouse) {
  return mouse.double_click().get() != 0 || mouse.active().get() != 0;
}
void forget_mode9_click(const MouseInput& mouse) {
  mouse.double_click().set(0);
  mouse.armed().set(0);
  mouse.click_time().set(0);
}

void call_element_routine(std::uint32_t routine, std::uint32_t argument) {
  if (routine != 0) game_call_address(routine, argument);
}

void play_mode9_sound(std::uint32_t name) {
  game_call<GameFn::sound_play_effect_kind>(name, 0u, kMode9SoundGroup, std::uint8_t{1},
                                            game_call<GameFn::get_sound_volume_2>());
}

void show_mode9_whole_screen(std::uint32_t palette) {
  game_call<GameFn::apply_palette_resource>(palette, kScreenPaletteFlags);
  game_call<GameFn::mark_rect_dirty>(0, 0, kMode9ScreenRight, kMode9ScreenBottom);
}

// Computer control off everywhere with the panels locked keeps the
// simulation step from running on this screen.
void hold_while_locked() {
  if (kComputerControlOption.get() == 0 && kSpacePanelsLocked.get() != 0) kMode9Hold.set(1);
}

class Mode9FrameLoop {
 public:
  // `locals`: guest memory for the blink colour (4 bytes, handed to the
  // lamp lookup) and panel 1's text.
  Mode9FrameLoop(const Mode9Screen& screen, std::uint32_t locals)
      : screen_(screen), blink_colour_(locals), stock_text_(locals + 4) {
    blink_colour_.set(0);
  }

  static constexpr std::uint32_t kLocalBytes = 4 + kStockTextBytes;

  void run() {
    while (running_ && SpaceFrameState::leave.get() == 0) {
      draw_current_panel();
      while (!redraw_ && SpaceFrameState::leave.get() == 0 &&
             SpaceFrameState::redraw_request.get() == 0)
        run_frame();
    }
  }

 private:
  SpacePanel panel() const { return screen_.panel(current_panel_); }
  MouseInput mouse() const { return screen_.mouse(); }

  void draw_current_panel() {
    const std::uint32_t buttons = screen_.panel_button_items().get();
    game_call<GameFn::panel_view_buttons_deselect>(buttons, kMode9PanelButtons);
    PanelViewButton(buttons + PanelViewButton::kBytes * current_panel_).selected().set(1);
    game_call<GameFn::panel_clear_fixed_areas>();
    game_call<GameFn::panel_draw_panel>(panel().address());
    redraw_ = false;
    kCurrentSpaceScreen.set(kMode9SpaceScreen);
    SpaceFrameState::redraw_request.set(0);
    blink_colour_.set(0);
  }

  void run_frame() {
    step_simulation();
    count_down_leave_request();
    step_blink_phase();
    step_palette();
    game_call<GameFn::mouse_input_read>(mouse().address());
    handle_escape();
    draw_systems();
    game_call_named_entry<GameFn::N_hr_flush>();
    game_call<GameFn::sound_service_queues>();
    const std::optional<std::uint32_t> hovered = hover();
    if (hovered) click(*hovered);
    run_timed_actions();
    pass_end_.finish_pass();
  }

  void step_simulation() {
    if (kMode9Hold.get() != 0 || (kSpaceScreenFlags.get() & kSpaceSceneSetUp) == 0 ||
        !game_clock_passed(next_step_))
      return;
    game_call<GameFn::space_frame_step>();
    next_step_ = game_clock_after(kSimulationPeriod);
  }

  void count_down_leave_request() {
    const std::int32_t deadline = kSpaceLeaveRequest.get();
    if (deadline == 0) return;
    if (game_clock_passed(deadline)) {
      running_ = false;
      kSpaceNextMode.set(kMode9ShipLostMode);
      SpaceFrameState::leave.set(1);
      return;
    }
    const std::int32_t steps =
        chop_to_int32(static_cast<long double>(wrapping_sub(deadline, mode9_clock())) /
                      static_cast<long double>(rdf64(kCountdownStepUnits)));
    for (const CountdownCue& cue : kCountdownCues)
      if (steps == cue.steps) game_call<GameFn::sound_queue_effect>(cue.effect, std::uint8_t{0});
  }

  void step_blink_phase() {
    if (blink_colour_.get() == 0 || !game_clock_passed(next_blink_)) return;
    blink_phase_ = 1 - blink_phase_;
    next_blink_ = game_clock_after(kLampBlinkPeriod);
  }

  void step_palette() {
    if (game_clock_passed(next_palette_) && SpaceFrameState::leave.get() == 0) {
      rotate_mode9_palette_ranges();
      game_call<GameFn::panel_set_system_lamps>(panel().address());
      if (blink_colour_.get() != 0)
        game_call<GameFn::palette_blink_lamp>(blink_colour_.get(), blink_phase_);
      palette_changed_ = true;
      next_palette_ = game_clock_after(kPaletteStepPeriod);
    }
    if (!palette_changed_) return;
    if (SpaceFrameState::leave.get() == 0) game_call<GameFn::palette_flush_cycle_queue>();
    palette_changed_ = false;
  }

  // Esc opens the confirmation box, which ends the game itself on a yes and
  // does nothing while it is not allowed; either way the panel is redrawn.
  void handle_escape() {
    const KeyEvent key(game_call<GameFn::key_poll_record>());
    if (key.character().get() != kMode9EscapeKey) return;
    game_call<GameFn::space_confirm_box>();
    game_call_named_entry<GameFn::N_hr_flush>();
    redraw_ = true;
  }

  void draw_systems() {
    const ShipSystemSet set(kPlayerShipSystemsPointer.get());
    game_call<GameFn::panel_draw_gauge_readouts>(set.regulators().address());
    game_call<GameFn::ship_systems_step>(set.address());
    game_call<GameFn::panel_redraw_changed_gauges>(panel().address());
    if (current_panel_ != kStockPanel) return;
    // The word at +160 of the set, in the regulators' block.
    format_guest_words_into(stock_text_, kStockTextBytes, kStockFormat,
                            set.regulators().store_setting(0).get());
    game_call<GameFn::fill_screen_rect>(kStockLeft, kStockTop, kStockRight, kStockBottom, 0u);
    game_call<GameFn::draw_status_text>(kStockLeft, kStockTop, stock_text_);
    game_call<GameFn::mark_rect_dirty>(kStockLeft, kStockTop, kStockRight, kStockBottom);
  }

  // The first active element strictly around the pointer that takes clicks
  // again (a gauge always does): its readouts or its hover routine. The
  // index of the element, none when the pointer is over no such element.
  std::optional<std::uint32_t> hover() {
    const SpacePanel panel = this->panel();
    const std::int32_t x = mouse().x().get(), y = mouse().y().get();
    for (std::uint32_t i = 0; i < panel.element_count().get(); ++i) {
      const PanelElement element = panel_element(panel, i);
      if (element.active().get() == 0 || !pointer_over_element(element, x, y)) continue;
      if (!game_clock_passed(element.lock_until().get()) && !is_system_gauge(element)) continue;
      hover_element(element);
      return i;
    }
    if (mouse().armed().get() != 0 || mouse().active().get() != 0) forget_mode9_click(mouse());
    // Cleared in the frame only: the screen keeps the last readouts until
    // something marks those rows.
    clear_mode9_readout_rows();
    return std::nullopt;
  }

  void hover_element(const PanelElement& element) {
    if (is_system_gauge(element)) {
      const std::uint32_t system = GaugeItem(element.item().get()).system().get();
      game_call<GameFn::mode9_draw_readouts>(system, static_cast<std::uint8_t>(readouts_shown_ ? 1 : 0));
      readouts_shown_ = true;
      game_call<GameFn::system_lamp_index_into>(blink_colour_.address(), system);
    } else {
      blink_colour_.set(0);
      if (readouts_shown_) {
        clear_mode9_readout_rows();
        mark_mode9_readout_block();
        readouts_shown_ = false;
      }
    }
    call_element_routine(element.hover_routine().get(), element.address());
  }

  void click(std::uint32_t index) {
    const PanelElement element = panel_element(panel(), index);
    if (!game_clock_passed(element.lock_until().get()) && !is_system_gauge(element)) return;
    if (!mode9_click_pending(mouse())) return;
    const std::uint32_t item = element.item().get();
    if (element.click_sound().get() != 0)
      game_call<GameFn::sound_play_effect_kind>(element.click_sound().get(), 1u, kMode9SoundGroup,
                                                std::uint8_t{0},
                                                game_call<GameFn::get_sound_volume_2>());
    call_element_routine(element.after_click_routine().get(), item);
    call_element_routine(element.click_routine().get(), item);
    call_element_routine(element.last_click_routine().get(), item);
    element.lock_until().set(game_clock_after(kElementClickSpacing));
    if (is_system_gauge(element)) {
      game_call<GameFn::panel_slider_drag>(kPlayerShipSystemsPointer.get(), panel().address(),
                                           item);
      redraw_ = true;
    } else if (element.kind().get() == static_cast<std::int32_t>(PanelKind::view_button)) {
      current_panel_ = static_cast<std::uint32_t>(game_call<GameFn::panel_item_get_view>(item));
      // The panel button at the same place does not take the held click.
      panel_element(panel(), index).lock_until().set(element.lock_until().get());
      redraw_ = true;
    }
    forget_mode9_click(mouse());
  }

  void run_timed_actions() {
    const SpacePanel panel = this->panel();
    for (std::uint32_t i = 0; i < panel.element_count().get(); ++i) {
      const PanelElement element = panel_element(panel, i);
      const std::uint32_t item = element.item().get();
      const auto kind = static_cast<PanelKind>(element.kind().get());
      if (kind == PanelKind::toggle) {
        if ((game_call<GameFn::panel_update_timed_element>(item) & 0xFF) == 0) continue;
        if (i == kMode9LeaveButton) leave_space_screens();
        if (i == kMode7ScreenButton && run_mode7_screen()) return;
      } else if (kind == PanelKind::push_button) {
        if ((game_call<GameFn::panel_update_timed_bitmaps>(item) & 0xFF) != 0 &&
            i == kComputerControlToggle)
          toggle_computer_control();
      }
    }
  }

  void leave_space_screens() {
    const std::uint8_t flags = kSpaceScreenFlags.get();
    if ((flags & kSpaceSceneSetUp) != 0 && (flags & kMode9FromMode7) == 0)
      game_call<GameFn::space_teardown>();
    end_with(0);
  }

  void end_with(std::int32_t mode) {
    redraw_ = true;
    running_ = false;
    kSpaceNextMode.set(mode);
  }

  // Back to the mode-7 screen that entered this one, or the mode-7 screen
  // run inside this loop; true when it ran here, which ends this frame's
  // walk.
  bool run_mode7_screen() {
    if ((kSpaceScreenFlags.get() & kMode9FromMode7) != 0) {
      end_with(kMode7SpaceScreen);
      return false;
    }
    kMode9Hold.set(0);
    kSpaceScreenFlags.set(kSpaceScreenFlags.get() | kMode7FromMode9);
    std::int32_t result = 0;
    if ((kSpaceScreenFlags.get() & kSpaceSceneSetUp) != 0) {
      show_mode9_whole_screen(kMode7HandOverPalette);
      SpaceFrameState::redraw_request.set(1);
      result = static_cast<std::int32_t>(game_call<GameFn::space_frame_loop>());
    } else {
      result = static_cast<std::int32_t>(game_call<GameFn::run_space_mode7>());
    }
    if (result == 0) {
      end_with(0);
    } else if ((result & kEndModeMask) == kEndModeGroup) {
      end_with(result);
      SpaceFrameState::leave.set(1);
    } else {
      SpaceFrameState::leave.set(0);
      show_mode9_whole_screen(kMode9ReturnPalette);
      play_mode9_sound(kMode9ReturnSound);
    }
    redraw_ = true;
    hold_while_locked();
    return true;
  }

  void toggle_computer_control() {
    game_call<GameFn::mode9_toggle_computer_control>(screen_.toggle_item().get());
    game_call<GameFn::space_refresh_screen_panel>(static_cast<std::uint32_t>(kMode9SpaceScreen),
                                                  screen_.computer_control().get());
    redraw_ = false;
    running_ = true;
  }

  Mode9Screen screen_;
  GuestField<std::int32_t> blink_colour_;
  std::uint32_t stock_text_;
  std::uint32_t current_panel_ = 0;
  bool running_ = true;
  bool redraw_ = false;
  bool readouts_shown_ = false;
  bool palette_changed_ = false;
  std::int32_t blink_phase_ = 0;
  std::int32_t next_step_ = 0, next_blink_ = 0, next_palette_ = 0;
  Mode9PassEnd pass_end_;
};

void end_mode9_visit() {
  if (kMode9Hold.get() != 0) kMode9Hold.set(0);
  const ShipList ships(kShipListPointer.get());
  if (ships.address() != 0 && ships.player().get() != 0 &&
      ShipRecord(ships.player().get()).removed().get() != 0 &&
      (kSpaceNextMode.get() & kEndModeMask) != kEndModeGroup)
    kSpaceNextMode.set(kMode9ShipLostMode);
  game_call<GameFn::music_set_active>(std::uint8_t{0});
}

}  // namespace

std::int32_t space_mode9_frame_loop() {
  play_mode9_sound(kMode9LoopSound);
  hold_while_locked();
  GuestFrame locals(Mode9FrameLoop::kLocalBytes);
  Mode9FrameLoop(Mode9Screen(kMode9ScreenPointer.get()), locals.address()).run();
  end_mode9_visit();
  return kSpaceNextMode.get();
}
