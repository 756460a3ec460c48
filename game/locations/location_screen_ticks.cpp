#include "game/locations/location_screen_ticks.h"

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/records/location_screen_state.h"
#include "game/records/game_clock.h"
#include "game/records/location_record.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Location numbers that say the location is being left.
constexpr std::int32_t kLocationTickNoLocation = 0;
constexpr std::int32_t kLocationTickLeftLocation = 95;
// The event context of the location screen's timed events.
constexpr std::uint32_t kLocationScreenEventContext = 1;
// `object_run_pending`: every queued object, run at once.
constexpr std::uint32_t kLocationTickAnyObject = 0;
constexpr std::uint32_t kLocationTickRunNow = 1;

constexpr std::int32_t kLocationTickGoOn = -1;

bool pass_does_work(std::uint32_t event) { return rd32(event) != kLocationPassWithoutWork; }

// Runs `work` unless the guard says it is already running further up the
// stack; the guard is cleared again however the work ends.
template <typename Work>
void guarded(GuestField<std::uint32_t> guard, Work work) {
  if (guard.get() != 0) return;
  guard.set(1);
  struct Clear {
    GuestField<std::uint32_t> guard;
    ~Clear() { guard.set(0); }
  } clear{guard};
  work();
}

bool location_script_idle() { return rd8(current_location() + kLocationRebuildPending) == 0; }

void run_object_work() {
  if ((game_call<GameFn::object_actions_pending>() & 0xFF) != 0)
    game_call<GameFn::object_run_pending>(kLocationTickAnyObject, kLocationTickRunNow);
  if (!location_script_idle()) return;
  game_call<GameFn::location_run_timed_objects>();
  if (location_script_idle() && rd32(current_location() + kLocationTextValue) == 0)
    game_call<GameFn::location_remark_tick>();
}

std::int32_t tick_result() {
  const std::uint32_t location = current_location();
  const std::int32_t number = rds32(location + kLocationNumber);
  if (number != kLocationTickNoLocation && number != kLocationTickLeftLocation)
    return kLocationTickGoOn;
  if (rds32(location + kLocationScene) != kLocationMenuMode) return 0;
  return static_cast<std::int32_t>(rd32(location + kLocationArrivalVariant) * 256 +
                                   kLocationLeaveForMenu);
}

void pace_slider_knob() {
  const std::uint32_t knob = kLocationSliderKnob.get();
  if (knob == 0) return;
  const std::uint32_t clock = game_clock();
  if (static_cast<std::int32_t>(kLocationKnobNextFrame.get() - clock) >= 0) return;
  UiControl(knob).add_flags(kControlRedraw);
  kLocationKnobNextFrame.set(clock + kLocationKnobFramePeriod);
}

}  // namespace

std::int32_t location_tick(std::uint32_t, std::uint32_t, std::uint32_t event) {
  game_call<GameFn::location_music_schedule>();
  game_call<GameFn::step_location_objects>();
  guarded(kLocationObjectWorkGuard, [event] {
    if (pass_does_work(event)) run_object_work();
  });
  return tick_result();
}

std::int32_t location_world_tick(std::uint32_t, std::uint32_t, std::uint32_t event) {
  guarded(kLocationWorldWorkGuard, [event] {
    if (!pass_does_work(event)) return;
    game_call<GameFn::world_travel_tick>();
    game_call<GameFn::events_run_due>(kLocationScreenEventContext);
  });
  pace_slider_knob();
  return kLocationTickGoOn;
}
