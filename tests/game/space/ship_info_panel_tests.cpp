// The ship information panels: the class pictures and sounds that a
// selection chooses through the image's jump table, the descriptions of
// views 2 and 5, the end of the drawing, and the facing system.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "game/space/scene/panel_records.h"
#include "game/space/scene/ship_info_panels.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/scene/status_lights.h"
#include "game/space/scene/view_readouts.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/space_test.h"

namespace {

// Both addresses are jump tables of 4-byte entries; the tests fill them with the code addresses of
// the cases.
constexpr std::uint32_t kClassCases = 0x491704;
constexpr std::uint32_t kFacingCases = 0x4935AC;

// Shared ground for the panel tests: two panel records, a table of recognisable pictures, the
// class jump table and the player's ship. The panel update itself is not faked, only the sounds
// and drawing it sets off.
class ShipInfoPanelTest : public SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    // The two panels lie one behind the other: the first is the selected ship's, the second the
    // player's.
    panels_ = allocate(2 * ShipInfoPanel::kBytes);
    mode7_screen().info_items().set(panels_);
    pictures_ = allocate(512);
    // Each table word holds a value made from its own offset, so a picture found in a panel tells
    // which item was taken. The 512 bytes are 128 words, the item count of the bundle served
    // below.
    for (std::uint32_t offset = 0; offset < 512; offset += 4) wr32(pictures_ + offset, picture(offset));
    mode7_screen().bitmap_items().set(pictures_);
    serve_bitmap_bundle(kPanelBitmapBundle, 128);
    // One entry for each class from 0 to 9. The first and last are the same address, which is why
    // classes 0 and 9 get the same pictures.
    poke_words(kClassCases, {0x491462, 0x4914BA, 0x4914FA, 0x49153A, 0x49157A, 0x4915D2,
                             0x491612, 0x491652, 0x491692, 0x491462});
    for (const GameFn f : {GameFn::sound_stop_effect_group, GameFn::sound_queue_effect,
                           GameFn::panel_draw_bitmap_pair})
      fake_neighbour(f);
    // No ship counts as faded while faded_ is 0; a test puts a ship's address there to make that
    // one fade.
    fake_neighbour(GameFn::ship_is_faded_out,
                   [this](const RecordedCall& call) { return call.arguments[0] == faded_ ? 1u : 0u; });
    player_ = add_ship({.kind = kPlayerShipKind});
  }

  // The argument is a byte offset, four times the item number: picture(348) is item 87.
  static std::uint32_t picture(std::uint32_t offset) { return 0x7000 + offset; }
  ShipInfoPanel selected_panel() const { return ShipInfoPanel(panels_); }
  ShipInfoPanel player_panel() const { return ShipInfoPanel(panels_ + ShipInfoPanel::kBytes); }

  std::uint32_t panels_ = 0;
  std::uint32_t pictures_ = 0;
  std::uint32_t faded_ = 0;
  ShipRecord player_{0};
};

