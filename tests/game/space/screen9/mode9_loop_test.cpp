/*
 * Drives the mode-9 frame loop through run() while faked neighbours feed it input and time. The
 * fakes installed in SetUp share the fixture's frame counter: the mouse and key fakes look up
 * their scripts by it, and the sound fake advances it and ends the run. A test therefore fills the
 * scripts and places its elements after SetUp, calls run(), then asks for recorded calls, drawn
 * panels or counted sleeps. Scripts are keyed from zero, so entry 0 belongs to the first frame.
 */
#include "tests/game/space/screen9/mode9_loop_test.h"

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "game/debug/key_polling.h"
#include "game/records/game_clock.h"
#include "runtime/host/hires_pass.h"

namespace {

// Kept outside the fixture because the pacing takes a plain function pointer, which cannot carry a
// captured fixture. SetUp resets it but run() does not, so two runs in one test add up.
int g_loop_sleeps = 0;
void count_loop_sleep() { ++g_loop_sleeps; }

// Neighbours that need no scripted answer. The four that feed input, move the clock or count
// frames are left out here and get their own lambdas in SetUp.
const std::initializer_list<GameFn> kMode9LoopNeighbours = {
    kMode9HoverRoutine,
    kMode9ClickRoutine,
    kMode9AfterClickRoutine,
    kMode9LastClickRoutine,
    GameFn::sound_play_effect_kind,
    GameFn::get_sound_volume_2,
    GameFn::panel_clear_fixed_areas,
    GameFn::panel_draw_panel,
    GameFn::space_frame_step,
    GameFn::sound_queue_effect,
    GameFn::palette_rotate_range,
    GameFn::panel_set_system_lamps,
    GameFn::palette_blink_lamp,
    GameFn::palette_flush_cycle_queue,
    GameFn::space_confirm_box,
    GameFn::panel_draw_gauge_readouts,
    GameFn::ship_systems_step,
    GameFn::panel_redraw_changed_gauges,
    GameFn::fill_screen_rect,
    GameFn::draw_status_text,
    GameFn::mark_rect_dirty,
    GameFn::mode9_draw_readouts,
    GameFn::panel_slider_drag,
    GameFn::panel_update_timed_element,
    GameFn::panel_update_timed_bitmaps,
    GameFn::space_teardown,
    GameFn::apply_palette_resource,
    GameFn::space_frame_loop,
    GameFn::run_space_mode7,
    GameFn::mode9_toggle_computer_control,
    GameFn::space_refresh_screen_panel,
    GameFn::music_set_active,
};

}  // namespace

int Mode9LoopTest::sleeps() { return g_loop_sleeps; }

void Mode9LoopTest::SetUp() {
  SpaceTest::SetUp();
  for (const GameFn neighbour : kMode9LoopNeighbours) fake_neighbour(neighbour);
  const Mode9Screen screen = mode9_screen();
  for (std::uint32_t p = 0; p < Mode9Screen::kPanels; ++p) {
    screen.panel(p).element_count().set(kElementsPerPanel);
    screen.panel(p).elements().set(allocate(PanelElement::kBytes * kElementsPerPanel));
  }
  screen.panel_button_items().set(allocate(PanelViewButton::kBytes * Mode9Screen::kPanels));
  screen.toggle_item().set(allocate(PanelPushButton::kBytes));

  fake_neighbour(GameFn::mouse_input_read, [this](const RecordedCall&) {
    const MouseInput mouse = mode9_screen().mouse();
    // A frame without an entry leaves the mouse record untouched by this fake, so an earlier
    // position or click is not reset here. A test that wants a click to end scripts the next frame
    // with click false.
    const auto pointer = pointer_script_.find(frames_run_);
    if (pointer != pointer_script_.end()) {
      mouse.x().set(pointer->second.x);
      mouse.y().set(pointer->second.y);
      mouse.double_click().set(pointer->second.click ? 1 : 0);
    }
    return 0u;
  });
  fake_neighbour(GameFn::key_poll_record, [this](const RecordedCall&) {
    // The presence of the key counts and its mapped bool is ignored: an entry {3, false} still
    // presses Esc in the fourth frame.
    kKeyEvent.character().set(escape_frames_.contains(frames_run_) ? 27u : 0u);
    return kKeyEvent.address();
  });
  fake_neighbour(GameFn::rt_hook_hr_flush, [this](const RecordedCall&) {
    // The unsigned addition wraps, so a negative step turns the clock back: from 1000, a step of
    // -4 gives 996.
    set_game_clock(game_clock() + static_cast<std::uint32_t>(clock_step_));
    return 0u;
  });
  fake_neighbour(GameFn::sound_service_queues, [this](const RecordedCall&) {
    // The count goes up before the comparison, so run(1) leaves after one frame, and so does
    // run(0).
    if (++frames_run_ >= frames_) SpaceFrameState::leave.set(1);
    return 0u;
  });
  g_loop_sleeps = 0;
  set_pacing_sleeper(&count_loop_sleep);
  SpaceFrameState::leave.set(0);
  kSpaceNextMode.set(kMode9SpaceScreen);
  set_game_clock(1000);
}

