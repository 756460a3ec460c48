/*
 * Builds the controls that pick a drive and its speed, handles their clicks, and decides whether a
 * journey may start. Opening creates the controls if needed and then runs the drive selection
 * handler on a temporary entry, so opening and clicking a drive area share one path that sets the
 * marker, the speed-up pictures and the estimates. The drive and one speed code per drive live in
 * the world settings in guest memory. Button words may be 0, so the handlers test them before use.
 * Both speed buttons share one step function, whose repeat interval shrinks as steps follow each
 * other.
 */
#include "game/starmap/database/journey_panel.h"

#include <algorithm>
#include <array>
#include <bit>

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "game/debug/monitor_support.h"
#include "game/shell/control_entries.h"
#include "game/records/ui_control.h"
#include "game/records/game_clock.h"
#include "game/shell/memory.h"
#include "game/starmap/database/travel_estimates.h"
#include "game/starmap/database/world_database.h"
#include "game/starmap/database/world_screen_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"
#include "runtime/machine/x87_convert.h"

namespace {

struct JourneyPanelRect {
  std::int32_t left, top, right, bottom;
};
// The root is the parent of the drive areas and buttons, whose rectangles all lie outside its own.
constexpr JourneyPanelRect kRootRect{0, 0, 1, 1};
// The index is the drive number, which build_panel hands to each area as its caller value.
constexpr std::array<JourneyPanelRect, 2> kDriveAreas{{{395, 93, 477, 153}, {552, 93, 637, 153}}};
constexpr JourneyPanelRect kSpeedUpRect{478, 93, 541, 120};
constexpr JourneyPanelRect kSpeedDownRect{478, 121, 541, 150};
constexpr JourneyPanelRect kEngageRect{392, 161, 636, 188};
constexpr JourneyPanelRect kStopRect{392, 189, 636, 216};

// Pictures of the world screen's array: normal, pressed, disabled.
using ButtonPictures = std::array<std::uint32_t, 3>;
// The outer index is the drive. The disabled picture equals the normal one, so a disabled button
// looks the same as one at rest.
constexpr std::array<ButtonPictures, 2> kSpeedUpPictures{{{71, 72, 71}, {73, 74, 73}}};
constexpr ButtonPictures kSpeedDownPictures{75, 76, 75};
constexpr ButtonPictures kEngagePictures{84, 70, 84};
constexpr ButtonPictures kStopPictures{85, 86, 85};

constexpr std::int32_t kMarkerSequences[2] = {0, 2};

// The readout of each drive: its left edge and its format.
constexpr std::int32_t kReadoutLeft[2] = {425, 578};
constexpr std::int32_t kReadoutTop = 97, kReadoutWidth = 35, kReadoutBottom = 115;
constexpr std::uint32_t kReadoutColour = 128;
constexpr std::uint32_t kReadoutFont = 4;
constexpr std::uint32_t kReadoutBytes = 20;
constexpr std::uint32_t kDrive0Format = 0x4F4BE1;
constexpr std::uint32_t kDrive0Divisor = 0x4F4BE6;
constexpr std::uint32_t kDrive1Format = 0x4F4BEE;
// Drive 1 codes run from 1 to 10, so the readout is given 10 to 100.
constexpr std::int32_t kDrive1ReadoutFactor = 10;

// Speed steps: the repeat interval at rest, after a pause and at its
// shortest, which also brings the large step.
constexpr std::int32_t kRestInterval = 100;
constexpr std::int32_t kPauseUnits = 120;
constexpr std::int32_t kShortestInterval = 24;
struct DriveSpeeds {
  std::int32_t lowest, highest, small_step, large_step;
};
// Indexed by drive. The limits are speed codes as stored in the settings, not the numbers shown in
// the readout.
constexpr std::array<DriveSpeeds, 2> kDriveSpeeds{{{100, 990, 10, 30}, {1, 10, 1, 3}}};

// The longest estimate that drive 1 may start.
constexpr std::uint32_t kDrive1Limit = 0x4F4BF3;

// Turns any nonzero drive byte into 1, so the result can index the two-entry tables.
std::uint32_t selected_drive() { return kWorldSettings.drive().get() != 0 ? 1 : 0; }

std::uint32_t new_journey_block(std::uint32_t bytes) {
  return game_call<GameFn::mem_alloc_2>(bytes, kNoSourceFile, kNoSourceLine);
}

// The drive number goes into the handler entry, where journey_drive_select reads it back as the
// caller value.
std::uint32_t new_area(std::uint32_t root, const JourneyPanelRect& rect, std::uint32_t drive) {
  const std::uint32_t area = new_journey_block(UiControl::kBytes);
  if (area == 0) return 0;
  game_call<GameFn::create_control>(area, root, rect.left, rect.top, rect.right, rect.bottom, 0u);
  add_control_entry(area, kMouseEventHandler, drive, GameFn::journey_drive_select);
  return area;
}

// Returns 0 when no memory is available. The panel is then built without that button, and later
// code skips it.
std::uint32_t new_button(std::uint32_t root, const JourneyPanelRect& rect, const ButtonPictures& items,
                         GameFn click) {
  const std::uint32_t button = new_journey_block(kButtonBytes);
  if (button == 0) return 0;
  game_call<GameFn::create_button>(button, root, rect.left, rect.top, rect.right, rect.bottom,
                                   world_picture(items[0]), world_picture(items[1]),
                                   world_picture(items[2]), guest_address_of(click));
  return button;
}

// If the root cannot be allocated, kJourneyPanel stays 0 and the next opening tries again.
void build_panel() {
  const std::uint32_t root = new_journey_block(UiControl::kBytes);
  if (root == 0) return;
  game_call<GameFn::create_control>(root, kScreenRoot, kRootRect.left, kRootRect.top,
                                    kRootRect.right, kRootRect.bottom, 0u);
  for (std::uint32_t drive = 0; drive < kDriveAreas.size(); ++drive)
    new_area(root, kDriveAreas[drive], drive);
  const std::uint32_t speed_up = new_button(root, kSpeedUpRect, kSpeedUpPictures[selected_drive()],
                                            GameFn::journey_speed_up_click);
  // The readout is drawn by a handler attached to the speed-up button, so asking for that button
  // to be redrawn also refreshes the number.
  if (speed_up != 0) {
    add_control_entry(speed_up, kDrawHandler, 0, GameFn::journey_speed_draw_handler);
    UiControl(speed_up).add_flags(kControlRedraw);
  }
  const std::uint32_t speed_down =
      new_button(root, kSpeedDownRect, kSpeedDownPictures, GameFn::journey_speed_down_click);
  const std::uint32_t engage =
      new_button(root, kEngageRect, kEngagePictures, GameFn::journey_engage_click);
  const std::uint32_t stop = new_button(root, kStopRect, kStopPictures, GameFn::journey_stop_click);
  // With no journey under way there is nothing to stop, so the button starts out disabled.
  if (stop != 0 && world_database().travelling().get() == 0)
    UiControl(stop).add_flags(kControlDisabled | kControlRedraw);
  // The root word is what stops journey_panel_open from building a second panel. A button that
  // could not be made is stored as 0.
  kJourneyPanel.set(root);
  kSpeedUpButton.set(speed_up);
  kSpeedDownButton.set(speed_down);
  kEngageButton.set(engage);
  kStopButton.set(stop);
}

void close_filter_panel() {
  const std::uint32_t filter = kFilterPanel.get();
  if (filter == 0) return;
  // The control is destroyed while its block still exists, then the block is released. Clearing
  // the word keeps a later opening from destroying it twice.
  game_call<GameFn::destroy_control>(filter);
  game_call<GameFn::mem_release>(filter);
  kFilterPanel.set(0);
}

// Disables or enables a button that exists, and has it drawn again.
void set_disabled(std::uint32_t button, bool disabled) {
  if (button == 0) return;
  const UiControl control(button);
  if (disabled) {
    control.add_flags(kControlDisabled | kControlRedraw);
  } else {
    control.clear_flags(kControlDisabled);
    control.add_flags(kControlRedraw);
  }
}

// One step of the selected drive's speed, when the repeat interval has
// passed since the last.
std::int32_t step_speed(bool up) {
  const auto now = static_cast<std::int32_t>(game_clock());
  // After more than 120 units without a step the interval returns to 100. The next test then
  // passes, so the first press after a pause steps at once.
  if (wrapping_add(kLastSpeedStep.get(), kPauseUnits) < now) kSpeedStepInterval.set(kRestInterval);
  if (wrapping_add(kLastSpeedStep.get(), kSpeedStepInterval.get()) > now) return kEventRepeatPress;
  kLastSpeedStep.set(now);
  const std::int32_t interval = kSpeedStepInterval.get();
  // Each step cuts the interval by a fifth, in whole numbers: 100, 80, 64, 52, 42, 34, 28, then
  // 24, where 23 is raised to the minimum.
  kSpeedStepInterval.set(std::max(interval - interval / 5, kShortestInterval));
  play_world_sound(kWorldClickSound.get());
  const DriveSpeeds& speeds = kDriveSpeeds[selected_drive()];
  // The shortened interval decides the step size, so starting from 100 the seventh step in a row
  // is the first large one.
  const std::int32_t step =
      kSpeedStepInterval.get() == kShortestInterval ? speeds.large_step : speeds.small_step;
  const GuestField<std::int32_t> code = kWorldSettings.drive_speed(selected_drive());
  if (up) {
    // The sum may overshoot and is then cut back: drive 0 at 980 with a step of 30 reaches 1010
    // and is stored as 990, and the button is disabled.
    code.set(code.get() + step);
    if (code.get() >= speeds.highest) {
      code.set(speeds.highest);
      set_disabled(kSpeedUpButton.get(), true);
    }
    // A step up leaves the lowest speed, so a speed-down button disabled there must work again.
    if (const std::uint32_t down = kSpeedDownButton.get(); down != 0 && UiControl(down).has(kControlDisabled))
      set_disabled(down, false);
  } else {
    // The mirror case: 120 less 30 gives 90, which is stored as 100.
    code.set(code.get() - step);
    if (code.get() <= speeds.lowest) {
      code.set(speeds.lowest);
      set_disabled(kSpeedDownButton.get(), true);
    }
    if (const std::uint32_t speed_up = kSpeedUpButton.get(); speed_up != 0 && UiControl(speed_up).has(kControlDisabled))
      set_disabled(speed_up, false);
  }
  // Called after the new code is stored, so that the breakdown can take it into account.
  game_call<GameFn::travel_time_breakdown>();
  return kEventRepeatPress;
}

}  // namespace

