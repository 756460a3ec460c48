/*
 * Runs a small window of debug keys that opens once a code word has been typed. The step function
 * is the only way in: it gives the window a deadline, draws the panel, hands the key to a command
 * and closes the window when a command asks for it or the time is up. The state is held in guest
 * globals and carries over from one step to the next: an armed word of 0 means closed, and a
 * deadline of 0 means not yet timed.
 */
#include "game/space/command/debug_key_window.h"

#include "game/binding/game_function.h"
#include "game/records/code_word_flags.h"
#include "game/records/game_clock.h"
#include "game/space/command/command_records.h"
#include "game/space/motion/ship_motion_fields.h"

namespace {

// The window stays open this long after its first step, and takes no key in
// the first beat of it; a deadline further from the clock than its length
// came from a clock that was set back or jumped.
constexpr std::int32_t kWindowLength = 4365;
constexpr std::int32_t kKeyBeat = 72;

// The panel: its rectangle, font and colours, and the game's text in it.
constexpr std::int32_t kDebugPanelLeft = 10, kDebugPanelTop = 275, kDebugPanelRight = 265,
                       kDebugPanelBottom = 290;
constexpr std::uint8_t kDebugPanelColour = 0;
constexpr std::uint32_t kDebugPanelFont = 0;
constexpr std::uint32_t kDebugPanelTextColour = 173;
constexpr std::uint32_t kDebugPanelShadowColour = 0;
constexpr std::uint32_t kDebugPanelText = 0x4FC34F;

// The debug commands: key code and the console text of each.
constexpr std::uint32_t kSpeedKey = 0x1F00;
constexpr std::uint32_t kSpeedText = 0x4FC396;
constexpr std::uint32_t kRestoreKey = 0x2100;
constexpr std::uint32_t kRestoreText = 0x4FC386;
constexpr std::uint32_t kFadeKey = 0x2E00;
constexpr std::uint32_t kFadeText = 0x4FC38B;
constexpr std::uint32_t kEventsKey = 0x2000;
constexpr std::uint32_t kEventsText = 0x4FC37E;
constexpr std::uint32_t kChargeKey = 0x1400;
constexpr std::uint32_t kChargeText = 0x4FC39C;
constexpr std::uint32_t kWarpKey = 0x1100;
constexpr std::uint32_t kWarpText = 0x4FC391;
// The format that prints any other key's code.
constexpr std::uint32_t kOtherKeyFormat = 0x4FC3A2;

constexpr float kDebugTopSpeed = 1800.0F;
constexpr float kDebugSpeed = 999.0F;
constexpr std::int32_t kDebugCharge = 999;
constexpr std::uint8_t kCanFadeBit = 0x20;
constexpr std::uint32_t kCapabilityByte = 1;
constexpr std::int32_t kShowAllShot = 0;
constexpr std::int32_t kDebugCloseShot = 12;

void hide_debug_panel() {
  game_call<GameFn::fill_screen_rect>(kDebugPanelLeft, kDebugPanelTop, kDebugPanelRight,
                                      kDebugPanelBottom, kDebugPanelColour);
  game_call<GameFn::mark_rect_dirty>(kDebugPanelLeft, kDebugPanelTop, kDebugPanelRight,
                                     kDebugPanelBottom);
  // Cleared so that later steps with no code word armed do not paint over the screen again.
  DebugKeyWindowState::panel_shown.set(0);
}

void draw_debug_panel() {
  // Restored only at the end of the step, so this must not be called without that restore.
  game_call<GameFn::save_text_state>();
  game_call<GameFn::select_font>(kDebugPanelFont);
  game_call<GameFn::set_text_colours>(kDebugPanelTextColour, kDebugPanelShadowColour);
  game_call<GameFn::fill_screen_rect>(kDebugPanelLeft, kDebugPanelTop, kDebugPanelRight,
                                      kDebugPanelBottom, kDebugPanelColour);
  game_call<GameFn::draw_text>(kDebugPanelLeft, kDebugPanelTop, kDebugPanelText);
  DebugKeyWindowState::panel_shown.set(1);
  game_call<GameFn::mark_rect_dirty>(kDebugPanelLeft, kDebugPanelTop, kDebugPanelRight,
                                     kDebugPanelBottom);
}

void close_debug_window() {
  // With the word cleared the next step takes the closed path, and with the deadline cleared a new
  // code word starts a full window.
  kFirstCodeWordTyped.set(0);
  kCodeWordDeadline.set(0);
  DebugKeyWindowState::key_beat.set(0);
  hide_debug_panel();
}

std::uint32_t debug_player_ship() { return ShipList(kShipListPointer.get()).player().get(); }

void raise_speed() {
  const std::uint32_t player = debug_player_ship();
  if (player == 0) return;
  const ShipRecord ship(player);
  ship.base_performance().set(kDebugTopSpeed);
  ship.performance().set(kDebugSpeed);
  ShipMotion(ship).commanded_speed().set(kDebugSpeed);
}

void debug_restore_systems() {
  const std::uint32_t set = kPlayerShipSystemsPointer.get();
  if (set == 0) return;
  const ShipSystemSet systems(set);
  for (std::int32_t id = 0; id < systems.count().get(); ++id) {
    const ShipSystem system = systems.system(static_cast<std::uint32_t>(id));
    system.value().set(system.maximum().get());
    system.level().set(0);
  }
}

void toggle_fade() {
  const std::uint32_t player = debug_player_ship();
  if (player == 0) return;
  const ShipRecord ship(player);
  const auto capabilities = ship.flag_byte(kCapabilityByte);
  // The bit is added without touching its neighbours, and nothing in this function takes it back
  // when the ship fades in again.
  capabilities.set(capabilities.get() | kCanFadeBit);
  game_call<GameFn::camera_force_shot>(player, kShowAllShot);
  // A ship partway through a fade has a level other than 0 too, so the key brings it back.
  if (ship.fade_level().get() != 0) {
    game_call<GameFn::ship_start_fade_in>(player);
  } else {
    game_call<GameFn::ship_start_fade_out>(player);
  }
}

void selected_ship_events() {
  // The selection is read once, before the ship is destroyed, so the shot goes to that ship even
  // if the selection changes.
  const std::uint32_t selected = ShipList(kShipListPointer.get()).selected().get();
  if (selected == 0) return;
  game_call<GameFn::ship_destroy>(selected);
  game_call<GameFn::camera_force_shot>(selected, kDebugCloseShot);
}

void charge_player() {
  const std::uint32_t player = debug_player_ship();
  if (player == 0) return;
  ShipSystemSet(ShipRecord(player).systems().get()).regulators().store_setting(0).set(kDebugCharge);
}

struct DebugCommand {
  std::uint32_t key;
  std::uint32_t text;
  void (*run)();
};
// The warp key is not in this table because it ends differently, without closing the window
// itself.
constexpr DebugCommand kClosingCommands[] = {
    {kSpeedKey, kSpeedText, &raise_speed},     {kRestoreKey, kRestoreText, &debug_restore_systems},
    {kFadeKey, kFadeText, &toggle_fade},       {kEventsKey, kEventsText, &selected_ship_events},
    {kChargeKey, kChargeText, &charge_player},
};

// Runs the key's command; true when the command closed the window.
bool run_debug_command(std::uint32_t key) {
  for (const DebugCommand &command : kClosingCommands) {
    if (key != command.key) continue;
    game_call<GameFn::debug_printf>(command.text);
    command.run();
    close_debug_window();
    return true;
  }
  if (key == kWarpKey) {
    game_call<GameFn::debug_printf>(kWarpText);
    game_call_named_entry<GameFn::N_dbg_warp>(debug_player_ship());
    // The armed word is left alone here and the caller is told that the window is still open. With
    // the deadline at 0, the check at the end of the step then finds it passed for a positive
    // clock and closes the window there.
    kCodeWordDeadline.set(0);
    DebugKeyWindowState::key_beat.set(0);
  } else {
    game_call<GameFn::debug_printf>(kOtherKeyFormat, key);
  }
  return false;
}

}  // namespace

