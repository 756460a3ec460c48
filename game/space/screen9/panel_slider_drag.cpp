#include "game/space/screen9/panel_slider_drag.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/screen/mouse_state.h"
#include "game/space/scene/panel_records.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/screen9/mode9_frame_support.h"
#include "game/space/ships/system_arithmetic.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/machine_arithmetic.h"
#include "runtime/machine/x87_convert.h"

namespace {

// Doubles of the game's data: pixels per step, and the step's scale and
// offset, of the ten-step slider; pixels per unit, the percentage's scale
// and the percentage per whole of the other sliders.
constexpr std::uint32_t kTenStepPixels = 0x4F8515;
constexpr std::uint32_t kTenStepScale = 0x4F851D;
constexpr std::uint32_t kTenStepOffset = 0x4F8525;
constexpr std::uint32_t kSliderPercentPixels = 0x4F852D;
constexpr std::uint32_t kSliderPercentScale = 0x4F8535;
constexpr std::uint32_t kPercentPerWhole = 0x4F853D;

constexpr std::int32_t kTenStepSlider = 4096;
constexpr std::int32_t kSettingBits = 0x0F;
constexpr std::int32_t kSettingShift = 4;
constexpr std::int32_t kAllotmentSetting = 1, kTargetSetting = 2;
constexpr std::int32_t kAlwaysRedrawn = 0x200;
constexpr std::int32_t kNoSlider = 0x800;

// Columns right of the gauge's x: from the first the ten-step slider
// follows the pointer, from the second it is full; the percentage sliders
// are full from the third.
constexpr std::int32_t kTenStepFirstColumn = 9;
constexpr std::int32_t kTenStepFullColumn = 100;
constexpr std::int32_t kPercentFullColumn = 119;
constexpr std::int32_t kSliderFirstStep = 1, kSliderMostSteps = 10, kSliderMostPercent = 100;
constexpr long double kFirstStepFraction = 0.1;

constexpr std::int32_t kDragPalettePeriod = 18;

// The gauge's two flag bytes and the two above them, read as one word.
GuestField<std::int32_t> slider_kind(const GaugeItem& gauge) {
  return GuestField<std::int32_t>(gauge.address() + 24);
}

// The setting the pointer's column gives: a step or percentage, and the
// fraction of the whole range.
struct SliderReading {
  std::int32_t value;
  long double fraction;
};

SliderReading read_slider_column(const GaugeItem& gauge, std::int32_t x) {
  const std::int32_t left = gauge.x().get();
  if (x <= left) return {0, 0};
  const long double distance = wrapping_sub(x, left);
  if (slider_kind(gauge).get() == kTenStepSlider) {
    if (x >= wrapping_add(left, kTenStepFullColumn)) return {kSliderMostSteps, 1};
    if (x < wrapping_add(left, kTenStepFirstColumn)) return {kSliderFirstStep, kFirstStepFraction};
    const long double fraction = distance / rdf64(kTenStepPixels);
    return {x87_truncate<std::int32_t>(fraction * rdf64(kTenStepScale) + rdf64(kTenStepOffset)),
            fraction};
  }
  if (x >= wrapping_add(left, kPercentFullColumn)) return {kSliderMostPercent, 1};
  const std::int32_t value = scaled_ratio(distance, rdf64(kSliderPercentPixels), rdf64(kSliderPercentScale));
  return {value, value / static_cast<long double>(rdf64(kPercentPerWhole))};
}

void apply_slider_reading(const GaugeItem& gauge, const ShipSystem& system,
                   const SliderReading& reading) {
  const std::int32_t kind = slider_kind(gauge).get();
  if ((kind & kSettingBits) != 0) {
    const std::int32_t setting = (kind >> kSettingShift) & kSettingBits;
    if (setting == kAllotmentSetting) {
      // The gauge shows no more than the system has; the allotment itself
      // takes the whole reading.
      gauge.first_value().set(std::min(reading.value, gauge.second_value().get()));
      system.level2().set(scaled_value(system.level_max().get(), reading.fraction));
    } else if (setting == kTargetSetting &&
               ((kind & kAlwaysRedrawn) == 0 || system.level().get() == 0)) {
      gauge.first_value().set(reading.value);
      system.value2().set(scaled_value(system.maximum().get(), reading.fraction));
    }
  }
  if (kind == kTenStepSlider) {
    gauge.first_value().set(std::clamp(reading.value, 0, kSliderMostSteps));
    system.value2().set(reading.value);
  }
}

void record_gauge_drawn(const GaugeItem& gauge) {
  gauge.drawn_first_value().set(gauge.first_value().get());
  gauge.drawn_second_value().set(gauge.second_value().get());
}

}  // namespace

void panel_redraw_changed_gauges(std::uint32_t panel_address) {
  const SpacePanel panel(panel_address);
  for (std::uint32_t i = 0; i < panel.element_count().get(); ++i) {
    const PanelElement element = panel_element(panel, i);
    if (element.kind().get() == static_cast<std::int32_t>(PanelKind::gauge)) {
      const GaugeItem gauge(element.item().get());
      if (gauge.first_value().get() != gauge.drawn_first_value().get() ||
          gauge.second_value().get() != gauge.drawn_second_value().get() ||
          (slider_kind(gauge).get() & kAlwaysRedrawn) != 0)
        game_call<GameFn::gauge_draw>(gauge.address());
      record_gauge_drawn(gauge);
    }
    rt_poll_if_requested();
  }
}

void panel_slider_drag(std::uint32_t set, std::uint32_t panel, std::uint32_t gauge_address) {
  const GaugeItem gauge(gauge_address);
  if ((slider_kind(gauge).get() & kNoSlider) != 0) return;
  const ShipSystem system(gauge.system().get());
  std::int32_t next_palette_step = 0;
  Mode9PassEnd pass_end;
  while (rd32(kButtonsHeld) != 0) {
    apply_slider_reading(gauge, system, read_slider_column(gauge, static_cast<std::int32_t>(rd32(kCursorX))));
    game_call<GameFn::ship_systems_step>(set);
    game_call<GameFn::panel_redraw_changed_gauges>(panel);
    game_call<GameFn::panel_draw_gauge_readouts>(ShipSystemSet(set).regulators().address());
    if (game_clock_passed(next_palette_step)) {
      rotate_mode9_palette_ranges();
      next_palette_step = game_clock_after(kDragPalettePeriod);
      game_call<GameFn::palette_flush_cycle_queue>();
    }
    game_call<GameFn::mode9_draw_readouts>(system.address(), std::uint8_t{0});
    game_call_named_entry<GameFn::N_hr_flush>();
    game_call<GameFn::sound_service_queues>();
    pass_end.finish_pass();
  }
  record_gauge_drawn(gauge);
}
