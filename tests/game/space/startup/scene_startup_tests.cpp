// The start of a space scene over the scenes and world objects of
// SpaceSceneTest: the ships it makes and aims, the scene search with its
// fallback through the number formats, its ends, the camera and the
// system-profile selector.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/space/motion/ship_motion_fields.h"
#include "game/space/scene/panel_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/space_scene_start.h"

namespace {

// Runs the start of a space scene on guest memory and checks the state it leaves behind. Most
// tests add world objects, add a scene that names them by id, run the start and then read the ship
// list, kind counts, camera, selector or recorded prints. Two of them call space_location_setup
// and space_mode_startup themselves, because they must change or record state between the two
// steps. The last test checks the function bindings instead. The constants are guest addresses of
// fields the tests set and of format strings they fill in or expect in prints.
constexpr GuestField<float> kCameraBaseFactor{0x4FD02F};
constexpr GuestField<float> kCameraDistanceFactor{0x4FD033};
constexpr AssertionFailure kNoPlayerShip = {0x4FD076, 0x4FD056, 0x4FD08F,
                                            0x4FD07A, 1664,     0x4FD0B3};
constexpr std::uint32_t kNoSceneFormat = 0x4FCF87;
constexpr std::uint32_t kNoSceneSecondFormat = 0x4FCF9D;
constexpr std::uint32_t kPrintFormat = 0x4FCFB2;
constexpr std::uint32_t kScanFormat = 0x4FCFB5;

class SceneStartup : public SpaceSceneTest {
 protected:
  // The lights are consecutive elements of panel 3 starting at 35, so profile 3 is element 38. The
  // result is a guest address whose first byte is the light.
  std::uint32_t selector_item(std::uint32_t k) const {
    return panel_element(mode7_screen().panel(3), 35 + k).item().get();
  }
  // Position in the result equals the profile index, so a test can compare the whole row with one
  // expected pattern.
  std::vector<std::uint8_t> selector() const {
    std::vector<std::uint8_t> lights;
    for (std::uint32_t k = 0; k < kSystemProfiles; ++k) lights.push_back(rd8(selector_item(k)));
    return lights;
  }
  // Ids run upwards from first_id: 0x200 with a count of 3 gives 0x200, 0x201 and 0x202. The
  // scene's id list has to name the same ids.
  void add_opponents(std::int32_t first_id, int count) {
    for (int i = 0; i < count; ++i)
      add_scene_object({.id = first_id + i, .name = kOpponentClassName});
  }
};

TEST_F(SceneStartup, ThePlayersShipAndThreeOthersAreMadeAimedAndTheLastOneSelected) {
  // A clock value other than zero lets the fire time below be checked as an offset from it: 5000 +
  // 873 = 5873.
  set_game_clock(5000);
  kCameraBaseFactor.set(0.5F);
  kCameraDistanceFactor.set(3.0F);
  // Three different coordinates make a swapped axis visible. With the base factor 0.5 the position
  // is expected as 50, 150, -100: five times x, z and minus y. The camera then loses 3.0 * 6 = 18
  // on its second axis.
  add_scene_object({.id = kPlayerObject, .name = kPlayerClassName, .position = {10, 20, 30}});
  add_opponents(0x200, 3);
  add_scene(kDuelScene, {kPlayerObject, 0x200, 0x201, 0x202});

  start_scene(kDuelScene);

  const ShipList list = ship_list();
  // The loop below follows the addresses in slots 1 to 3, so a shorter list has to stop the test
  // here.
  ASSERT_EQ(list.count().get(), 4u);
  const ShipRecord player(list.ship(0).get());
  EXPECT_EQ(list.player().get(), player.address());
  EXPECT_EQ(player.kind().get(), kPlayerShipKind);
  for (std::uint32_t slot = 1; slot < 4; ++slot) {
    const ShipRecord ship(list.ship(slot).get());
    EXPECT_EQ(ship.scene_index().get(), static_cast<std::int32_t>(slot));
    EXPECT_EQ(ship.target().get(), player.address()) << "slot " << slot;
  }
  EXPECT_EQ(player.target().get(), 0u);
  EXPECT_EQ(list.selected().get(), list.ship(3).get());
  EXPECT_EQ(ship_kind_count(kPlayerShipKind).get(), 1);
  EXPECT_EQ(ship_kind_count(kOpponentKind).get(), 3);
  EXPECT_EQ(kRunningSpaceScene.get(), kDuelScene);
  EXPECT_EQ(kSelectionCueSound.get(), 1);

  // The camera stands behind the player's position scaled by the base
  // factor, by the factor times the model's largest extent (6), unturned.
  EXPECT_EQ(camera().position().get(), (Vec3fValue{50.0F, 150.0F - 18.0F, -100.0F}));
  for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(camera().view_angles().angle(i).get(), 0u);
  EXPECT_EQ(camera().kind().get(), 0);
  {
    // The getter delivers its vector through a guest address, so the caller must provide room for
    // it. The result has to agree with the position stored in the camera.
    const GuestFrame engine(Vec3f::kBytes);
    game_call<GameFn::get_camera_position>(engine.address());
    EXPECT_EQ(Vec3f(engine.address()).get(), (Vec3fValue{50.0F, 132.0F, -100.0F}));
  }

  EXPECT_EQ(ShipMotion(player.address()).next_fire().get(), 5000 + 873);
  EXPECT_EQ(DisplaySlotState::control_lock.get(), 1) << "the player's AI control starts locked";
  // The player's object was added without a profile, and the first light is the one expected to be
  // lit.
  EXPECT_EQ(selector(), (std::vector<std::uint8_t>{1, 0, 0, 0, 0}));
}

// The fallback prints the number with one format and scans the text with the other. Here 16
// becomes the text "16", which scanned as hex gives 22, the number the scene was added under.
TEST_F(SceneStartup, ANumberThatMatchesOnlyOnceReadBackThroughTheFormatsStarts) {
  poke_text(kPrintFormat, "%d");
  poke_text(kScanFormat, "%x");
  add_scene_object({.id = kPlayerObject, .name = kPlayerClassName});
  add_scene(0x16, {kPlayerObject});

  start_scene(16);  // "16" read back as hex is 0x16

  EXPECT_EQ(ship_list().count().get(), 1u);
  EXPECT_EQ(kRunningSpaceScene.get(), 16) << "the number given stays the running scene";
  // Only the first two prints are compared, and more are allowed, since ships that get made print
  // debug lines of their own.
  ASSERT_GE(g_service_fakes.prints.size(), 2u);
  EXPECT_EQ(g_service_fakes.prints[0], std::vector<std::uint32_t>{kNoSceneFormat});
  EXPECT_EQ(g_service_fakes.prints[1], std::vector<std::uint32_t>{kNoSceneSecondFormat});
}

TEST_F(SceneStartup, ANumberThatNeverMatchesChangesOnlyTheNumberTheKindCountsAndTwoLines) {
  poke_text(kPrintFormat, "%d");
  // With the same format both ways 41 comes back as 41, so the second search fails just like the
  // first.
  poke_text(kScanFormat, "%d");
  add_scene_object({.id = kPlayerObject, .name = kPlayerClassName});
  add_scene(kDuelScene, {kPlayerObject});
  // The setup runs ahead of the snapshots, so that its own writes are not taken for changes made
  // by the startup.
  game_call<GameFn::space_location_setup>();
  // Sevens in the counts prove that the startup writes the zeros even when it finds no scene.
  for (std::uint32_t kind = 0; kind < 13; ++kind) ship_kind_count(kind).set(7);
  const std::vector<std::uint8_t> list_before = peek_bytes(ship_list().address(), ShipList::kBytes);
  const std::vector<std::uint8_t> camera_before = peek_bytes(camera().address(), SpaceCamera::kBytes);
  clear_neighbour_calls();
  g_service_fakes = {};

  game_call<GameFn::space_mode_startup>(41);

  EXPECT_EQ(kRunningSpaceScene.get(), 41);
  for (std::uint32_t kind = 0; kind < 13; ++kind) EXPECT_EQ(ship_kind_count(kind).get(), 0);
  // The comparison is exact here: no ship is made, so no debug line may follow the two messages.
  EXPECT_EQ(g_service_fakes.prints, (std::vector<std::vector<std::uint32_t>>{
                                        {kNoSceneFormat}, {kNoSceneSecondFormat}}));
  EXPECT_EQ(peek_bytes(ship_list().address(), ShipList::kBytes), list_before);
  EXPECT_EQ(peek_bytes(camera().address(), SpaceCamera::kBytes), camera_before);
  EXPECT_TRUE(neighbour_calls().empty());
}

TEST_F(SceneStartup, ASceneWithoutAPlayersShipEndsTheGame) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> ids;
  };
  const std::vector<Case> cases = {
      {"no objects", {}},
      {"an opponent only", {0x200}},
      {"an absent player's ship", {kPlayerObject}},
      {"an opponent before the player's ship", {0x200, 0x300}},
  };
  // The usual player's object is absent, while 0x300 is a present object of the player's class.
  // The last case therefore fails because of the order of its ids: the player's ship has to come
  // first.
  add_scene_object({.id = kPlayerObject, .name = kPlayerClassName, .present = false});
  add_scene_object({.id = 0x300, .name = kPlayerClassName});
  add_opponents(0x200, 1);
  arm_assertion(kNoPlayerShip);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    add_scene(kDuelScene, c.ids);
    // Prints of the previous case must go, or they would count towards the minimum checked below.
    g_service_fakes = {};
    expect_game_end([] { start_scene(kDuelScene); });
    // The ships' own debug lines come before the end's.
    std::vector<std::vector<std::uint32_t>>& prints = g_service_fakes.prints;
    // With fewer than two prints, end() - 2 would lie before the start of the vector. With five,
    // the first three are erased and the last two stay.
    ASSERT_GE(prints.size(), 2u);
    prints.erase(prints.begin(), prints.end() - 2);
    expect_assertion(kNoPlayerShip);
  }
}