TEST_F(ShipInfoPanelTest, EachClassCaseSetsItsPicturesAndQueuesItsSound) {
  struct Case {
    std::uint8_t kind;
    std::uint8_t scene_flag;
    std::uint32_t left, right;
    std::uint32_t sound;
  };
  // Only classes 0 and 4 are tried with the cue flag, which replaces their 0x46 with 0x41 and
  // 0x40. Classes 1 and 7 share pictures but not the sound. Class 10 is past the table: it gets no
  // pictures, yet 0x46 is still queued.
  const Case cases[] = {
      {0, 0, picture(348), picture(352), 0x46}, {0, 1, picture(348), picture(352), 0x41},
      {1, 0, picture(340), picture(344), 0x45}, {2, 0, picture(364), picture(368), 0x44},
      {3, 0, picture(372), picture(376), 0x42}, {4, 0, picture(356), picture(360), 0x46},
      {4, 1, picture(356), picture(360), 0x40}, {5, 0, picture(380), picture(384), 0x46},
      {6, 0, picture(400), picture(404), 0x46}, {7, 0, picture(340), picture(344), 0x43},
      {8, 0, picture(392), picture(396), 0x46}, {9, 0, picture(348), picture(352), 0x46},
      {10, 0, 0, 0, 0x46},
  };
  const ShipRecord ship = add_ship({.kind = 5});
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind) * 10 + c.scene_flag);
    clear_neighbour_calls();
    // One ship changes its class for every case, so the panel must replace the pictures left by
    // the case before.
    ship.kind().set(c.kind);
    kSelectionCueSound.set(c.scene_flag);
    game_call<GameFn::ship_info_panels_update>(ship.address());
    EXPECT_EQ(selected_panel().left_bitmap().get(), c.left);
    EXPECT_EQ(selected_panel().right_bitmap().get(), c.right);
    EXPECT_EQ(selected_panel().ship().get(), ship.address());
    // A selection is stored in three places that must agree: the panel, the ship list and the
    // player's target.
    EXPECT_EQ(ship_list().selected().get(), ship.address());
    EXPECT_EQ(player_.target().get(), ship.address());
    // The calls keep their order: effect group 7 is stopped first, then the new sound is queued.
    // The other way round, the stop could silence the new sound.
    const std::vector<NeighbourCall> calls =
        calls_among({GameFn::sound_stop_effect_group, GameFn::sound_queue_effect});
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].arguments[0], 7u);
    EXPECT_EQ(calls[1].function, GameFn::sound_queue_effect);
    EXPECT_EQ(calls[1].arguments[0], c.sound);
    // Only the low byte is compared, as the upper bits of the argument are not part of the check.
    EXPECT_EQ(calls[1].arguments[1] & 0xFF, 0u);
    EXPECT_TRUE(calls_of(GameFn::panel_draw_bitmap_pair).empty());
  }
  // In view 5 of the mode-7 screen the new pictures show at once.
  SpaceFrameState::current_view.set(5);
  // View 5 and screen 7 are both set before this call, and only then is the pair drawn, from the
  // selected ship's panel.
  kCurrentSpaceScreen.set(7);
  game_call<GameFn::ship_info_panels_update>(ship.address());
  ASSERT_EQ(calls_of(GameFn::panel_draw_bitmap_pair).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::panel_draw_bitmap_pair)[0].arguments[0], panels_);
}

// The class pictures are items 85 to 101 of the mode-7 bundle, the player's
// 95 and 96. The screen's table holds words past a bundle of 96 items here:
// a picture the bundle does not hold shows nothing (0).
TEST_F(ShipInfoPanelTest, ClassPicturesPastTheBundlesItemsShowNothing) {
  // With 96 items the last one is 95, at offset 380. Class 5 therefore keeps its left picture and
  // loses the right one, item 96, and class 6 with items 100 and 101 loses both.
  serve_bitmap_bundle(kPanelBitmapBundle, 96);
  const struct {
    std::uint8_t kind;
    std::uint32_t left, right;
  } cases[] = {
      {1, picture(340), picture(344)},
      {5, picture(380), 0},
      {6, 0, 0},
  };
  const ShipRecord ship = add_ship({.kind = 5});
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    ship.kind().set(c.kind);
    game_call<GameFn::ship_info_panels_update>(ship.address());
    EXPECT_EQ(selected_panel().left_bitmap().get(), c.left);
    EXPECT_EQ(selected_panel().right_bitmap().get(), c.right);
    // The player's own pictures pass the same limit: 95 is still in the bundle, 96 is not.
    EXPECT_EQ(player_panel().left_bitmap().get(), picture(380));
    EXPECT_EQ(player_panel().right_bitmap().get(), 0u);
  }
}

TEST_F(ShipInfoPanelTest, AnEntryOfNoKnownCaseIsFollowedAsAJumpAndQueuesNoSound) {
  // The entry leads to the game code at another function's address.
  fake_neighbour(GameFn::random_range);
  // Class 5 now leads to another function, whose fake records that the jump arrived there.
  poke_words(kClassCases + 4 * 5, {guest_address_of(GameFn::random_range)});
  const ShipRecord ship = add_ship({.kind = 5});
  game_call<GameFn::ship_info_panels_update>(ship.address());
  EXPECT_EQ(calls_of(GameFn::random_range).size(), 1u);
  EXPECT_TRUE(calls_among({GameFn::sound_queue_effect, GameFn::sound_stop_effect_group}).empty());
  // The replaced case was the one that would have set the pictures, so the panel stays empty.
  EXPECT_EQ(selected_panel().left_bitmap().get(), 0u);
}

