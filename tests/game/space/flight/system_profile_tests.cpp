// Selecting system profiles, silently and on the panel, and switching the
// player's category-7 group on.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/flight/system_profile_test.h"

namespace {

constexpr std::uint32_t kSystems = ShipSystemSet::kPlayerSystems;
// No served profile can hold this value: profile_value runs from 100 for system 0 of profile 0 to
// 534 for system 34 of profile 4, so a field still at -77 was not written by a load.
constexpr std::int32_t kUntouched = -77;
constexpr std::uint32_t kGroup7Message = 0x4F954A;

// Each test starts with all five profiles served under both names and two fields of each system
// marked with kUntouched. The group's switch-on routine is faked, so these tests see only that it
// was called; Group7State further down runs the real one.
class SystemProfiles : public SystemProfileTest {
 protected:
  void SetUp() override {
    SystemProfileTest::SetUp();
    serve_profiles();
    for (std::uint32_t i = 0; i < kSystems; ++i) {
      // Both fields are marked because expect_profile_values compares both in its untouched case
      // as well.
      player_systems().system(i).condition().set(kUntouched);
      player_systems().system(i).effective().set(kUntouched);
    }
    for (const GameFn neighbour :
         {GameFn::sound_play_effect, GameFn::sound_schedule_effect, GameFn::panel_clear_element,
          GameFn::panel_draw_toggle_element, GameFn::ship_apply_group7_state})
      fake_neighbour(neighbour);
  }

  // Every system holds profile `profile`'s values, or none was touched.
  static void expect_profile_values(int profile) {
    for (std::uint32_t i = 0; i < kSystems; ++i) {
      const ShipSystem system = player_systems().system(i);
      // A negative profile asks for the untouched case; profile 3 asks for 400 in system 0 and 434
      // in system 34.
      const std::int32_t expected = profile < 0 ? kUntouched : profile_value(profile, i);
      EXPECT_EQ(system.condition().get(), expected) << "system " << i;
      EXPECT_EQ(system.effective().get(), expected) << "system " << i;
    }
  }

  std::vector<std::uint32_t> sounds_played() const {
    std::vector<std::uint32_t> sounds;
    for (const NeighbourCall& call : calls_of(GameFn::sound_play_effect)) {
      // Only the low byte of the second argument is compared, so the upper bytes of that word may
      // hold anything.
      EXPECT_EQ(call.arguments[1] & 0xFF, 0u);
      sounds.push_back(call.arguments[0]);
    }
    return sounds;
  }

