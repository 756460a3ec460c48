/*
 * Runs the mode-7 space screen until the leave flag is set and hands back the next game mode. The
 * work nests: space_frame_loop repeats view passes, a pass draws the current view's panel once and
 * then repeats frames, and a frame advances the ships, draws the 3D window and takes the input
 * near its end. A view change, a redraw or an exit is only requested inside a frame, through
 * SpaceFrameState or the input result, and acted on once the pass has ended. space_frame_step
 * shares the ship, shot, palette and countdown steps but does no timing, view drawing or input.
 */
#include "game/space/screen7/space_frame_loop.h"

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/shell/palette.h"
#include "game/space/destruction/debris_records.h"
#include "game/space/scene/panel_records.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/screen7/mode7_screen_access.h"
#include "runtime/host/hires_pass.h"
#include "runtime/host/space_frame_times.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"

namespace {

// Data of the game's executable.
constexpr std::uint32_t kLoopStartSound = 0x4FB790;
constexpr std::uint32_t kLoopSpreadFormat = 0x4FB79D;
constexpr GuestField<float> kMode7CueRange{0x4FB7A6};
constexpr GuestField<float> kMode9CueRange{0x4FB7AA};

constexpr std::int32_t kSpaceViews = 6;
constexpr std::int32_t kFallbackSpaceView = 3;
constexpr std::int32_t kFewestElapsedTicks = 1;
constexpr std::int32_t kMostElapsedTicks = 291;
constexpr std::uint32_t kLoopSoundGroup = 8;

constexpr std::uint32_t kSpreadReadoutView = 1;
constexpr std::uint32_t kSpreadReadoutElement = 30;
// The readout divides the spread by this, so 92 units show as 2 degrees.
constexpr std::int32_t kSpreadUnitsPerDegree = 46;
constexpr std::int32_t kUpscaleDetailLevel = 2;

constexpr std::int32_t kOwnInfoView = 2;
constexpr std::int32_t kCountdownTextView = 3;
constexpr std::int32_t kTargetInfoView = 5;
constexpr std::uint32_t kOwnShipInfoPanel = 0;
constexpr std::uint32_t kTargetShipInfoPanel = 1;
constexpr std::uint32_t kInfoPanelsClosing = 16;

// Both corners belong to the area, which is therefore 477 - 125 + 1 = 353 pixels wide and 474 -
// 302 + 1 = 173 high.
constexpr std::int32_t kPanelAreaLeft = 125, kPanelAreaTop = 302;
constexpr std::int32_t kPanelAreaRight = 477, kPanelAreaBottom = 474;

// Palette entries that a picture may leave wrong: the backdrop's black and
// the panel colour 172.
constexpr std::uint32_t kShadowEntryBytes = 3;
// An entry takes 3 bytes, so this one starts at byte 3 * 172 = 516 of the palette.
constexpr std::uint32_t kShadowPanelColour = 172;
constexpr std::uint8_t kShadowPanelColourValue[] = {7, 29, 46};

bool player_ship_alive(const ShipList& ships) {
  return ship_in_action(ShipRecord(ships.player().get()));
}

// The count is read again on each round, so a list that changes length during the updates is
// followed to its current end.
void update_every_ship(const ShipList& ships) {
  for (std::uint32_t i = 0; i < ships.count().get(); ++i)
    game_call<GameFn::ship_frame_update>(ships.ship(i).get());
}

// The cue of a selected ship beyond `range` from the player's.
void cue_distant_selection(const ShipList& ships, const GuestField<float>& range) {
  const std::uint32_t selected = ships.selected().get();
  // Zero means no selection; going on would read a position from a ship record at address 0.
  if (selected == 0) return;
  const float distance = float_from_result(game_call<GameFn::vec3_distance>(
      ShipRecord(ships.player().get()).position().address(),
      ShipRecord(selected).position().address()));
  // The comparison is strict: a ship exactly at the range gives no cue.
  if (distance > range.get()) game_call<GameFn::space_selected_ship_cue>();
}

void repair_palette() {
  // The first byte of entry 0 decides for both entries: while it is 0, neither is written and no
  // palette call is made.
  if (rd8(kGamePalette) == 0) return;
  for (std::uint32_t c = 0; c < kShadowEntryBytes; ++c) {
    wr8(kGamePalette + c, 0);
    wr8(kGamePalette + kShadowEntryBytes * kShadowPanelColour + c, kShadowPanelColourValue[c]);
  }
  // Each call sends a single entry, first number 0 and then 172, so the rest of the palette is not
  // sent again every frame.
  game_call<GameFn::set_palette>(kGamePalette, 1u, 0u);
  game_call<GameFn::set_palette>(kGamePalette, 1u, kShadowPanelColour);
}

// The player's ship meets the events of the leave countdown once it ran out.
void handle_countdown(const ShipList& ships, bool player_alive) {
  // Zero means that no countdown runs; any other value is the clock tick it ends on. With 5000
  // set, the ship is destroyed from tick 5001 on, and only while the caller still counts it as
  // alive.
  const std::int32_t countdown = kSpaceLeaveRequest.get();
  if (countdown != 0 && countdown < static_cast<std::int32_t>(game_clock()) && player_alive)
    game_call<GameFn::ship_destroy>(ships.player().get());
}

// Measures the ticks since the last frame and keeps them between 1 and 291, so the simulation
// neither stands still nor leaps. A gap of 0 counts as 1 and a gap of 1000 as 291. The start is
// moved to the present even then, so the ticks cut off are dropped and not made up in later
// frames.
void advance_time() {
  const std::int32_t now = static_cast<std::int32_t>(game_clock());
  const std::int32_t elapsed = now - SpaceFrameState::frame_start.get();
  SpaceFrameState::frame_start.set(now);
  const std::int32_t clamped = elapsed <= kFewestElapsedTicks   ? kFewestElapsedTicks
                               : elapsed >= kMostElapsedTicks ? kMostElapsedTicks
                                                        : elapsed;
  SpaceFrameState::elapsed_ticks.set(clamped);
  SpaceFrameState::frame_time.set(
      static_cast<float>(static_cast<long double>(clamped) / kTicksPerFrameTime.get()));
}

void clear_view_window() {
  const SpaceViewLayout view = kSpaceViewLayout;
  const std::int32_t left = view.left().get(), top = view.top().get();
  // The layout's right and bottom lie one past the window, while the fill takes its last column
  // and row: a window from 319 to 639 is filled through column 638.
  const std::int32_t right = view.right().get() - 1, bottom = view.bottom().get() - 1;
  game_call<GameFn::fill_screen_rect>(left, top, right, bottom, 0u);
  game_call<GameFn::mark_rect_dirty>(left, top, right, bottom);
}

// Views 0, 1 and 4 get only the common call at the end. View 3 has its texts only while a leave
// countdown is set.
void draw_view_panels(std::int32_t view) {
  if (view == kOwnInfoView) {
    game_call<GameFn::space_draw_info_panels>(kOwnShipInfoPanel);
  } else if (view == kCountdownTextView) {
    if (kSpaceLeaveRequest.get() != 0) game_call<GameFn::space_draw_hud_texts>();
  } else if (view == kTargetInfoView) {
    game_call<GameFn::space_draw_info_panels>(kTargetShipInfoPanel);
  }
  game_call<GameFn::space_draw_view_panels>();
}

// The panel of the current view, with only its view button lit.
std::uint32_t start_view_pass(const Mode7Screen& screen) {
  // This number indexes both the panels and the view buttons, so it must be 0 to 5.
  // space_frame_loop checks it only before the first pass; later values come from the view
  // buttons' items.
  const std::int32_t view = SpaceFrameState::current_view.get();
  const SpacePanel panel = screen.panel(static_cast<std::uint32_t>(view));
  const std::uint32_t buttons = screen.view_button_items().get();
  game_call<GameFn::panel_view_buttons_deselect>(buttons, static_cast<std::uint32_t>(kSpaceViews));
  PanelViewButton(buttons + PanelViewButton::kBytes * static_cast<std::uint32_t>(view))
      .selected()
      .set(1);
  game_call<GameFn::mode7_clear_panel_area>();
  if (view == static_cast<std::int32_t>(kSpreadReadoutView)) {
    // The text goes into the item's own buffer before the panel is drawn. It is written once per
    // pass, so a spread changed during the pass is not formatted again here.
    const PanelTextItem readout(panel_element(panel, kSpreadReadoutElement).item().get());
    game_call<GameFn::sprintf>(readout.text().get(), kLoopSpreadFormat,
                               kVolleySpread.get() / kSpreadUnitsPerDegree);
  }
  game_call<GameFn::panel_draw_panel>(panel.address());
  // A request left standing would make run_view_pass end this pass after its first frame.
  SpaceFrameState::redraw_request.set(0);
  SpaceFrameState::elapsed_ticks.set(0);
  // Counting starts afresh here, so time spent between passes, such as a visit to mode 9, does not
  // enter the first frame's elapsed ticks.
  SpaceFrameState::frame_start.set(static_cast<std::int32_t>(game_clock()));
  kCurrentSpaceScreen.set(kMode7SpaceScreen);
  space_view_pass_started();
  return panel.address();
}

// Holds what outlasts a single view pass: the screen record and whether the player's ship still
// lives. One object serves all passes of a space_frame_loop call.
class FrameLoop {
 public:
  explicit FrameLoop(const Mode7Screen& screen) : screen_(screen) {}

