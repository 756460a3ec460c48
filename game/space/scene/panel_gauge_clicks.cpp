/*
 * A click is turned into a gauge value in two stages: fixed columns at the ends give fixed values,
 * and the columns between go through a scale read from the game's data. The result is stored as
 * the gauge's second value, and gauge_draw then shows it. The three click routines share that path
 * and differ in their ends and scale.
 */
#include "game/space/scene/panel_gauge_clicks.h"

#include "game/binding/game_function.h"
#include "game/planets/library_chop.h"
#include "game/screen/mouse_state.h"
#include "game/space/scene/space_scene_records.h"

namespace {

// The two doubles of the game's data that scale a click's distance.
struct ClickScale {
  // These are guest addresses, not the numbers themselves; the doubles are read at each scaled
  // click.
  std::uint32_t divisor, factor;
};
constexpr ClickScale kPercentScale{0x4F2810, 0x4F2818};
constexpr ClickScale kMinimumOneScale{0x4F2820, 0x4F2828};
constexpr ClickScale kTenthsScale{0x4F2830, 0x4F2838};

constexpr std::int32_t kPercentClickEnd = 113;
constexpr std::int32_t kMostClickPercent = 100;
constexpr std::int32_t kMinimumOneClickEnd = 3;
constexpr std::int32_t kTenthsClickEnd = 96;
constexpr std::int32_t kMostTenths = 10;

std::int32_t pointer_x() { return static_cast<std::int32_t>(rd32(kCursorX)); }

// The column `offset` right of the gauge's x, wrapping as the guest's
// addition does.
std::int32_t column(const GaugeItem& gauge, std::int32_t offset) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(gauge.x().get()) +
                                   static_cast<std::uint32_t>(offset));
}

// The pointer's distance right of the gauge's x, scaled.
std::int32_t scaled_click(const GaugeItem& gauge, const ClickScale& scale) {
  const auto distance = static_cast<std::int32_t>(static_cast<std::uint32_t>(pointer_x()) -
                                                  static_cast<std::uint32_t>(gauge.x().get()));
  // The division comes before the multiplication, and swapping them could round differently and
  // change the truncated value.
  return chop_to_int32(static_cast<long double>(distance) /
                       static_cast<long double>(rdf64(scale.divisor)) *
                       static_cast<long double>(rdf64(scale.factor)));
}

std::int32_t percent_value(const GaugeItem& gauge) {
  // For a gauge at x 200, column 200 gives 0 and column 313 gives 100; distances 1 to 112 are
  // scaled.
  if (pointer_x() <= column(gauge, 0)) return 0;
  if (pointer_x() >= column(gauge, kPercentClickEnd)) return kMostClickPercent;
  return scaled_click(gauge, kPercentScale);
}

std::int32_t minimum_one_value(const GaugeItem& gauge) {
  if (pointer_x() <= column(gauge, 0)) return 0;
  // For a gauge at x 200, columns 201 to 203 give 1, so a click just inside the gauge cannot
  // truncate to 0; scaling starts at distance 4.
  if (pointer_x() <= column(gauge, kMinimumOneClickEnd)) return 1;
  return scaled_click(gauge, kMinimumOneScale);
}

std::int32_t tenths_value(const GaugeItem& gauge) {
  if (pointer_x() <= column(gauge, 0)) return 0;
  // For a gauge at x 200, column 296 and beyond give 10; distances 1 to 95 are scaled.
  if (pointer_x() >= column(gauge, kTenthsClickEnd)) return kMostTenths;
  return scaled_click(gauge, kTenthsScale);
}

template <std::int32_t (*Value)(const GaugeItem&)>
void set_and_draw(std::uint32_t gauge_address) {
  const GaugeItem gauge(gauge_address);
  // Stored before the redraw, which reads it from the record and clamps it there; the first value
  // is not set by the click.
  gauge.second_value().set(Value(gauge));
  game_call<GameFn::gauge_draw>(gauge_address);
}

}  // namespace

void gauge_click_set_percent(std::uint32_t gauge) { set_and_draw<&percent_value>(gauge); }

void gauge_click_set_min_one(std::uint32_t gauge) { set_and_draw<&minimum_one_value>(gauge); }

void gauge_click_set_tenths(std::uint32_t gauge) { set_and_draw<&tenths_value>(gauge); }
