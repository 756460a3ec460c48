/*
 * Sets up a space scene in which a ship decides nothing until a test asks it to. SetUp fixes the
 * clock, pokes the distances and fakes the routines around the step; quiet_ship then pushes four
 * decision times out of reach, and a test brings back the ones it needs, all at once with
 * make_decisions_due. The aim helpers read through the elements that make_aim_panel plants, so it
 * has to run before them.
 */
#include "tests/game/space/flightstep/flight_step_test.h"

#include "game/space/motion/ship_motion_fields.h"
#include "runtime/host/diagnostic_entries.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kAimPanelElements = 45;
constexpr std::uint32_t kFirstAimLight = 33;
constexpr std::uint32_t kAimLights = 10;
constexpr std::uint32_t kAimReadoutElement = 30;
constexpr std::uint32_t kTextBufferBytes = 45;
// The largest signed 32-bit value, which the clock at 500000 stays far below.
constexpr std::int32_t kFarFuture = 0x7FFFFFFF;

}  // namespace

void poke_flight_step_data() {
  wrf32(0x4F8F20, FlightStepTest::kBeamRange);
  wrf32(0x4F8F35, FlightStepTest::kUnlockDistance);
  wrf32(0x4F8F39, FlightStepTest::kLockDistance);
  wrf32(0x4F8F3D, FlightStepTest::kFleeDistance);
  wrf32(0x4F8F8B, FlightStepTest::kFarApproachDistance);
  wrf32(0x4F8F8F, FlightStepTest::kNearApproachDistance);
  wrf32(0x4F8FF4, FlightStepTest::kCloseRange);
  wrf32(0x4F8FF8, FlightStepTest::kSearchDistance);
}

void FlightStepTest::SetUp() {
  SpaceTest::SetUp();
  // The debug log state is cleared here and in TearDown, so no test sees entries left by another.
  g_diagnostic_entries = DiagnosticEntryState{};
  set_env("MX_MSGLOG", "1");
  set_game_clock(kNow);
  poke_flight_step_data();
  // These three traces carry a ship's address, so their formats take one argument.
  for (const std::uint32_t format : {kOwnGroupGoneFormat, kTargetGroupGoneFormat, kCloseInFormat})
    poke_text(format, "%x");
  for (const GameFn neighbour :
       {GameFn::run_ship_ai, GameFn::ai_start_pending_program, GameFn::space_lock_panels,
        GameFn::space_unlock_panels, GameFn::ship_fire_beams, GameFn::ship_fire_projectile,
        GameFn::ship_info_panels_update, GameFn::panel_draw_toggle_element,
        GameFn::panel_draw_text_element, GameFn::fill_screen_rect, GameFn::ship_select,
        GameFn::N_dbg_warp, GameFn::sound_play_effect})
    fake_neighbour(neighbour);
}

void FlightStepTest::TearDown() {
  g_diagnostic_entries = DiagnosticEntryState{};
  SpaceTest::TearDown();
}

// The end of evasion is not set here; tests that depend on the hold set it themselves.
ShipRecord FlightStepTest::quiet_ship(std::uint8_t kind) {
  const ShipRecord ship = add_ship({.kind = kind});
  const ShipMotion motion(ship);
  for (const GuestField<std::int32_t> time :
       {motion.next_manoeuvre(), motion.next_fire(), motion.ai_hold_off(), motion.next_ai_run()})
    time.set(kFarFuture);
  return ship;
}

ShipRecord FlightStepTest::target_ahead(const ShipRecord& ship, float distance) {
  const Vec3fValue at = ship.position().get();
  // A negative distance puts the target astern.
  const ShipRecord target = add_ship({.kind = 5, .position = {at[0], at[1] + distance, at[2]}});
  ship.target().set(target.address());
  return target;
}

void FlightStepTest::make_decisions_due(const ShipRecord& ship) {
  const ShipMotion motion(ship);
  // One unit before the clock, because a time equal to the clock is not yet due.
  for (const GuestField<std::int32_t> time :
       {motion.next_manoeuvre(), motion.next_fire(), motion.ai_hold_off(), motion.next_ai_run()})
    time.set(kClock - 1);
}

void FlightStepTest::make_aim_panel() {
  const std::uint32_t elements = allocate(PanelElement::kBytes * kAimPanelElements);
  // The element array must be in place first, since panel_element looks the items up through it.
  // Only the ten lights and the readout get an item.
  mode7_screen().panel(1).elements().set(elements);
  mode7_screen().panel(1).element_count().set(kAimPanelElements);
  const SpacePanel panel = mode7_screen().panel(1);
  for (std::uint32_t i = 0; i < kAimLights; ++i)
    panel_element(panel, kFirstAimLight + i).item().set(allocate(PanelToggleItem::kBytes));
  const PanelTextItem readout(allocate(PanelTextItem::kBytes));
  readout.rect().left().set(10);
  readout.rect().top().set(20);
  readout.rect().right().set(30);
  readout.rect().bottom().set(40);
  readout.text().set(allocate(kTextBufferBytes));
  panel_element(panel, kAimReadoutElement).item().set(readout.address());
}

PanelToggleItem FlightStepTest::aim_light(std::uint32_t index) {
  return PanelToggleItem(
      panel_element(mode7_screen().panel(1), kFirstAimLight + index).item().get());
}

std::uint32_t FlightStepTest::aim_readout() {
  return panel_element(mode7_screen().panel(1), kAimReadoutElement).item().get();
}

std::vector<std::uint32_t> FlightStepTest::lit_aim_lights() {
  std::vector<std::uint32_t> lit;
  // Indices come out in ascending order, which the comparisons in the tests rely on.
  for (std::uint32_t i = 0; i < kAimLights; ++i)
    if (aim_light(i).on().get() != 0) lit.push_back(i);
  return lit;
}
