#include "game/space/power/power_readouts.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/shell/guest_format.h"
#include "game/space/power/power_records.h"
#include "game/space/ships/system_arithmetic.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"

namespace {

// The box of the three bars, inclusive.
constexpr std::int32_t kBoxLeft = 148;
constexpr std::int32_t kBoxTop = 238;
constexpr std::int32_t kBoxRight = 238;
constexpr std::int32_t kBoxBottom = 356;
constexpr std::uint32_t kBoxColour = 0;

constexpr std::uint32_t kPowerReadoutFont = 0;
constexpr std::uint32_t kShadowColour = 0;
// A number of 7 characters and its terminator.
constexpr std::uint32_t kReadoutNumberBytes = 8;

// A bar's lines lie on every second row up from its foot; its number stands
// kTextAboveFoot rows higher, on top of the bar.
constexpr std::int32_t kBarFoot = 355;
constexpr std::int32_t kTextFoot = 345;
constexpr std::int32_t kHighestLine = 99;

// Values above this count as it for the heights of bars 1 and 2; bar 2 shows
// the over-limit number then.
constexpr std::int32_t kValueLimit = 2400;
constexpr std::int32_t kOverLimitNumber = 1799;
// Bar 2 shows a height above this as full.
constexpr std::int32_t kNearlyFullHeight = 97;
constexpr std::int32_t kFullHeight = 100;

// One bar: its texts and constants in the game's data, its columns, colour
// and the x of its number. The height divisor of bar 3 is an f64, the others'
// an f32.
struct ReadoutBar {
  std::uint32_t negative_text;
  std::uint32_t format;
  std::uint32_t number_divisor;
  std::uint32_t height_divisor;
  bool height_divisor_is_double;
  std::uint32_t height_factor;
  std::uint32_t left, right, colour;
  std::int32_t text_x;
};
constexpr ReadoutBar kDemandBar{0x4F84BC, 0x4F84C0, 0x4F84C3, 0x4F84CB, false,
                                0x4F84CF, 157,      177,      13,       160};
constexpr ReadoutBar kReserveBar{0x4F84DB, 0x4F84DF, 0x4F84E2, 0x4F84EA, false,
                                 0x4F84EE, 180,      207,      16,       184};
constexpr ReadoutBar kLoadBar{0x4F84F6, 0x4F84FA, 0x4F84FD, 0x4F8505, true,
                              0x4F850D, 210,      230,      35,       210};
constexpr std::uint32_t kOverLimitFormat = 0x4F84D7;

// The number of a value into the buffer: the negative text for a value
// below 0, else the value over the number divisor.
void write_readout_number(std::uint32_t buffer, const ReadoutBar& bar, std::int32_t value) {
  if (value < 0) {
    copy_guest_text_bounded(buffer, bar.negative_text, kReadoutNumberBytes);
    return;
  }
  const auto number =
      x87_truncate<std::int32_t>(value / static_cast<long double>(rdf64(bar.number_divisor)));
  format_guest_words_into(buffer, kReadoutNumberBytes, bar.format, number);
}

std::int32_t bar_height(const ReadoutBar& bar, std::int32_t value) {
  const long double divisor =
      bar.height_divisor_is_double ? rdf64(bar.height_divisor) : rdf32(bar.height_divisor);
  return scaled_value(value / divisor, rdf64(bar.height_factor));
}

// The bar's lines up to `height` (at most 50 of them) and its number on top.
void draw_readout_bar(const ReadoutBar& bar, std::int32_t height, std::uint32_t number) {
  for (std::int32_t i = 1; i < height && i <= kHighestLine; i += 2) {
    game_call<GameFn::fill_hspan>(kBarFoot - i, bar.left, bar.right, bar.colour);
    rt_poll_if_requested();
  }
  game_call<GameFn::draw_text_alt_entry>(bar.text_x, wrapping_sub(kTextFoot, height), number);
}

void set_readout_colour(const ReadoutBar& bar) {
  game_call<GameFn::set_text_colours>(bar.colour, kShadowColour);
}

// Bars 1 and 3: a value below 1 shows only its number.
void draw_plain_readout_bar(const ReadoutBar& bar, std::int32_t value, std::int32_t height_value,
                            std::uint32_t number) {
  set_readout_colour(bar);
  write_readout_number(number, bar, value);
  draw_readout_bar(bar, value < 1 ? 0 : bar_height(bar, height_value), number);
}

void draw_reserve_readout_bar(std::int32_t reserve, std::uint32_t number) {
  if (reserve > kValueLimit) {
    format_guest_words_into(number, kReadoutNumberBytes, kOverLimitFormat, kOverLimitNumber);
    reserve = kValueLimit;
  } else {
    write_readout_number(number, kReserveBar, reserve);
  }
  set_readout_colour(kReserveBar);
  std::int32_t height = 0;
  if (reserve >= 1) {
    height = bar_height(kReserveBar, reserve);
    if (height > kNearlyFullHeight) height = kFullHeight;
  }
  draw_readout_bar(kReserveBar, height, number);
}

}  // namespace

void panel_draw_gauge_readouts(std::uint32_t power_address) {
  const SystemRegulatorBlock power(power_address);
  const std::int32_t demand = power.demand_sum().get();
  const std::int32_t store = power.store().get();
  const std::int32_t load = power.load_sum().get();
  if (demand == PowerReadoutCache::demand.get() && store == PowerReadoutCache::store.get() &&
      load == PowerReadoutCache::load.get())
    return;

  const GuestFrame number(kReadoutNumberBytes);
  game_call<GameFn::save_text_state>();
  game_call<GameFn::select_font>(kPowerReadoutFont);
  game_call<GameFn::fill_screen_rect>(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom, kBoxColour);
  draw_plain_readout_bar(kDemandBar, demand, std::min(demand, kValueLimit), number.address());
  draw_reserve_readout_bar(wrapping_sub(store, demand), number.address());
  draw_plain_readout_bar(kLoadBar, load, load, number.address());
  game_call<GameFn::mark_rect_dirty>(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom);
  game_call<GameFn::restore_text_state>();
  PowerReadoutCache::demand.set(demand);
  PowerReadoutCache::store.set(store);
  PowerReadoutCache::load.set(load);
}