  // The load log also holds requests that found no blob, which the test of missing profiles counts
  // on. An empty list therefore means that nothing was even asked for.
  static std::vector<std::string> names_loaded() {
    std::vector<std::string> names;
    for (const BlobLoad& load : g_resource_blobs.loads) names.push_back(load.name);
    return names;
  }
};

TEST_F(SystemProfiles, ThePanelSelectionOfTheCurrentProfileOnlyRefreshesTheSelector) {
  kCurrentSystemProfile.set(2);
  // Selector 0 is lit although profile 2 is current, so the refresh has a wrong light to put out
  // and a right one to switch on.
  selector(0).on().set(1);
  show_profile_view(true);

  game_call<GameFn::ship_select_system_profile_click>(2);

  EXPECT_TRUE(names_loaded().empty());
  expect_profile_values(-1);
  EXPECT_TRUE(sounds_played().empty());
  EXPECT_EQ(selected_profiles(), std::vector<std::uint32_t>{2});
  std::vector<std::uint32_t> redrawn, selectors;
  for (const NeighbourCall& call : calls_of(GameFn::panel_clear_element))
    redrawn.push_back(call.arguments[0]);
  // All five indicators are expected in profile order, also the three whose state does not change.
  for (std::uint32_t i = 0; i < kSystemProfiles; ++i) selectors.push_back(selector(i).address());
  EXPECT_EQ(redrawn, selectors);
  EXPECT_EQ(kCurrentSystemProfile.get(), 2);
}

TEST_F(SystemProfiles, TheSilentSelectionOfProfile4LeavesAGroupThatIsOnAlone) {
  // With the group already on, the silent selection makes no switch-on call; the click on profile
  // 4 in the next test makes it in the same state.
  kCategory7On.set(1);
  show_profile_view(false);

  game_call<GameFn::ship_select_system_profile>(4);

  EXPECT_EQ(names_loaded(), std::vector<std::string>{silent_name(4)});
  expect_profile_values(4);
  EXPECT_TRUE(calls_of(GameFn::ship_apply_group7_state).empty());
  EXPECT_TRUE(sounds_played().empty());
  // The selector's data follows the selection even while view 3 is hidden; only the drawing is
  // left out.
  EXPECT_EQ(selected_profiles(), std::vector<std::uint32_t>{4});
  EXPECT_TRUE(calls_of(GameFn::panel_clear_element).empty()) << "view 3 does not show";
  EXPECT_EQ(kCurrentSystemProfile.get(), 4);

  // With the group off it is switched on.
  kCategory7On.set(0);
  // Going back to 0 makes the next selection of 4 a change of profile again.
  kCurrentSystemProfile.set(0);
  game_call<GameFn::ship_select_system_profile>(4);
  // The first selection made no such call, so this one belongs to the second.
  EXPECT_EQ(calls_of(GameFn::ship_apply_group7_state).size(), 1u);
  EXPECT_EQ(names_loaded().size(), 1u) << "the loaded profile is kept";
}

TEST_F(SystemProfiles, ThePanelSelectionOfProfile4AlwaysSwitchesTheGroupOnAndPlaysEffect4) {
  kCategory7On.set(1);
  kCurrentSystemProfile.set(0);

  game_call<GameFn::ship_select_system_profile_click>(4);

  // A click asks for click_name where the silent selection asks for silent_name; both are served
  // with the same values.
  EXPECT_EQ(names_loaded(), std::vector<std::string>{click_name(4)});
  expect_profile_values(4);
  EXPECT_EQ(calls_of(GameFn::ship_apply_group7_state).size(), 1u);
  // The effect number equals the profile number: 4 here, 1 in the next test.
  EXPECT_EQ(sounds_played(), std::vector<std::uint32_t>{4});
  EXPECT_EQ(kCurrentSystemProfile.get(), 4);
}

TEST_F(SystemProfiles, ThePanelSelectionOfProfile1SwitchesTheGroupOff) {
  // The scene starts from profile 4 with the group on and its toggle lit, so that there is
  // something to switch off.
  kCategory7On.set(1);
  group7_toggle().on().set(1);
  kCurrentSystemProfile.set(4);
  show_profile_view(true);

  game_call<GameFn::ship_select_system_profile_click>(1);

  expect_profile_values(1);
  EXPECT_EQ(sounds_played(), std::vector<std::uint32_t>{1});
  EXPECT_EQ(kCategory7On.get(), 0);
  EXPECT_EQ(group7_toggle().on().get(), 0);
  ASSERT_EQ(calls_of(GameFn::panel_draw_toggle_element).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::panel_draw_toggle_element)[0].arguments[0], group7_toggle().address());
  // Switching off does not go through ship_apply_group7_state: the flag and the toggle are cleared
  // and the toggle is redrawn once.
  EXPECT_TRUE(calls_of(GameFn::ship_apply_group7_state).empty());
  EXPECT_EQ(selected_profiles(), std::vector<std::uint32_t>{1});
}

TEST_F(SystemProfiles, BeforeThePanelsAreBuiltASelectionTouchesNoPanelItem) {
  // With this flag set, a selection still changes the systems, the group flag and the current
  // profile, but must leave the indicators and the toggle alone even though view 3 is set to show.
  mode7_screen().not_set_up().set(1);
  selector(3).on().set(1);
  group7_toggle().on().set(1);
  kCategory7On.set(1);
  kCurrentSystemProfile.set(3);
  show_profile_view(true);

  game_call<GameFn::ship_select_system_profile_click>(1);
  expect_profile_values(1);
  EXPECT_EQ(kCategory7On.get(), 0);
  EXPECT_EQ(kCurrentSystemProfile.get(), 1);

  game_call<GameFn::ship_select_system_profile>(2);
  expect_profile_values(2);
  EXPECT_EQ(kCurrentSystemProfile.get(), 2);

  // Selector 3 and the toggle keep the state planted above, although the current profile is now 2
  // and the group is off.
  EXPECT_EQ(selected_profiles(), std::vector<std::uint32_t>{3});
  EXPECT_EQ(group7_toggle().on().get(), 1);
  EXPECT_TRUE(calls_among({GameFn::panel_clear_element, GameFn::panel_draw_toggle_element}).empty());
}