  // One view pass; false once the leave flag ended it.
  bool run_view_pass() {
    const std::uint32_t panel = start_view_pass(screen_);
    std::uint8_t input_result = 0;
    while (true) {
      if (!run_frame(panel, input_result)) return false;
      // Any of the three ends the pass, but only the leave flag ends the loop. Choosing a view
      // gives a result of 1 with the flag clear, so true is returned and the next pass draws the
      // new view's panel.
      if (input_result != 0 || SpaceFrameState::redraw_request.get() != 0 ||
          SpaceFrameState::leave.get() != 0)
        return SpaceFrameState::leave.get() == 0;
    }
  }

 private:
  // One frame; false when the leave flag cut it short.
  bool run_frame(std::uint32_t panel, std::uint8_t& input_result) {
    advance_time();
    clear_view_window();
    game_call<GameFn::backdrop_points_draw>();
    // The high-resolution pass opened here must be closed on every way out of the frame: by
    // N_hr_end below, or by rt_close_hires_pass on the early return.
    game_call_named_entry<GameFn::N_hr_begin>();
    game_call_named_entry<GameFn::N_dbg_camera>();
    const ShipList ships(kShipListPointer.get());
    update_every_ship(ships);
    // Looked at after the updates, so a ship lost in this frame already counts as gone for the
    // scanner, the panels, the input and the countdown below.
    if (!player_ship_alive(ships)) player_alive_ = false;
    cue_distant_selection(ships, kMode7CueRange);
    if (kDebrisList.get() != 0) game_call<GameFn::ship_update_effect_objects>();
    if (SpaceFrameState::leave.get() != 0) {
      // The tear-down must find the game's own window and row table again.
      rt_close_hires_pass();
      return false;
    }
    if (kSpaceShotsInFlight.get() != 0) game_call<GameFn::space_shots_update>();
    if (kViewDetailLevel.get() >= kUpscaleDetailLevel) game_call<GameFn::upscale_3d_view>();
    if (screen_.scanner_shown().get() != 0 && player_alive_) game_call<GameFn::scanner_draw>();
    // Read once, before the input can change it, so that the pass end, the readouts and the panels
    // of this frame agree on the view.
    const std::int32_t view = SpaceFrameState::current_view.get();
    game_call_named_entry<GameFn::N_hr_end>(view);
    game_call<GameFn::space_draw_readouts>(view);
    // With a redraw requested the pass is about to end, and the next one draws the whole panel
    // anyway.
    if (player_alive_ && SpaceFrameState::redraw_request.get() == 0)
      draw_view_panels(view);
    game_call_named_entry<GameFn::N_hr_flush>();
    repair_palette();
    // This call can last for a whole visit to mode 9, which space_input_step runs to its end
    // before returning.
    if (input_result == 0 && player_alive_)
      input_result = static_cast<std::uint8_t>(game_call<GameFn::space_input_step>(panel));
    game_call<GameFn::debug_status_text>(SpaceFrameState::elapsed_ticks.get());
    handle_countdown(ships, player_alive_);
    game_call<GameFn::sound_service_queues>();
    return true;
  }

