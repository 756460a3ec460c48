/*
 * Prepares what a system profile needs to be selected in a test: the name parts in guest memory, a
 * resource for each profile, and the view 3 elements that show the choice. The names built here
 * use the same prefixes and suffix that are poked for the game, so its lookups find the served
 * blobs. The fixture's remaining methods read the selector and toggle items back. Poking the names
 * and serving the profiles need no SystemProfileTest, so other fixtures can use them too.
 */
#include "tests/game/space/flight/system_profile_test.h"

#include "tests/game/support/resource_blob_fakes.h"
#include "tests/support/guest_machine_test.h"

namespace {

constexpr std::uint32_t kSilentPrefixText = 0x4F953F;
constexpr std::uint32_t kSilentSuffixText = 0x4F9545;
constexpr std::uint32_t kClickPrefixText = 0x4F9534;
constexpr std::uint32_t kClickSuffixText = 0x4F953A;

constexpr std::uint32_t kProfileView = 3;
constexpr std::uint32_t kViewElements = 40;
constexpr std::uint32_t kGroup7Element = 31;
constexpr std::uint32_t kFirstProfileElement = 35;

// Goes through the screen pointer each time, so the panel's element table must be in place before
// the first call.
PanelElement view3_element(std::uint32_t index) {
  return panel_element(Mode7Screen(kMode7ScreenPointer.get()).panel(kProfileView), index);
}

}  // namespace

void poke_profile_names() {
  poke_text(kSilentPrefixText, kSilentPrefix);
  poke_text(kSilentSuffixText, kProfileSuffix);
  poke_text(kClickPrefixText, kClickPrefix);
  poke_text(kClickSuffixText, kProfileSuffix);
}

// The element table is allocated before any item is hung, because view3_element looks it up.
// Elements other than 31 and the selectors get no item.
void SystemProfileTest::SetUp() {
  SpaceTest::SetUp();
  poke_profile_names();
  const SpacePanel panel = mode7_screen().panel(kProfileView);
  panel.element_count().set(kViewElements);
  panel.elements().set(allocate(PanelElement::kBytes * kViewElements));
  view3_element(kGroup7Element).item().set(allocate(PanelToggleItem::kBytes));
  for (std::uint32_t i = 0; i < kSystemProfiles; ++i)
    view3_element(kFirstProfileElement + i).item().set(allocate(PanelIndicator::kBytes));
  kCurrentSpaceScreen.set(kMode7SpaceScreen);
}

std::string silent_name(int profile) {
  return kSilentPrefix + std::to_string(profile) + kProfileSuffix;
}

std::string click_name(int profile) {
  return kClickPrefix + std::to_string(profile) + kProfileSuffix;
}

// Unlike for every pair while there are fewer than 100 systems: profile 3 gives system 4 the value
// 404.
std::int32_t profile_value(int profile, std::uint32_t system) {
  return 100 * (profile + 1) + static_cast<std::int32_t>(system);
}

// Both names of a profile hold the same values, so a test that must know which one was loaded has
// to look at the name.
void serve_profiles() {
  for (int profile = 0; profile < static_cast<int>(kSystemProfiles); ++profile) {
    Bytes values;
    for (std::uint32_t system = 0; system < ShipSystemSet::kPlayerSystems; ++system)
      put_le(values, static_cast<std::uint32_t>(profile_value(profile, system)), 4);
    g_resource_blobs.blobs[silent_name(profile)] = values;
    g_resource_blobs.blobs[click_name(profile)] = values;
  }
}

PanelIndicator SystemProfileTest::selector(std::uint32_t profile) {
  return PanelIndicator(view3_element(kFirstProfileElement + profile).item().get());
}

PanelToggleItem SystemProfileTest::group7_toggle() {
  return PanelToggleItem(view3_element(kGroup7Element).item().get());
}

// Returns a list rather than one number, so a test also notices when no selector is lit or two
// are.
std::vector<std::uint32_t> SystemProfileTest::selected_profiles() {
  std::vector<std::uint32_t> on;
  for (std::uint32_t i = 0; i < kSystemProfiles; ++i)
    if (selector(i).on().get() != 0) on.push_back(i);
  return on;
}

void SystemProfileTest::show_profile_view(bool shown) {
  SpaceFrameState::current_view.set(shown ? static_cast<std::int32_t>(kProfileView) : 1);
}
