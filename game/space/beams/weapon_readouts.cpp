#include "game/space/beams/weapon_readouts.h"

#include "game/binding/game_function.h"
#include "game/debug/monitor_support.h"
#include "game/space/scene/panel_records.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/x87_convert.h"

namespace {

constexpr std::uint32_t kBeamMounts = 6;
// Mount i's charge shows in text item 10 + i.
constexpr std::uint32_t kFirstChargeText = 10;
constexpr std::int32_t kReadoutView = 0;

// How a charge is made from its system's value and written, with and
// without drawing: a format and a scale (f64) of the game's data each.
struct ChargeText {
  std::uint32_t format, scale;
};
constexpr ChargeText kQuietCharge = {0x4FBF2E, 0x4FBF35};
constexpr ChargeText kShownCharge = {0x4FBF3D, 0x4FBF44};

// The two launchers: their gauge items, formats and number boxes.
constexpr std::int32_t kLauncherView = 1;
struct LauncherReadout {
  std::uint32_t item, format;
  std::int32_t left, top, right, bottom;
};
constexpr LauncherReadout kLauncherReadouts[] = {
    {6, 0x4FBCF0, 268, 356, 290, 376},
    {7, 0x4FBCF3, 268, 414, 290, 434},
};
// The text buffer both numbers are written into, up to the next global.
constexpr std::uint32_t kLauncherTextBytes = 8;
constexpr std::int32_t kLauncherBoxColour = 0;

GaugeItem panel_gauge(std::uint32_t index) {
  return GaugeItem(Mode7Screen(kMode7ScreenPointer.get()).gauge_items().get() +
                   GaugeItem::kBytes * index);
}

PanelTextItem charge_text(std::uint32_t mount) {
  return PanelTextItem(Mode7Screen(kMode7ScreenPointer.get()).text_items().get() +
                       PanelTextItem::kBytes * (kFirstChargeText + mount));
}

// The charge of the mount from its system's value; a nominal value of 0
// gives the x87's result of that division.
void refresh_charge(std::uint32_t mount, const ChargeText& text) {
  const GaugeItem item = panel_gauge(mount);
  const ShipSystem system(item.system().get());
  const std::int32_t value = system.value().get();
  item.first_value().set(x87_truncate<std::int32_t>(
      static_cast<long double>(value) / system.maximum().get() * rdf64(text.scale)));
  beam_readout_system_value(mount).set(value);
  beam_readout_charge(mount).set(item.first_value().get());
  format_into(charge_text(mount).text().get(), PanelTextItem::kMode7TextBytes, text.format,
              {static_cast<std::uint32_t>(item.first_value().get())});
}

bool charge_changed(std::uint32_t mount) {
  const GaugeItem item = panel_gauge(mount);
  return ShipSystem(item.system().get()).value().get() != beam_readout_system_value(mount).get() ||
         item.first_value().get() != beam_readout_charge(mount).get();
}

void draw_launcher(std::uint32_t launcher, const LauncherReadout& readout) {
  const GaugeItem item = panel_gauge(readout.item);
  const ShipSystem watched(item.system().get());
  item.first_value().set(watched.value().get());
  if (watched.value().get() != hr_end_last_value(launcher).get())
    game_call<GameFn::gauge_draw>(item.address());
  hr_end_last_value(launcher).set(watched.value().get());
  format_into(kHrEndText, kLauncherTextBytes, readout.format,
              {static_cast<std::uint32_t>(item.second_value().get())});
  game_call<GameFn::fill_screen_rect>(readout.left, readout.top, readout.right, readout.bottom,
                                      kLauncherBoxColour);
  game_call<GameFn::mark_rect_dirty>(readout.left, readout.top, readout.right, readout.bottom);
  game_call<GameFn::draw_status_text>(readout.left, readout.top, kHrEndText);
}

}  // namespace

void space_draw_readouts(std::int32_t view) {
  for (std::uint32_t mount = 0; mount < kBeamMounts; ++mount) {
    if (view != kReadoutView) {
      refresh_charge(mount, kQuietCharge);
    } else if (charge_changed(mount)) {
      refresh_charge(mount, kShownCharge);
      game_call<GameFn::panel_draw_text_element>(charge_text(mount).address());
      game_call<GameFn::gauge_draw>(panel_gauge(mount).address());
    }
  }
}

void N_hr_end(std::int32_t view) {
  for (std::uint32_t launcher = 0; launcher < 2; ++launcher) {
    const LauncherReadout& readout = kLauncherReadouts[launcher];
    if (view == kLauncherView) {
      draw_launcher(launcher, readout);
    } else {
      const GaugeItem item = panel_gauge(readout.item);
      item.first_value().set(ShipSystem(item.system().get()).value().get());
    }
  }
}