  Mode7Screen screen_;
  // Goes from true to false and is not set back. The frames then run on without scanner, view
  // panels or input until the leave flag is set from elsewhere.
  bool player_alive_ = true;
};

void end_view_pass() {
  game_call<GameFn::space_draw_info_panels>(kInfoPanelsClosing);
  // Fewer than two ships means that none is left beside the player's, so the panel lock is let go.
  if (ShipList(kShipListPointer.get()).count().get() < 2) {
    kPanelLockHold.set(0);
    game_call<GameFn::space_unlock_panels>();
  }
}

}  // namespace

std::int32_t space_frame_loop() {
  const std::int32_t view = SpaceFrameState::current_view.get();
  if (view < 0 || view >= kSpaceViews) SpaceFrameState::current_view.set(kFallbackSpaceView);
  // A flag left from an earlier visit would cut the first frame short and end the loop at once.
  SpaceFrameState::leave.set(0);
  kReadoutRefresh.set(1);
  game_call<GameFn::sound_play_effect_kind>(kLoopStartSound, 0u, kLoopSoundGroup, std::uint8_t{1},
                                            game_call<GameFn::get_sound_volume_2>());
  const std::uint32_t mouse = Mode9Screen(kMode9ScreenPointer.get()).mouse().address();
  game_call<GameFn::mouse_input_init>(mouse);
  game_call<GameFn::mouse_wait_released>(mouse);

  FrameLoop loop(Mode7Screen(kMode7ScreenPointer.get()));
  bool going_on = true;
  while (going_on) {
    going_on = loop.run_view_pass();
    end_view_pass();
  }
  game_call<GameFn::music_set_active>(0u);
  // leave_with in the input step stores this mode together with the leave flag.
  return kSpaceNextMode.get();
}

// Does not set the frame time, so a caller must have done so. The player's state is read before
// the updates, unlike in run_frame, and is not kept for the next step.
void space_frame_step() {
  const ShipList ships(kShipListPointer.get());
  const bool player_alive = player_ship_alive(ships);
  update_every_ship(ships);
  cue_distant_selection(ships, kMode9CueRange);
  if (kDebrisList.get() != 0) game_call<GameFn::ship_update_effect_objects>();
  if (kSpaceShotsInFlight.get() != 0) game_call<GameFn::space_shots_update>();
  repair_palette();
  handle_countdown(ships, player_alive);
}

void mode7_clear_panel_area() {
  game_call<GameFn::fill_screen_rect>(kPanelAreaLeft, kPanelAreaTop, kPanelAreaRight,
                                      kPanelAreaBottom, 0u);
  game_call<GameFn::mark_rect_dirty>(kPanelAreaLeft, kPanelAreaTop, kPanelAreaRight,
                                     kPanelAreaBottom);
}
