#include "game/space/flight/system_profiles.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/space/scene/panel_records.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The two pairs of name texts of the game's data: a prefix, then the
// profile's digit, then a suffix.
struct ProfileName {
  std::uint32_t prefix, suffix;
};
constexpr ProfileName kSilentProfileName{0x4F953F, 0x4F9545};
constexpr ProfileName kClickProfileName{0x4F9534, 0x4F953A};
// The panel message that announces the category-7 group.
constexpr std::uint32_t kGroup7Message = 0x4F954A;
constexpr std::int32_t kGroup7MessagePanel = 2;

constexpr std::int32_t kProfileDigitRadix = 10;
// The profile's one digit and its NUL.
constexpr std::uint32_t kProfileDigitBytes = 2;
constexpr std::uint32_t kProfileValueBytes = 4;

// The selector is elements 35 to 39 of view 3, the category-7 toggle its
// element 31.
constexpr std::uint32_t kProfileView = 3;
constexpr std::uint32_t kFirstProfileElement = 35;
constexpr std::uint32_t kGroup7ToggleElement = 31;

constexpr std::int32_t kGroup7Category = 7;
constexpr std::int32_t kFullGauge = 100;
// The two sounds that follow the switch-on: effect and delay in clock ticks.
constexpr std::int32_t kGroup7Sounds[2][2] = {{24, 436}, {96, 727}};

bool valid_profile(std::int32_t profile) {
  return profile >= 0 && profile < static_cast<std::int32_t>(kSystemProfiles);
}

// The mode-7 screen's panels are built (its items may be touched).
bool mode7_panels_built() {
  const std::uint32_t screen = kMode7ScreenPointer.get();
  return screen != 0 && Mode7Screen(screen).not_set_up().get() == 0;
}

bool shown_on_profile_view() {
  return SpaceFrameState::current_view.get() == static_cast<std::int32_t>(kProfileView) &&
         kCurrentSpaceScreen.get() == kMode7SpaceScreen;
}

std::uint32_t profile_view_item(std::uint32_t element) {
  const Mode7Screen screen(kMode7ScreenPointer.get());
  return panel_element(screen.panel(kProfileView), element).item().get();
}

PanelToggleItem group7_toggle() {
  return PanelToggleItem(profile_view_item(kGroup7ToggleElement));
}

std::int32_t player_system_count() {
  const std::uint32_t set = kPlayerShipSystemsPointer.get();
  return set != 0 ? ShipSystemSet(set).count().get() : 0;
}

// The resource name of `profile`, built in `name`.
void build_profile_name(const ProfileName& texts, std::int32_t profile, std::uint32_t name) {
  const GuestFrame digit(kProfileDigitBytes);
  game_call<GameFn::itoa>(profile, digit.address(), kProfileDigitRadix);
  game_call<GameFn::strcpy>(name, texts.prefix);
  game_call<GameFn::strcat>(name, digit.address());
  game_call<GameFn::strcat>(name, texts.suffix);
}

// The resource of `profile`, loaded into its slot when it is not there
// yet; 0 when it cannot be had. A resource too short for every system of
// the player's set counts as missing: it is released and the slot stays
// empty, so the next selection tries again.
std::uint32_t loaded_profile(const ProfileName& texts, std::int32_t profile) {
  const GuestField<std::uint32_t> slot = system_profile_slot(static_cast<std::uint32_t>(profile));
  if (slot.get() != 0) return slot.get();
  const std::uint32_t name_bytes = game_call<GameFn::strlen>(texts.prefix) +
                                   game_call<GameFn::strlen>(texts.suffix) + kProfileDigitBytes;
  const GuestFrame name(name_bytes);
  build_profile_name(texts, profile, name.address());
  const GuestFrame size(sizeof(std::uint32_t));
  wr32(size.address(), 0);
  const std::uint32_t block = game_call<GameFn::load_resource>(name.address(), size.address());
  if (block == 0) return 0;
  const auto needed =
      static_cast<std::uint64_t>(kProfileValueBytes) *
      static_cast<std::uint64_t>(std::max<std::int32_t>(player_system_count(), 0));
  if (rd32(size.address()) < needed) {
    game_call<GameFn::release_resource>(block);
    return 0;
  }
  slot.set(block);
  return block;
}