TEST_F(SystemProfiles, ProfilesOutside0To4AreIgnored) {
  // The values -1 and 5 lie just outside the range and 0x7FFFFFFF is the largest signed one; each
  // goes through both kinds of selection.
  for (const std::int32_t profile : {-1, 5, 0x7FFFFFFF}) {
    SCOPED_TRACE(profile);
    game_call<GameFn::ship_select_system_profile>(profile);
    game_call<GameFn::ship_select_system_profile_click>(profile);
  }
  EXPECT_TRUE(names_loaded().empty());
  expect_profile_values(-1);
  EXPECT_TRUE(sounds_played().empty());
  EXPECT_TRUE(selected_profiles().empty());
  EXPECT_EQ(kCurrentSystemProfile.get(), 0);
}

TEST_F(SystemProfiles, AProfileMissingOrTooShortChangesNothingAndIsAskedForAgain) {
  struct Case {
    const char* name;
    bool served;
  };
  // A profile needs four bytes for each of the 35 systems, 140 in all, so 139 bytes must be
  // refused as a whole and not applied to the first 34 systems.
  for (const Case& c : {Case{"missing", false}, Case{"139 bytes", true}}) {
    SCOPED_TRACE(c.name);
    // SetUp has served every profile, so the blobs are dropped first. The load log must start anew
    // too, or the second case would find eight names instead of four.
    reset_resource_blobs();
    if (c.served) {
      // One byte short of the player's 35 systems.
      g_resource_blobs.blobs[silent_name(1)] = Bytes(4 * kSystems - 1, 0x11);
      g_resource_blobs.blobs[click_name(1)] = Bytes(4 * kSystems - 1, 0x11);
    }
    kCurrentSystemProfile.set(0);
    // The second round shows that a failed load is not remembered: two rounds of two selections
    // give four requests.
    for (int attempt = 0; attempt < 2; ++attempt) {
      game_call<GameFn::ship_select_system_profile>(1);
      game_call<GameFn::ship_select_system_profile_click>(1);
    }
    EXPECT_EQ(names_loaded(), (std::vector<std::string>{silent_name(1), click_name(1),
                                                        silent_name(1), click_name(1)}));
    EXPECT_EQ(system_profile_slot(1).get(), 0u);
    EXPECT_TRUE(unreleased_blobs().empty()) << "a short profile is given back";
    expect_profile_values(-1);
    EXPECT_TRUE(sounds_played().empty());
    EXPECT_EQ(kCurrentSystemProfile.get(), 0);
    EXPECT_TRUE(selected_profiles().empty());
  }
}

TEST_F(SystemProfiles, ReleasingGivesBackEveryLoadedProfile) {
  game_call<GameFn::ship_select_system_profile>(1);
  game_call<GameFn::ship_select_system_profile>(3);
  // The addresses are read before the release because it sets the slots back to 0.
  const std::uint32_t first = system_profile_slot(1).get();
  const std::uint32_t second = system_profile_slot(3).get();
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);

  game_call<GameFn::ship_release_system_profiles>();

  // The releases come in slot order, 1 before 3, and the three empty slots add none.
  EXPECT_EQ(g_resource_blobs.releases, (std::vector<std::uint32_t>{first, second}));
  for (std::uint32_t profile = 0; profile < kSystemProfiles; ++profile)
    EXPECT_EQ(system_profile_slot(profile).get(), 0u);
  // A profile selected afterwards is loaded again.
  game_call<GameFn::ship_select_system_profile>(1);
  // Two loads before the release and one after it.
  EXPECT_EQ(names_loaded().size(), 3u);
}

// The category-7 group switched on: systems 0 to 2 are of category 7 (system
// 2 is down and left alone), system 3 is of another category.
class Group7State : public SystemProfileTest {
 protected:
  void SetUp() override {
    SystemProfileTest::SetUp();
    for (const GameFn neighbour : {GameFn::sound_schedule_effect, GameFn::panel_draw_toggle_element,
                                   GameFn::N_dbg_msg})
      fake_neighbour(neighbour);
    for (std::uint32_t i = 0; i < 4; ++i) {
      const ShipSystem system = player_systems().system(i);
      system.category().set(i < 3 ? 7 : 5);
      // Each maximum is a different number, 500 to 503, so a restored value shows which system it
      // came from. The four fields below start at 1 to 4 so that a mixed-up field shows as well.
      system.maximum().set(500 + static_cast<std::int32_t>(i));
      system.value().set(1);
      system.value2().set(2);
      system.condition().set(3);
      system.effective().set(4);
    }
    // The level of 1 marks this system as down, so its category alone must not be enough to
    // restore it.
    player_systems().system(2).level().set(1);
    gauge_ = allocate(GaugeItem::kBytes);
    player_systems().system(0).gauge_a().set(gauge_);
    show_profile_view(true);
  }

