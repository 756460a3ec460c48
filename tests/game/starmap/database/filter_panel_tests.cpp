// The world screen's filter panel: its toggles and its controls.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "game/records/ui_control.h"
#include "game/starmap/database/world_database.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/starmap/database/world_database_test.h"

namespace {

constexpr std::uint32_t kFilterRoot = 0x61067C;
constexpr std::uint32_t kJourneyRoot = 0x610678;
constexpr std::uint32_t kJourneySprite = 0x610674;
constexpr std::uint32_t kMapControlPointer = 0x6106A8;
constexpr std::uint32_t kToggleButton = 0x00330000;
constexpr std::uint32_t kMapControl = 0x00330100;
constexpr std::uint32_t kToggleEntry = 0x00330200;
constexpr std::uint32_t kToggleSoundNames = 0x00330400;

// Runs the panel's real routines against fake neighbours, so a test sees drawing, sounds and
// control creation as recorded calls. The settings start with map flags 3 and all five region bits
// set, which makes the first press of toggles 0 to 6 clear a bit.
class FilterPanel : public WorldDatabaseTest {
 protected:
  void SetUp() override {
    WorldDatabaseTest::SetUp();
    start_world_of_one_place();
    kWorldSettings.map_flags().set(3);
    kWorldSettings.shown_regions().set(0x1F);
    for (const GameFn neighbour :
         {GameFn::fill_screen_rect, GameFn::mark_rect_dirty, GameFn::play_sound_and_wait,
          GameFn::map_list_build_grid, GameFn::map_list_build_cell, GameFn::map_list_build_system,
          GameFn::save_text_state, GameFn::restore_text_state, GameFn::select_font,
          GameFn::draw_picture, GameFn::draw_text, GameFn::sprite_hide, GameFn::mem_release})
      fake_neighbour(neighbour);
    // Hands back the address it was given, so the panel's root and buttons stay at the memory that
    // the caller passed in.
    fake_neighbour(GameFn::create_control,
                   [](const NeighbourCall& call) { return call.arguments[0]; });
    // Copies the three fields at the moment of the call, so later writes to the entry cannot alter
    // what the test compares.
    fake_neighbour(GameFn::control_add_handler, [this](const NeighbourCall& call) {
      const UiHandler entry(call.arguments[1]);
      handlers_.push_back({entry.kind().get(), entry.caller_value().get(), entry.routine().get()});
      return 0u;
    });
    // The result lies 4 below the control, which lets a test tell whether `mem_release` gets this
    // result or the control's own address.
    fake_neighbour(GameFn::destroy_control,
                   [](const NeighbourCall& call) { return call.arguments[0] - 4; });
    // Sound pointers of the nine toggles, each at a name of its own.
    for (std::uint32_t slot = 0; slot < 18; ++slot)
      wr32(0x559DD4 + 4 * slot, kToggleSoundNames + 16 * slot);
    wr32(kMapControlPointer, kMapControl);
  }

  // The toggle's number travels in the handler entry's caller value, not as an argument. The
  // result is made signed so that it can be compared with -1.
  static std::int32_t press(std::uint32_t k) {
    UiHandler(kToggleEntry).caller_value().set(k);
    return static_cast<std::int32_t>(
        game_call<GameFn::world_filter_button>(kToggleButton, kToggleEntry));
  }
  static std::int32_t open() {
    return static_cast<std::int32_t>(game_call<GameFn::world_open_filter_panel>(0u, 0u));
  }

  struct Handler {
    std::uint8_t kind;
    std::uint32_t value, routine;
    friend bool operator==(const Handler&, const Handler&) = default;
  };
  std::vector<Handler> handlers_;
};

TEST_F(FilterPanel, TheListToggleFlipsBackAndForthWithItsSoundsAndColours) {
  // Off comes first because the flag starts set: 3 loses bit 1 and becomes 1, and the second press
  // brings back 3.
  for (const bool on : {false, true}) {
    clear_neighbour_calls();
    UiControl(kToggleButton).flags().set(0);
    // The 0x100 is there to show that the redraw flag is added to the map control's flags and does
    // not replace them.
    UiControl(kMapControl).flags().set(0x100);
    EXPECT_EQ(press(0), -1);
    EXPECT_EQ(kWorldSettings.map_flags().get(), on ? 3 : 1);
    const std::vector<NeighbourCall> fills = calls_of(GameFn::fill_screen_rect);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(
        std::vector<std::uint32_t>(fills[0].arguments.begin(), fills[0].arguments.begin() + 5),
        (std::vector<std::uint32_t>{398, 102, 520, 120, on ? 144u : 172u}));
    const std::vector<NeighbourCall> sounds = calls_of(GameFn::play_sound_and_wait);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].arguments[0], on ? kToggleSoundNames : kToggleSoundNames + 16);
    EXPECT_EQ(sounds[0].arguments[1], 0u);
    // The map list is not rebuilt by this toggle.
    EXPECT_TRUE(calls_among({GameFn::map_list_build_grid, GameFn::map_list_build_cell,
                             GameFn::map_list_build_system})
                    .empty());
    EXPECT_EQ(UiControl(kToggleButton).flags().get(), kControlRedraw);
    EXPECT_EQ(UiControl(kMapControl).flags().get(), 0x100 | kControlRedraw);
  }
}