void copy_profile_values(std::uint32_t values) {
  const std::int32_t count = player_system_count();
  if (count <= 0) return;
  const ShipSystemSet set(kPlayerShipSystemsPointer.get());
  for (std::int32_t i = 0; i < count; ++i) {
    const ShipSystem system = set.system(static_cast<std::uint32_t>(i));
    const auto value = static_cast<std::int32_t>(rd32(values + kProfileValueBytes * static_cast<std::uint32_t>(i)));
    system.condition().set(value);
    system.effective().set(value);
  }
}

// Marks `profile` on the selector, when the panels are built, and redraws
// the selector while it shows.
void mark_selected_profile(std::int32_t profile) {
  if (!mode7_panels_built()) return;
  for (std::uint32_t i = 0; i < kSystemProfiles; ++i)
    PanelIndicator(profile_view_item(kFirstProfileElement + i)).on().set(0);
  PanelIndicator(profile_view_item(kFirstProfileElement + static_cast<std::uint32_t>(profile)))
      .on()
      .set(1);
  if (!shown_on_profile_view()) return;
  for (std::uint32_t i = 0; i < kSystemProfiles; ++i)
    game_call<GameFn::panel_clear_element>(profile_view_item(kFirstProfileElement + i));
}

void show_group7_toggle(bool on) {
  group7_toggle().on().set(on ? 1 : 0);
  if (shown_on_profile_view())
    game_call<GameFn::panel_draw_toggle_element>(group7_toggle().address());
}

}  // namespace

void ship_select_system_profile(std::int32_t profile) {
  if (!valid_profile(profile)) return;
  const std::uint32_t values = loaded_profile(kSilentProfileName, profile);
  if (values == 0) return;
  copy_profile_values(values);
  if (profile == kComputerProfile && kCategory7On.get() == 0)
    game_call<GameFn::ship_apply_group7_state>();
  mark_selected_profile(profile);
  kCurrentSystemProfile.set(profile);
}

void ship_select_system_profile_click(std::int32_t profile) {
  if (!valid_profile(profile) || kPlayerShipSystemsPointer.get() == 0) return;
  if (profile != kCurrentSystemProfile.get()) {
    const std::uint32_t values = loaded_profile(kClickProfileName, profile);
    if (values == 0) return;
    copy_profile_values(values);
    if (profile == kComputerProfile) {
      game_call<GameFn::ship_apply_group7_state>();
      game_call<GameFn::sound_play_effect>(profile, 0u);
    } else {
      game_call<GameFn::sound_play_effect>(profile, 0u);
      kCategory7On.set(0);
      if (mode7_panels_built()) show_group7_toggle(false);
    }
  }
  mark_selected_profile(profile);
  kCurrentSystemProfile.set(profile);
}

void ship_apply_group7_state() {
  const ShipSystemSet set(kPlayerShipSystemsPointer.get());
  if (mode7_panels_built()) {
    show_group7_toggle(true);
    if (kCurrentSpaceScreen.get() == kMode7SpaceScreen)
      game_call_named_entry<GameFn::N_dbg_msg>(kGroup7MessagePanel, kGroup7Message);
  }
  const bool first_use = kCategory7Applied.get() == 0;
  for (std::int32_t i = 0; i < set.count().get(); ++i) {
    const ShipSystem system = set.system(static_cast<std::uint32_t>(i));
    if (system.category().get() != kGroup7Category || system.level().get() != 0) continue;
    const std::int32_t nominal = system.maximum().get();
    if (first_use) system.value().set(nominal);
    system.value2().set(nominal);
    system.condition().set(nominal);
    system.effective().set(0);
    if (const std::uint32_t gauge = system.gauge_a().get(); gauge != 0)
      GaugeItem(gauge).first_value().set(kFullGauge);
  }
  const std::int32_t screen = kCurrentSpaceScreen.get();
  if (kCategory7On.get() == 0 && (screen == kMode7SpaceScreen || screen == kMode9SpaceScreen))
    for (const auto& [effect, delay] : kGroup7Sounds)
      game_call<GameFn::sound_schedule_effect>(effect, delay, 0u);
  kCategory7On.set(1);
  kCategory7Applied.set(1);
}

void ship_release_system_profiles() {
  for (std::uint32_t profile = 0; profile < kSystemProfiles; ++profile) {
    const GuestField<std::uint32_t> slot = system_profile_slot(profile);
    if (slot.get() != 0) game_call<GameFn::release_resource>(slot.get());
    slot.set(0);
  }
}