std::int32_t journey_panel_open(std::uint32_t, std::uint32_t, std::uint32_t) {
  // The buttons must exist before the selection below, which changes the speed-up button's
  // pictures.
  if (kJourneyPanel.get() == 0) build_panel();
  close_filter_panel();
  kWorldSettings.open_panel().set(1);
  game_call<GameFn::sprite_show>(kMarkerSprite.get());
  // The temporary entry carries the drive already selected, so the handler applies the current
  // choice again and does not change it.
  GuestFrame frame(UiHandler::kBytes);
  const UiHandler entry(frame.address());
  entry.caller_value().set(selected_drive());
  game_call<GameFn::journey_drive_select>(0u, entry.address(), 0u);
  return kEventPassesOn;
}

std::int32_t journey_drive_select(std::uint32_t, std::uint32_t entry, std::uint32_t) {
  const std::uint32_t drive = UiHandler(entry).caller_value().get() != 0 ? 1 : 0;
  game_call<GameFn::sprite_set_sequence>(kMarkerSprite.get(), kMarkerSequences[drive]);
  // Stored before the estimate and the breakdown are called, since both follow from the selected
  // drive.
  kWorldSettings.drive().set(static_cast<std::uint8_t>(drive));
  if (const std::uint32_t button = kSpeedUpButton.get(); button != 0) {
    // The two picture words are passed by address, so they sit in a guest frame that lasts until
    // the call returns.
    GuestFrame pictures(8);
    wr32(pictures.address(), world_picture(kSpeedUpPictures[drive][0]));
    wr32(pictures.address() + 4, world_picture(kSpeedUpPictures[drive][1]));
    game_call<GameFn::control_get_values>(button, pictures.address(), pictures.address() + 4, 0u);
    UiControl(button).add_flags(kControlRedraw);
  }
  game_call<GameFn::world_travel_estimate>();
  game_call<GameFn::travel_time_breakdown>();
  return kEventPassesOn;
}

