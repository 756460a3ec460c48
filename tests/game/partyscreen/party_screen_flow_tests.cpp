// The party screen end to end with option 0 at a location with a preset
// party: the real control tree, view switch, sprites made from a sprite
// file, objects of the object world and the dialog loop; only the walking
// and the slide (whose routines stand apart) and the neighbours of other
// subsystems that the screen merely calls are faked. The party walks in,
// the screen confirms by itself and the location record is ready for
// entering.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "game/binding/game_function.h"
#include "game/interface/ui_control.h"
#include "game/partyscreen/party_screen_state.h"
#include "game/pictures/sprite_record.h"
#include "game/world/object_queries.h"
#include "game/world/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/interface/control_test.h"
#include "tests/game/partyscreen/party_screen_test.h"
#include "tests/game/pictures/sprite_files.h"
#include "tests/game/pictures/sprite_scripts.h"
#include "tests/game/screen/screen_test.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/resource_blob_fakes.h"

namespace {

constexpr std::uint32_t kFlowPicture = 0x00F00000;
constexpr std::uint32_t kFigureName = 0x00F00100;
constexpr std::uint32_t kFlowRowItems = 0x00F00200;
constexpr std::int32_t kFigureSide = 4;

// One figure, shown by a script that shows its frame and ends.
Bytes flow_figure_file() {
  ScriptBytes picture = {0, 0, 4, 0};
  picture.resize(picture.size() + kFigureSide * kFigureSide, 0x37);
  SpriteScriptBuilder script;
  script.command("COMP", {kFigureSide, kFigureSide}, picture).command("EXAT", {});
  return sprite_file(std::nullopt, Bytes(script.bytes().begin(), script.bytes().end()));
}

class PartyScreenFlow : public PartyScreenTest {
 protected:
  PartyScreenFlow() : PartyScreenTest(PartyWorld::real) {}

  void SetUp() override {
    PartyScreenTest::SetUp();
    start_screen_machine(screen_clock_);
    start_control_machine(machine_);
    start_clock_ticks();
    poke_sprite_script_opcode_table();
    g_resource_blobs.blobs["FIGURE"] = flow_figure_file();
    poke_text(kFigureName, "FIGURE");
    for (const std::uint32_t name : {0x4F75B8u, 0x4F75D9u, 0x4F73AEu, 0x4F73CFu, 0x4F73F3u, 0x4F7417u})
      poke_text(name, "FIGURE");
    for (std::uint32_t id = 0; id < 8; ++id) wr32(PartyState::kWalkerSpriteNames + 4 * id, kFigureName);
    for (std::uint32_t s = 0; s < Mode1Slot::kCount; ++s) {
      const Mode1Slot slot = PartyState::slot(s);
      slot.area_x().set(20 + 100 * static_cast<std::int32_t>(s));
      slot.area_y().set(40);
      slot.stand_x().set(45 + 100 * static_cast<std::int32_t>(s));
      slot.stand_y().set(180);
      slot.scale().set(256);
    }
    // Every picture of the screen's bundle: 2 x 2 pixels.
    poke_words(kFlowPicture, {0x00020002, 0x2A2A2A2A});
    fake_neighbour(GameFn::get_bundle_item, kFlowPicture);
    for (const GameFn first_back : {GameFn::load_bundle, GameFn::free_bundle})
      fake_neighbour(first_back, [](const NeighbourCall& call) { return call.arguments[0]; });
    for (const GameFn quiet :
         {GameFn::apply_palette_resource, GameFn::music_play, GameFn::redraw_location_screen,
          GameFn::cursor_from_sprite_frame, GameFn::set_cursor_kind, GameFn::set_busy_cursor,
          GameFn::object_ext4_get, GameFn::panel_add_item, GameFn::sprite_scene_screen_run,
          GameFn::play_sound_and_wait})
      fake_neighbour(quiet);
    fake_neighbour(GameFn::sound_load, 0u);  // sound is off
    fake_neighbour(GameFn::object_table_load, 0u);
    fake_neighbour(GameFn::get_numbered_text, kFigureName);
    fake_neighbour(GameFn::mode1_panel_draw, 0xFFFFFFFF);
    // The walking: a walker is shown and arrives by the next look.
    fake_neighbour(GameFn::mode1_walk_slot, [](const NeighbourCall& call) {
      game_call<GameFn::sprite_show>(PartyState::slot(call.arguments[0]).sprite().get());
      return 0u;
    });
    fake_neighbour(GameFn::sprite_get_sequence_state, [this](const NeighbourCall&) { return ++frames_; });
    // The slide finds its destination after a few steps and shows the marker.
    fake_neighbour(GameFn::mode1_scene_step, [this](const NeighbourCall&) {
      if (++slide_steps_ == 5) game_call<GameFn::sprite_show>(PartyState::marker_sprite.get());
      return 0xFFFFFFFFu;
    });

    set_kind(4);
    poke_words(PartyState::kPresetTable + 4 * PartyState::kPresetRowBytes,
               {2, 1, 0xFFFFFFFF, 0, 0, kFlowRowItems});
    poke_words(kFlowRowItems, {0x7010, 0xFFFFFFFF});
    for (const std::int32_t id : {0x7001, 0x7002, 0x7003}) add_object(id);
    set_location_word(kLocationWalkers, list_of({1, 2, 3}));
    set_location_word(kLocationItems, list_of({0x7001, 0x7010, 0x7011, 0x7002}));
    wr32(kPreferredObjects, 2);
    wr32(kPartyOption, 0);
  }