void Mode9LoopTest::TearDown() {
  // Without this the counting function would stay installed for later tests that use the pacing.
  set_pacing_sleeper(nullptr);
  SpaceTest::TearDown();
}

std::int32_t Mode9LoopTest::run(int frames) {
  frames_ = frames;
  frames_run_ = 0;
  // The previous run in the same test left this flag set. The clock, by contrast, carries on from
  // where that run stopped.
  SpaceFrameState::leave.set(0);
  return static_cast<std::int32_t>(game_call<GameFn::space_mode9_frame_loop>());
}

PanelElement Mode9LoopTest::place(std::uint32_t panel, std::uint32_t index, PanelKind kind,
                                  std::int32_t left, std::int32_t top, std::int32_t right,
                                  std::int32_t bottom) const {
  // The index must stay below kElementsPerPanel, the size of the array SetUp allocated.
  const PanelElement placed = element(panel, index);
  placed.active().set(1);
  placed.kind().set(static_cast<std::int32_t>(kind));
  placed.hit_rect().left().set(left);
  placed.hit_rect().top().set(top);
  placed.hit_rect().right().set(right);
  placed.hit_rect().bottom().set(bottom);
  placed.item().set(allocate(PanelPushButton::kBytes));
  placed.click_routine().set(guest_address_of(kMode9ClickRoutine));
  placed.after_click_routine().set(guest_address_of(kMode9AfterClickRoutine));
  placed.last_click_routine().set(guest_address_of(kMode9LastClickRoutine));
  return placed;
}

void Mode9LoopTest::release_once(const PanelElement& button) {
  const std::uint32_t item = button.item().get();
  fake_neighbour(GameFn::panel_update_timed_element, [item](const RecordedCall& call) {
    // The item's own on flag serves as the latch: the first call finds 0, sets 1 and returns 1,
    // and later calls return 0 until something clears the flag. The item address is taken when the
    // fake is installed, so the button must already be placed.
    const bool released = call.arguments[0] == item && PanelToggleItem(item).on().get() == 0;
    if (released) PanelToggleItem(item).on().set(1);
    return released ? 1u : 0u;
  });
}

std::vector<std::uint32_t> Mode9LoopTest::panels_drawn() const {
  // Keeps call order and repeats, so drawing panels 2, 0, 2 gives {2, 0, 2}. A call whose address
  // matches no panel is dropped.
  std::vector<std::uint32_t> drawn;
  for (const NeighbourCall& call : calls_of(GameFn::panel_draw_panel))
    for (std::uint32_t p = 0; p < Mode9Screen::kPanels; ++p)
      if (call.arguments[0] == mode9_screen().panel(p).address()) drawn.push_back(p);
  return drawn;
}