  static std::vector<std::int32_t> fields(std::uint32_t i) {
    const ShipSystem system = player_systems().system(i);
    return {system.value().get(), system.value2().get(), system.condition().get(),
            system.effective().get()};
  }

  std::uint32_t gauge_ = 0;
};

TEST_F(Group7State, TheFirstSwitchOnRestoresTheValuesAndAnnouncesIt) {
  game_call<GameFn::ship_apply_group7_state>();

  // Value, value2 and condition rise to the maximum, and effective drops to 0.
  EXPECT_EQ(fields(0), (std::vector<std::int32_t>{500, 500, 500, 0}));
  EXPECT_EQ(fields(1), (std::vector<std::int32_t>{501, 501, 501, 0}));
  EXPECT_EQ(fields(2), (std::vector<std::int32_t>{1, 2, 3, 4})) << "a system that is down";
  EXPECT_EQ(fields(3), (std::vector<std::int32_t>{1, 2, 3, 4})) << "another category";
  // The gauge reads 100 with the value at its maximum of 500.
  EXPECT_EQ(GaugeItem(gauge_).first_value().get(), 100);
  EXPECT_EQ(group7_toggle().on().get(), 1);
  ASSERT_EQ(calls_of(GameFn::panel_draw_toggle_element).size(), 1u);
  ASSERT_EQ(calls_of(GameFn::N_dbg_msg).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::N_dbg_msg)[0].arguments[0], 2u);
  EXPECT_EQ(calls_of(GameFn::N_dbg_msg)[0].arguments[1], kGroup7Message);
  const std::vector<NeighbourCall> sounds = calls_of(GameFn::sound_schedule_effect);
  ASSERT_EQ(sounds.size(), 2u);
  // Only the two leading arguments of each call are compared, and the order of the two sounds
  // counts.
  EXPECT_EQ(std::vector<std::uint32_t>(sounds[0].arguments.begin(), sounds[0].arguments.begin() + 2),
            (std::vector<std::uint32_t>{24, 436}));
  EXPECT_EQ(std::vector<std::uint32_t>(sounds[1].arguments.begin(), sounds[1].arguments.begin() + 2),
            (std::vector<std::uint32_t>{96, 727}));
  EXPECT_EQ(kCategory7On.get(), 1);
  EXPECT_EQ(kCategory7Applied.get(), 1);
}

TEST_F(Group7State, ASecondSwitchOnInAVisitKeepsTheValueAndSchedulesNoSound) {
  game_call<GameFn::ship_apply_group7_state>();
  // Without this the two sounds of the first call would be counted against the second.
  clear_neighbour_calls();
  // The 7 must survive the second call, while the condition of 8 is raised to 500 again.
  player_systems().system(0).value().set(7);
  player_systems().system(0).condition().set(8);

  game_call<GameFn::ship_apply_group7_state>();

  EXPECT_EQ(fields(0), (std::vector<std::int32_t>{7, 500, 500, 0}));
  EXPECT_TRUE(calls_of(GameFn::sound_schedule_effect).empty());
}

TEST_F(Group7State, OutsideTheSpaceScreensNothingIsAnnounced) {
  kCurrentSpaceScreen.set(0);
  mode7_screen().not_set_up().set(1);

  game_call<GameFn::ship_apply_group7_state>();

  // The systems are restored and the group flag is set as usual; only the sounds, the message and
  // the panel item drop out.
  EXPECT_EQ(fields(0), (std::vector<std::int32_t>{500, 500, 500, 0}));
  EXPECT_EQ(group7_toggle().on().get(), 0);
  EXPECT_TRUE(neighbour_calls().empty());
  EXPECT_EQ(kCategory7On.get(), 1);
}

}  // namespace