TEST_F(SceneStartup, TheSelectorShowsThePlayersProfileOnlyWhileTheMode7ScreenIsSetUp) {
  // The fake takes over the click's effect on the current profile, so the value checked below is
  // the argument the start passed.
  fake_neighbour(GameFn::ship_select_system_profile_click, [](const RecordedCall& call) {
    kCurrentSystemProfile.set(static_cast<std::int32_t>(call.arguments[0]));
    return 0u;
  });
  // The object counts profiles from one and the ship from zero: 4 here becomes 3 in the ship,
  // which is the fourth light.
  add_scene_object({.id = kPlayerObject, .name = kPlayerClassName, .system_profile = 4});
  // The flag is inverted: 0 means the screen is set up. The profile is expected to be 3 in both
  // passes, and only the lights depend on the flag.
  for (const std::uint32_t not_set_up : {0u, 1u}) {
    SCOPED_TRACE(not_set_up);
    // Lighting the whole row first tells the two outcomes apart: a selector that is written ends
    // as 0 0 0 1 0, one left alone stays all ones.
    for (std::uint32_t k = 0; k < kSystemProfiles; ++k) wr8(selector_item(k), 1);
    mode7_screen().not_set_up().set(not_set_up);
    add_scene(kDuelScene, {kPlayerObject});
    start_scene(kDuelScene);
    EXPECT_EQ(kCurrentSystemProfile.get(), 3);
    EXPECT_EQ(ShipRecord(ship_list().player().get()).system_profile().get(), 3);
    const std::vector<std::uint8_t> lights =
        not_set_up == 0 ? std::vector<std::uint8_t>{0, 0, 0, 1, 0}
                        : std::vector<std::uint8_t>{1, 1, 1, 1, 1};
    EXPECT_EQ(selector(), lights);
  }
}