TEST_F(ShipInfoPanelTest, AShipThatCannotBeDescribedRefreshesOnlyThePlayersPanel) {
  // Three ships cannot be described: none at all, one that is faded out, and one without a system
  // set.
  const ShipRecord faded = add_ship({.kind = 5});
  faded_ = faded.address();
  const ShipRecord setless = add_ship({.kind = 5});
  setless.systems().set(0);
  for (const std::uint32_t ship : {0u, faded.address(), setless.address()}) {
    SCOPED_TRACE(ship);
    // Both panel links are cleared for each ship, so finding them set again proves that the update
    // fills them even when it cannot describe the selection.
    kSelectedInfoPanel.set(0);
    kPlayerInfoPanel.set(0);
    game_call<GameFn::ship_info_panels_update>(ship);
    EXPECT_EQ(kSelectedInfoPanel.get(), panels_);
    EXPECT_EQ(kPlayerInfoPanel.get(), panels_ + ShipInfoPanel::kBytes);
    EXPECT_EQ(player_panel().ship().get(), player_.address());
    EXPECT_EQ(player_panel().left_bitmap().get(), picture(380));
    EXPECT_EQ(player_panel().right_bitmap().get(), picture(384));
    EXPECT_EQ(selected_panel().ship().get(), 0u);
    EXPECT_EQ(selected_panel().left_bitmap().get(), 0u);
    // A ship that cannot be described must not become the selection or the player's target.
    EXPECT_EQ(ship_list().selected().get(), 0u);
    EXPECT_EQ(player_.target().get(), 0u);
    EXPECT_TRUE(calls_among({GameFn::sound_queue_effect, GameFn::sound_stop_effect_group}).empty());
  }
  // The reset drops both panel links that the update had filled.
  game_call<GameFn::ship_info_panels_reset>();
  EXPECT_EQ(kSelectedInfoPanel.get(), 0u);
  EXPECT_EQ(kPlayerInfoPanel.get(), 0u);
}

TEST_F(ShipInfoPanelTest, TheFacingSystemFollowsTheImagesTable) {
  // Codes 0, 1 and 6 share one entry, and so do 5 and 7.
  poke_words(kFacingCases,
             {0x49357C, 0x49357C, 0x493584, 0x49358D, 0x493596, 0x49359F, 0x49357C, 0x49359F});
  std::uint32_t code = 0;
  // The fake holds a reference to code, so changing the variable in the loops below changes the
  // next answer.
  fake_neighbour(GameFn::ship_reference_points, [&](const RecordedCall& call) {
    EXPECT_EQ(call.arguments[1], player_.position().address());
    return code;
  });
  // The shared entry of 0, 1 and 6 hands the code back unchanged, while code 7 ends in the case of
  // 5 and gives 5.
  const std::vector<std::int32_t> expected = {0, 1, 2, 3, 4, 5, 6, 5};
  for (code = 0; code < 8; ++code)
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::ship_facing_system>(0u, player_.address())),
              expected[code]);
  // The table has eight entries. Code 8 and -1, a huge number when unsigned, are past it and give
  // 0 without a jump.
  for (const std::uint32_t outside : {8u, 0xFFFFFFFFu}) {
    code = outside;
    EXPECT_EQ(game_call<GameFn::ship_facing_system>(0u, player_.address()), 0u);
  }
}

// Adds what drawing needs: the text, fill and light calls are faked, and the facing system comes
// from facing_ instead of the jump table.
class InfoPanelDrawTest : public ShipInfoPanelTest {
 protected:
  void SetUp() override {
    ShipInfoPanelTest::SetUp();
    for (const GameFn f :
         {GameFn::fill_screen_rect, GameFn::mark_rect_dirty, GameFn::draw_text_alt_entry,
          GameFn::readout_draw_text, GameFn::message_panel_draw, GameFn::apply_palette,
          GameFn::status_lights_other, GameFn::status_lights_player, GameFn::save_text_state,
          GameFn::restore_text_state, GameFn::select_font, GameFn::set_text_colours})
      fake_neighbour(f);
    fake_neighbour(GameFn::ship_facing_system,
                   [this](const RecordedCall&) { return static_cast<std::uint32_t>(facing_); });
    other_ = add_ship({.kind = 5});
    // A ship is selected through the real update first, and its calls are dropped, so the tests
    // count only what the drawing does.
    game_call<GameFn::ship_info_panels_update>(other_.address());
    clear_neighbour_calls();
  }