TEST_F(FilterPanel, TogglesRebuildTheListOfTheMapKind) {
  struct Case {
    std::uint32_t k;
    std::uint8_t map_kind;
    std::uint16_t flags, regions;
    std::vector<GameFn> rebuilt;
  };
  // Toggles 1, 7 and 8 flip bits 0, 2 and 3 of the map flags: 3 becomes 2, 7 and 11. Toggles 2 to
  // 6 flip region bit k - 2, so toggle 4 turns 0x1F into 0x1B. Where a list is rebuilt, map kind 0
  // takes the grid builder, 1 the cell builder and 2 the system builder. The numbers 9 and 200 lie
  // past the last toggle and must change nothing.
  const std::vector<Case> cases = {
      {1, 0, 2, 0x1F, {}},
      {2, 1, 3, 0x1E, {GameFn::map_list_build_cell}},
      {4, 0, 3, 0x1B, {GameFn::map_list_build_grid}},
      {6, 2, 3, 0x0F, {GameFn::map_list_build_system}},
      {7, 2, 7, 0x1F, {GameFn::map_list_build_system}},
      {8, 3, 11, 0x1F, {}},
      {9, 0, 3, 0x1F, {}},
      {200, 0, 3, 0x1F, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "toggle " << c.k << ", map kind " << int{c.map_kind});
    // Settings are reset for each case, since a toggle flips whatever the case before it left.
    kWorldSettings.map_flags().set(3);
    kWorldSettings.shown_regions().set(0x1F);
    kWorldSettings.map_kind().set(c.map_kind);
    clear_neighbour_calls();
    press(c.k);
    EXPECT_EQ(kWorldSettings.map_flags().get(), c.flags);
    EXPECT_EQ(kWorldSettings.shown_regions().get(), c.regions);
    std::vector<GameFn> rebuilt;
    for (const NeighbourCall& call :
         calls_among({GameFn::map_list_build_grid, GameFn::map_list_build_cell,
                      GameFn::map_list_build_system}))
      rebuilt.push_back(call.function);
    EXPECT_EQ(rebuilt, c.rebuilt);
    // A number out of range must also stay silent and draw nothing.
    EXPECT_EQ(calls_of(GameFn::play_sound_and_wait).size(), c.k < 9 ? 1u : 0u);
    EXPECT_EQ(calls_of(GameFn::fill_screen_rect).size(), c.k < 9 ? 1u : 0u);
  }
  // Pressing the region toggle again shows the region again.
  kWorldSettings.map_kind().set(0);
  // The last case left the regions at 0x1F, so the two presses go to 0x1B and back.
  press(4);
  press(4);
  EXPECT_EQ(kWorldSettings.shown_regions().get(), 0x1F);
}

TEST_F(FilterPanel, OpeningMakesTheControlsOnceAndClosesTheJourneyPanel) {
  // A nonzero root stands for an open journey panel, which opening the filter panel has to close.
  wr32(kJourneyRoot, 0x00331000);
  wr32(kJourneySprite, 0x00332000);
  EXPECT_EQ(open(), -1);
  EXPECT_EQ(rd32(kJourneyRoot), 0u);
  ASSERT_EQ(calls_of(GameFn::mem_release).size(), 1u);
  // The 4 comes from the fake `destroy_control`: its result is what must be released.
  EXPECT_EQ(calls_of(GameFn::mem_release)[0].arguments[0], 0x00331000u - 4);
  ASSERT_EQ(calls_of(GameFn::sprite_hide).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::sprite_hide)[0].arguments[0], 0x00332000u);
  EXPECT_EQ(kWorldSettings.open_panel().get(), 2);

  const std::vector<NeighbourCall> made = calls_of(GameFn::create_control);
  // One root and nine toggles. The root is made first, so index 7 below is the seventh control
  // under it.
  ASSERT_EQ(made.size(), 10u);
  const std::uint32_t root = rd32(kFilterRoot);
  EXPECT_EQ(made[0].arguments[0], root);
  EXPECT_EQ(std::vector<std::uint32_t>(made[0].arguments.begin() + 1, made[0].arguments.end()),
            (std::vector<std::uint32_t>{kScreenRoot, 0, 0, 1, 1}));
  EXPECT_EQ(std::vector<std::uint32_t>(made[7].arguments.begin() + 1, made[7].arguments.end()),
            (std::vector<std::uint32_t>{root, 423, 265, 521, 303}));
  const std::uint32_t routine = guest_address_of(GameFn::world_filter_button);
  ASSERT_EQ(handlers_.size(), 9u);
  // The handlers must be added in toggle order, each with its own number as caller value, since
  // one routine serves all nine.
  for (std::uint32_t k = 0; k < 9; ++k) EXPECT_EQ(handlers_[k], (Handler{3, k, routine}));
  EXPECT_EQ(calls_of(GameFn::draw_text).size(), 9u);
  EXPECT_EQ(calls_of(GameFn::fill_screen_rect).size(), 9u);

  // Forgets the recorded calls but not `handlers_`, which goes on growing over the whole test.
  clear_neighbour_calls();
  open();
  EXPECT_TRUE(calls_of(GameFn::create_control).empty());
  // The journey root is 0 by now, so there is no panel left to close.
  EXPECT_TRUE(calls_of(GameFn::sprite_hide).empty());
  EXPECT_EQ(rd32(kFilterRoot), root);
  EXPECT_EQ(calls_of(GameFn::draw_picture).size(), 2u);

  // The journey panel took the controls away.
  wr32(kFilterRoot, 0);
  open();
  // Ten again because the second opening made none, while the handlers add up to 9 + 9 = 18.
  EXPECT_EQ(calls_of(GameFn::create_control).size(), 10u);
  EXPECT_EQ(handlers_.size(), 18u);
}

}  // namespace