TEST_F(SceneStartup, TheStartObjectsActionRunsAndShipsOfAnEarlierStartAreWrittenBack) {
  fake_neighbour(GameFn::ship_do_action_subscreen);
  fake_neighbour(GameFn::space_store_ships_to_objects);
  // The start object is marked as not present and is still expected to be recorded in the list and
  // to have its action run.
  const std::uint32_t start = add_scene_object({.id = 0x400, .name = "STRT", .present = false});
  add_scene_object({.id = kPlayerObject, .name = kPlayerClassName});
  add_scene(kDuelScene, {0x400, kPlayerObject});
  // Calling the setup separately leaves room to raise the ship count before the startup, which is
  // what makes it write the ships back.
  game_call<GameFn::space_location_setup>();
  ship_list().count().set(1);  // a list that still names a ship

  game_call<GameFn::space_mode_startup>(kDuelScene);

  EXPECT_EQ(calls_of(GameFn::space_store_ships_to_objects).size(), 1u);
  EXPECT_EQ(ship_list().start_object().get(), start);
  ASSERT_EQ(calls_of(GameFn::ship_do_action_subscreen).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::ship_do_action_subscreen)[0].arguments[0], start);
}

TEST_F(SceneStartup, TheProgramBindsTheFunctionsForBothRoutes) {
  const GameFn functions[] = {GameFn::space_mode_startup,     GameFn::ship_classify_by_name,
                              GameFn::ship_ai_name_for_object, GameFn::ship_copy_object_items,
                              GameFn::ship_select,            GameFn::ship_select_next,
                              GameFn::ship_kind_count_exceeds_one,
                              GameFn::ship_remove_from_scene};
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
  ship_kind_count(5).set(2);
  for (const CallRoute route : kCallRoutes) {
    SCOPED_TRACE(call_route_name(route));
    // Only the low byte carries the answer, so the rest of the returned word is masked off. A
    // count of 2 exceeds one and gives 1.
    EXPECT_EQ(call_by<GameFn::ship_kind_count_exceeds_one>(route, 5) & 0xFF, 1u);
  }
}

}  // namespace