  // Readout items are 20 bytes each, so an address 160 bytes past the first is item 8. The numbers
  // come in drawing order.
  std::vector<std::uint32_t> readout_items() const {
    std::vector<std::uint32_t> items;
    for (const NeighbourCall& call : calls_of(GameFn::readout_draw_text))
      items.push_back((call.arguments[0] - kReadoutItems) / 20);
    return items;
  }

  std::int32_t facing_ = 0;
  ShipRecord other_{0};
};

TEST_F(InfoPanelDrawTest, TheSystemLineIsClearedAlwaysButDrawnAndMarkedOnlyForSystemsZeroToFive) {
  // 2 is a system that can be shown; 6 and -1 lie on either side of the range 0 to 5.
  for (const std::int32_t facing : {2, 6, -1}) {
    SCOPED_TRACE(facing);
    facing_ = facing;
    clear_neighbour_calls();
    game_call<GameFn::space_draw_info_panels>(1);
    const std::vector<NeighbourCall> fills = calls_of(GameFn::fill_screen_rect);
    ASSERT_EQ(fills.size(), 1u);
    // The old line is wiped from 258, 422 to 380, 430 in every case, so the text of an earlier
    // system cannot stay behind.
    EXPECT_EQ(std::vector<std::uint32_t>(fills[0].arguments.begin(), fills[0].arguments.begin() + 5),
              (std::vector<std::uint32_t>{258, 422, 380, 430, 0}));
    std::size_t system_texts = 0;
    for (const NeighbourCall& call : calls_of(GameFn::draw_text_alt_entry))
      if (call.arguments[1] == 422) ++system_texts;
    const bool shown = facing == 2;
    EXPECT_EQ(system_texts, shown ? 2u : 0u);
    EXPECT_EQ(calls_of(GameFn::mark_rect_dirty).size(), shown ? 1u : 0u);
    // The readouts and the message panel do not depend on the facing system.
    EXPECT_EQ(readout_items(), (std::vector<std::uint32_t>{8, 5, 6, 7}));
    ASSERT_EQ(calls_of(GameFn::message_panel_draw).size(), 1u);
    EXPECT_EQ(calls_of(GameFn::message_panel_draw)[0].arguments[0], 1u);
  }
}

TEST_F(InfoPanelDrawTest, TheEndDrawsNothingAndTheNextDrawingSendsTheLightsAgain) {
  // The second drawing finds the same ship and unchanged lights, so the palette is sent once for
  // the two calls.
  game_call<GameFn::space_draw_info_panels>(0);
  game_call<GameFn::space_draw_info_panels>(0);
  EXPECT_EQ(calls_of(GameFn::apply_palette).size(), 1u);
  EXPECT_EQ(kStatusLightShip.get(), player_.address());

  clear_neighbour_calls();
  // With 16 the call only forgets whose lights were shown. The next drawing then counts as a new
  // ship and sends the palette although no light has changed.
  game_call<GameFn::space_draw_info_panels>(16);
  EXPECT_TRUE(neighbour_calls().empty());
  EXPECT_EQ(kStatusLightShip.get(), 0u);
  game_call<GameFn::space_draw_info_panels>(0);
  EXPECT_EQ(calls_of(GameFn::apply_palette).size(), 1u);
}

TEST_F(InfoPanelDrawTest, ThePlayersViewWithoutASelectionShowsOnlyTheClassNameAndLights) {
  // Without a selection, item 8 is the only readout left, and the player's lights are still worked
  // out and sent.
  ship_list().selected().set(0);
  game_call<GameFn::space_draw_info_panels>(0);
  EXPECT_EQ(readout_items(), std::vector<std::uint32_t>{8});
  EXPECT_EQ(calls_of(GameFn::status_lights_player).size(), 1u);
  EXPECT_TRUE(calls_of(GameFn::message_panel_draw).empty());
  EXPECT_TRUE(calls_of(GameFn::draw_text_alt_entry).empty());
  EXPECT_EQ(calls_of(GameFn::apply_palette).size(), 1u);
}