  static std::vector<std::int32_t> ids_in_location(std::uint32_t offset) {
    return ids_in(location_word(offset));
  }

  void TearDown() override {
    set_host_clock(nullptr);
    PartyScreenTest::TearDown();
  }

  FakeHostClock screen_clock_;
  GameFunctionFakes machine_;
  std::uint32_t frames_ = 0;
  int slide_steps_ = 0;
};

TEST_F(PartyScreenFlow, OptionZeroWalksThePresetPartyInAndConfirmsItByItself) {
  const std::vector<std::uint32_t> controls_before = ControlTest::table();
  const std::vector<std::uint32_t> live_before = live_heap_addresses();
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::mode1_screen_run>()), 11);
  // The screen waited for the slide's marker, then confirmed.
  EXPECT_EQ(slide_steps_, 5);
  EXPECT_EQ(calls_of(GameFn::mode1_walk_slot).size(), 2u);
  // The party stands in the slots in the preset's order, and the location
  // record is ready for entering.
  EXPECT_EQ(ids_in_location(kLocationPlacedWalkers), (std::vector<std::int32_t>{2, 1}));
  const std::vector<std::uint32_t> placed = list_nodes(location_word(kLocationPlacedWalkers));
  EXPECT_EQ(rd32(placed[0] + 4), 0u);
  EXPECT_EQ(rd32(placed[1] + 4), 1u);
  EXPECT_EQ(ids_in_location(kLocationWalkers), std::vector<std::int32_t>{3});
  EXPECT_EQ(ids_in_location(kLocationChosenItems),
            (std::vector<std::int32_t>{0x7001, 0x7010, 0x7002}));
  EXPECT_EQ(ids_in_location(kLocationItems), std::vector<std::int32_t>{0x7011});
  EXPECT_EQ(rd32(kLocation + kLocationActor), 2u);
  EXPECT_EQ(location_word(kLocationActorRecord), object(2));
  EXPECT_EQ(location_word(kLocationRating), 0u);
  for (const std::uint32_t item : list_data(location_word(kLocationChosenItems)))
    EXPECT_NE(rd32(item + kObjectFlags) & kObjectCarried, 0u);
  // Everything the screen made is gone again: controls, sprites and their
  // files, blocks.
  EXPECT_EQ(ControlTest::table(), controls_before);
  EXPECT_TRUE(unreleased_blobs().empty());
  EXPECT_EQ(live_heap_addresses(), live_before);
  expect_no_heap_overruns();
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

}  // namespace