std::int32_t journey_speed_draw_handler(std::uint32_t, std::uint32_t, std::uint32_t) {
  game_call<GameFn::journey_draw_speed>();
  return kEventPassesOn;
}

void journey_draw_speed() {
  // The font chosen below would otherwise stay in force for later drawing, so the text state is
  // saved here and restored at the end.
  game_call<GameFn::save_text_state>();
  game_call<GameFn::select_font>(kReadoutFont);
  const std::uint32_t drive = selected_drive();
  const std::int32_t code = kWorldSettings.drive_speed(drive).get();
  GuestFrame text(kReadoutBytes);
  if (drive == 1) {
    format_into(text.address(), kReadoutBytes, kDrive1Format,
                {static_cast<std::uint32_t>(code * kDrive1ReadoutFactor)});
  } else {
    // The quotient is rounded to a double and handed over as two 32-bit words, low word first, the
    // way a 32-bit variable argument list holds a double.
    const auto value = static_cast<double>(code / static_cast<long double>(rdf64(kDrive0Divisor)));
    const auto bits = std::bit_cast<std::uint64_t>(value);
    format_into(text.address(), kReadoutBytes, kDrive0Format,
                {static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32)});
  }
  const std::int32_t x = kReadoutLeft[drive];
  // The old digits are painted over before the new text is drawn, or a shorter number would leave
  // part of the previous one visible.
  game_call<GameFn::fill_screen_rect>(x, kReadoutTop, x + kReadoutWidth, kReadoutBottom, kReadoutColour);
  game_call<GameFn::mark_rect_dirty>(x, kReadoutTop, x + kReadoutWidth, kReadoutBottom);
  game_call<GameFn::draw_text>(x, kReadoutTop, text.address());
  game_call<GameFn::restore_text_state>();
}