void debug_key_window_step(std::uint32_t key) {
  if (kFirstCodeWordTyped.get() == 0) {
    kCodeWordDeadline.set(0);
    if (DebugKeyWindowState::panel_shown.get() != 0) hide_debug_panel();
    // Leaves before the text state is saved, so there is nothing to restore.
    return;
  }
  if (kCodeWordDeadline.get() == 0) {
    // At clock 1000 the deadline becomes 5365, and keys count once 1072 has passed.
    kCodeWordDeadline.set(game_clock_after(kWindowLength));
    DebugKeyWindowState::key_beat.set(game_clock_after(kKeyBeat));
  } else if (const std::int32_t ahead = game_clock_until(kCodeWordDeadline.get());
             ahead > kWindowLength || ahead < -kWindowLength) {
    // With a deadline of 5365 and a clock set back to 100, the distance is 5265, more than 4365.
    // The deadline becomes 100, so no command runs in this step and the window closes once the
    // clock has moved past it.
    kCodeWordDeadline.set(static_cast<std::int32_t>(game_clock()));
  }
  draw_debug_panel();
  bool closed = false;
  if (!game_clock_reached(kCodeWordDeadline.get()) &&
      game_clock_passed(DebugKeyWindowState::key_beat.get()))
    closed = run_debug_command(key);
  // A command that closed the window has already erased the panel. Otherwise the word and the
  // deadline are read again, so a change made while the command ran takes effect in the same step.
  if (!closed && (kFirstCodeWordTyped.get() == 0 || game_clock_passed(kCodeWordDeadline.get())))
    close_debug_window();
  game_call<GameFn::restore_text_state>();
}
