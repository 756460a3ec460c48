#include "game/space/systems/ship_systems_step.h"

#include <cstdlib>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/space/power/power_records.h"
#include "game/space/scene/panel_primitives.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/ships/system_arithmetic.h"
#include "game/space/ships/system_set_walk.h"
#include "game/space/sound/space_sound_queues.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"

namespace {

// The damage check runs at most once in this many clock units; a check or
// blink time further than the resynchronisation span away from the clock is
// pulled to it.
constexpr std::int32_t kDamageCheckPeriod = 1455;
constexpr std::int32_t kResyncSpan = 4365;

// The notice box of the hold, its blink period and the notice's text.
constexpr GuestField<std::int32_t> kNoticeBlinkOn{0x610D44};
constexpr GuestField<std::int32_t> kNoticeBlinkTime{0x610D48};
constexpr std::int32_t kNoticeBlinkPeriod = 72;
constexpr std::uint32_t kNoticeText = 0x4F8545;
constexpr std::int32_t kNoticeLeft = 148, kNoticeTop = 230, kNoticeRight = 237, kNoticeBottom = 244;
constexpr std::int32_t kNoticeTextX = 165, kNoticeTextY = 233;
constexpr std::uint8_t kNoticeFill = 0, kNoticeFrame = 16;
constexpr std::uint32_t kNoticeFont = 0;
constexpr std::uint32_t kNoticeColour = 255, kNoticeShadow = 0;

// The hull: the lowest percentage seen, the time the ship is lost once the
// hull is gone (0 while it holds), the scale of its percentage.
constexpr GuestField<std::int32_t> kLowestHullPct{0x564BDC};
constexpr GuestField<std::int32_t> kHullLossDeadline{0x610D40};
constexpr std::uint32_t kHullPctScale = 0x4F8551;
constexpr std::int32_t kHullLossDelay = 5820;
constexpr std::int32_t kHullLostMode = 510;

constexpr std::int32_t kHullAlarmEffect = 107;
constexpr std::int32_t kHullGoneMessage = 95;
constexpr std::uint8_t kHullKeepsChannels = 0;

// The warning bands of the hull percentage and their messages.
struct HullBand {
  std::int32_t lowest, highest, message;
};
constexpr HullBand kHullBands[] = {{49, 51, 92}, {24, 26, 93}, {1, 2, 94}};

// The system categories the frame treats apart: charged from the pool,
// regulated by a generator, and without a value step.
constexpr std::int32_t kChargedCategory = 2;
constexpr std::int32_t kRegulatedCategoryA = 5;
constexpr std::int32_t kRegulatedCategoryB = 6;
constexpr std::int32_t kFixedCategory = 13;

bool regulated(std::int32_t category) {
  return category == kRegulatedCategoryA || category == kRegulatedCategoryB;
}

void resync(const GuestField<std::int32_t>& time) {
  if (std::abs(static_cast<long long>(game_clock_until(time.get()))) > kResyncSpan)
    time.set(static_cast<std::int32_t>(game_clock()));
}

void draw_hold_notice() {
  fill_rect(kNoticeLeft, kNoticeTop, kNoticeRight, kNoticeBottom, kNoticeFill);
  draw_row(kNoticeTop, kNoticeLeft, kNoticeRight, kNoticeFrame);
  draw_row(kNoticeBottom, kNoticeLeft, kNoticeRight, kNoticeFrame);
  draw_column(kNoticeLeft, kNoticeTop, kNoticeBottom, kNoticeFrame);
  draw_column(kNoticeRight, kNoticeTop, kNoticeBottom, kNoticeFrame);
  if (game_clock_passed(kNoticeBlinkTime.get())) {
    kNoticeBlinkOn.set(kNoticeBlinkOn.get() == 0 ? 1 : 0);
    kNoticeBlinkTime.set(game_clock_after(kNoticeBlinkPeriod));
  }
  game_call<GameFn::save_text_state>();
  game_call<GameFn::select_font>(kNoticeFont);
  game_call<GameFn::set_text_colours>(kNoticeColour, kNoticeShadow);
  if (kNoticeBlinkOn.get() == 1)
    game_call<GameFn::draw_text_alt_entry>(kNoticeTextX, kNoticeTextY, kNoticeText);
  game_call<GameFn::restore_text_state>();
  game_call<GameFn::mark_rect_dirty>(kNoticeLeft, kNoticeTop, kNoticeRight, kNoticeBottom);
}

// While the simulation is held, the demand of the systems that follow a
// target is still summed for the readouts.
void hold_frame(const ShipSystemSet& set) {
  draw_hold_notice();
  const SystemRegulatorBlock power = set.regulators();
  power.demand_sum().set(0);
  for_each_system(set, [&power](const ShipSystem& system) {
    const std::int32_t category = system.category().get();
    if (category == kChargedCategory || regulated(category) || category == kFixedCategory) return;
    power.demand_sum().set(wrapping_add(power.demand_sum().get(),
                                        wrapping_sub(system.value2().get(), system.value().get())));
  });
  game_call<GameFn::panel_draw_gauge_readouts>(power.address());
}

void run_damage_check(const ShipSystemSet& set) {
  const GuestField<std::int32_t> due = set.gauge_time();
  if (!game_clock_passed(due.get())) {
    if (game_clock_until(due.get()) > kResyncSpan) due.set(static_cast<std::int32_t>(game_clock()));
    return;
  }
  if (under_automatic_control(set) && set.owner().get() != 0)
    game_call<GameFn::ship_damage_check>(set.address());
  else
    game_call<GameFn::ship_damage_check_player>(set.address(), std::uint8_t{0});
  due.set(game_clock_after(kDamageCheckPeriod));
}

// The four sums over the systems of one frame.
struct FrameSums {
  std::int32_t outage = 0, most_outage = 0, value = 0, maximum = 0;
};

void step_systems(const ShipSystemSet& set) {
  FrameSums sums;
  for_each_system(set, [&set, &sums](const ShipSystem& system) {
    sums.outage = wrapping_add(sums.outage, system.level().get());
    sums.most_outage = wrapping_add(sums.most_outage, system.level_max().get());
    const std::int32_t category = system.category().get();
    if (!regulated(category)) {
      sums.maximum = wrapping_add(sums.maximum, system.maximum().get());
      sums.value = wrapping_add(sums.value, system.value().get());
    }
    if (category == kChargedCategory)
      game_call<GameFn::ship_system_charge_step>(set.address(), system.address());
    else if (regulated(category))
      game_call<GameFn::ship_system_regen_step>(set.address(), system.address());
    else if (category != kFixedCategory)
      game_call<GameFn::ship_system_supply_step>(set.address(), system.address());
    game_call<GameFn::ship_system_restore_step>(set.address(), system.address());
  });
  set.outage_sum().set(sums.outage);
  set.outage_max_sum().set(sums.most_outage);
  set.value_sum().set(sums.value);
  set.value_max_sum().set(sums.maximum);
}

// The alarm, then `message` behind the selected channel's sound unless it
// already waits there: inside a band the warning repeats every frame.
void warn(std::int32_t message) {
  game_call<GameFn::sound_play_effect>(kHullAlarmEffect, kHullKeepsChannels);
  if (!sound_effect_waiting(message, kSelectedSoundChannel.get()))
    game_call<GameFn::sound_queue_effect>(message, kHullKeepsChannels);
}

void check_hull(const ShipSystem& hull) {
  const std::int32_t pct =
      scaled_ratio(hull.value().get(), hull.maximum().get(), rdf64(kHullPctScale));
  if (pct <= kLowestHullPct.get()) {
    kLowestHullPct.set(pct);
    for (const HullBand& band : kHullBands)
      if (pct >= band.lowest && pct <= band.highest) warn(band.message);
  }
  if (hull.value().get() >= 1) {
    kHullLossDeadline.set(0);
    return;
  }
  if (kHullLossDeadline.get() == 0) {
    kHullLossDeadline.set(game_clock_after(kHullLossDelay));
    warn(kHullGoneMessage);
    return;
  }
  game_call<GameFn::sound_play_effect>(kHullAlarmEffect, kHullKeepsChannels);
  if (game_clock_passed(kHullLossDeadline.get())) {
    kSpaceNextMode.set(kHullLostMode);
    SpaceFrameState::leave.set(1);
  }
}

}  // namespace

void ship_systems_step(std::uint32_t set_address) {
  const ShipSystemSet set(set_address);
  resync(kNoticeBlinkTime);
  if (kMode9Hold.get() != 0 && kCurrentSpaceScreen.get() == kMode9SpaceScreen) {
    hold_frame(set);
    return;
  }
  game_call<GameFn::ship_power_generate>(set_address);
  set.regulators().load_sum().set(0);
  set.regulators().demand_sum().set(0);
  run_damage_check(set);
  step_systems(set);
  if (is_players_set(set) && system_count(set) > kPlayerHullSystem)
    check_hull(set.system(kPlayerHullSystem));
}