TEST_F(InfoPanelDrawTest, ThePlayersFlagBitDarkensLightsNineAndTenOfTheSelectedShip) {
  wrf32(0x4FC760, 10.0f);
  // The second argument points to an array of pairs. Each one gets full marks here, so any dark
  // light must come from the player's flag.
  fake_neighbour(GameFn::status_lights_other, [](const RecordedCall& call) {
    for (std::uint32_t i = 0; i < kStatusLights; ++i) {
      StatusPair(call.arguments[1] + StatusPair::kBytes * i).condition().set(1.0f);
      StatusPair(call.arguments[1] + StatusPair::kBytes * i).level().set(1.0f);
    }
    return 0u;
  });
  for (const std::uint8_t flag : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(flag));
    player_.flag_byte(3).set(flag);
    // Forgetting the ship makes the drawing send the lights afresh for the second flag value.
    kStatusLightShip.set(0);
    game_call<GameFn::space_draw_info_panels>(1);
    // The cache has 3 bytes for each light, so 33 bytes cover eleven, and light 9 starts at byte
    // 27. The first two bytes of each are checked.
    const std::vector<std::uint8_t> lights = peek_bytes(kStatusLightCache, 33);
    for (std::uint32_t light = 0; light < kStatusLights; ++light) {
      const bool dark = flag != 0 && light >= 9;
      EXPECT_EQ(lights[3 * light], dark ? 0 : 41) << light;
      EXPECT_EQ(lights[3 * light + 1], dark ? 0 : 41) << light;
    }
  }
}

TEST_F(InfoPanelDrawTest, ASelectedShipThatCannotBeDescribedShowsBlackLightsOnly) {
  // The cache starts nonzero and already belongs to this ship, so the zeros below must have been
  // written by this drawing.
  poke_bytes(kStatusLightCache, std::vector<std::uint8_t>(33, 0x20));
  kStatusLightShip.set(other_.address());
  // A removed ship cannot be described, though it is still the selected one.
  other_.removed().set(1);
  game_call<GameFn::space_draw_info_panels>(1);
  EXPECT_EQ(peek_bytes(kStatusLightCache, 33), std::vector<std::uint8_t>(33, 0));
  EXPECT_EQ(calls_of(GameFn::apply_palette).size(), 1u);
  EXPECT_TRUE(calls_among({GameFn::readout_draw_text, GameFn::fill_screen_rect,
                           GameFn::status_lights_other, GameFn::message_panel_draw})
                  .empty());
  EXPECT_EQ(kStatusLightShip.get(), other_.address());
}

}  // namespace

namespace {

// Angles count 4096 to a quarter turn, with 0 along the second axis and 4096 along the first. A
// ship at 0, 4, 4 is halfway up, 2048.
TEST_F(ShipInfoPanelTest, TheRelativeBearingIsTheHeadingAndElevationInTheFirstShipsAxes) {
  struct Case {
    Vec3fValue position;
    std::array<std::uint32_t, 3> angles;
    std::uint32_t heading, elevation;
  };
  const Case cases[] = {
      {{3, 0, 0}, {0, 0, 0}, 4096, 0},
      {{0, 4, 4}, {0, 0, 0}, 0, 2048},
      {{0, 4, 0}, {4096, 0, 0}, 4096 * 3, 0},
  };
  // Two words for the answers: the heading first, the elevation 4 bytes after it.
  const std::uint32_t results = allocate(8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    player_.angles().angle(0).set(c.angles[0]);
    const ShipRecord other = add_ship({.kind = 5, .position = c.position});
    game_call<GameFn::ship_relative_bearing>(player_.address(), other.address(), results,
                                             results + 4);
    // The 12 units allowed are about a quarter of a degree, as a full turn is 16384.
    EXPECT_NEAR(rd32(results), c.heading, 12u);
    EXPECT_NEAR(rd32(results + 4), c.elevation, 12u);
  }
}

}  // namespace