std::int32_t journey_speed_up_click(std::uint32_t, std::uint32_t, std::uint32_t) {
  return step_speed(true);
}

std::int32_t journey_speed_down_click(std::uint32_t, std::uint32_t, std::uint32_t) {
  return step_speed(false);
}

std::int32_t journey_stop_click(std::uint32_t, std::uint32_t, std::uint32_t) {
  play_world_sound(kWorldConfirmSound.get());
  // The sound plays on every click, but the travelling state is touched only when a journey is
  // under way.
  if (world_database().travelling().get() != 0) game_call<GameFn::world_set_travelling>(0u);
  return kEventPassesOn;
}

std::uint8_t journey_check_start() {
  const double estimate = kWorldSettings.travel_estimate().get();
  // An estimate of exactly 0 is refused before the drive or its speed is looked at.
  if (estimate == 0.0) {
    play_world_sound(kWorldRefuseSound.get());
    return 0;
  }
  // The refresh must come before the read, or the test would use an outdated limit.
  game_call<GameFn::world_refresh_highest_speed>();
  const std::int32_t highest = kWorldSettings.highest_drive0_speed().get();
  // A limit equal to kLowestDrive0Speed counts as no usable drive 0. It refuses such a journey
  // whatever speed is set, and it also picks the sound for a refused drive 1 journey.
  const bool drive_allows_more = highest != kLowestDrive0Speed;
  if (selected_drive() == 1) {
    // An estimate equal to the limit still passes.
    const X87Order order = x87_compare(estimate, rdf64(kDrive1Limit));
    if (order == X87Order::less || order == X87Order::equal) return 1;
    game_call<GameFn::play_sound_and_wait>(
        rd32(drive_allows_more ? kDrive1LimitSoundName : kDrive1NoDriveSoundName), 1u);
    return 0;
  }
  if (kWorldSettings.drive_speed(0).get() <= highest && drive_allows_more) return 1;
  // Lowering the speed still refuses this attempt. With a limit of 300 and a speed of 400, this
  // call stores 300 and returns 0; the next one passes, because 300 is within the limit.
  kWorldSettings.drive_speed(0).set(highest);
  if (const std::uint32_t button = kSpeedUpButton.get(); button != 0) {
    // The speed may have been at its maximum with this button disabled. It is enabled again, and
    // the redraw shows the lowered speed.
    UiControl(button).add_flags(kControlRedraw);
    UiControl(button).clear_flags(kControlDisabled);
  }
  game_call<GameFn::play_sound_and_wait>(
      rd32(drive_allows_more ? kSpeedLoweredSoundName : kNoDriveSoundName), 1u);
  return 0;
}
