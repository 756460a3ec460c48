// The space test bench with the selector of the mode-7 panel's view 3
// planted (the five profile indicators and the category-7 toggle), the
// profile name texts of the game's data, and profile resources served by
// the blob fakes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/space/scene/panel_records.h"
#include "tests/game/support/space_test.h"

// The texts the profile names are made of.
inline constexpr const char* kSilentPrefix = "QS";
inline constexpr const char* kClickPrefix = "PR";
inline constexpr const char* kProfileSuffix = ".SYS";

// Pokes the name texts of the game's data.
void poke_profile_names();
// The name a selection asks for.
std::string silent_name(int profile);
std::string click_name(int profile);
// The values profile `profile` holds in the resources that serve_profiles
// makes: 100 * (profile + 1) + system.
std::int32_t profile_value(int profile, std::uint32_t system);
// Serves all five profiles under both names, for the player's 35 systems,
// with the resource blob fakes.
void serve_profiles();

class SystemProfileTest : public SpaceTest {
 protected:
  void SetUp() override;

  static PanelIndicator selector(std::uint32_t profile);
  static PanelToggleItem group7_toggle();
  // The indicators that are on, as profile numbers.
  static std::vector<std::uint32_t> selected_profiles();

  // Shows view 3 of the mode-7 screen, or another view.
  static void show_profile_view(bool shown);
};
