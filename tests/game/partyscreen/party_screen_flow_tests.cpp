// The party screen end to end over the real control tree, view switch,
// sprites made from a sprite file, objects of the object world and the
// dialog loop, with the neighbours of other subsystems that the screen
// merely calls faked. With option 0 at a location with a preset party, the
// party walks in and the screen confirms by itself (the walking and the
// slide stand apart). Under scripted mouse input the player switches to the
// lists, drags a walker into a slot, calls another in by a double press
// (it walks in through the door on the sprite layer's paths, the door
// closing behind it) and leaves by dragging the scene.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/partyscreen/party_screen_state.h"
#include "game/records/sprite_record.h"
#include "game/records/game_clock.h"
#include "game/location_objects/object_queries.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/interface/control_test.h"
#include "tests/game/partyscreen/party_screen_test.h"
#include "tests/game/pictures/sprite_files.h"
#include "tests/game/pictures/sprite_scripts.h"
#include "tests/game/screen/screen_test.h"
#include "tests/game/support/dialog_fakes.h"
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

class PartyScreenMachine : public PartyScreenTest {
 protected:
  PartyScreenMachine() : PartyScreenTest(PartyWorld::real) {}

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
};

class PartyScreenFlow : public PartyScreenMachine {
 protected:
  void SetUp() override {
    PartyScreenMachine::SetUp();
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
  }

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

// The sprite layer's walking as it promises it: a path makes the sprite walk
// one waypoint further on every scene update, and at the last the path goes
// and its end callback runs through the map. The door's sequences are shown
// within an update.
class PartyScreenPlay : public PartyScreenMachine {
 protected:
  struct Walk {
    std::vector<std::pair<std::int32_t, std::int32_t>> points;
    std::size_t next = 1;
    std::uint32_t callback = 0;
  };

  void SetUp() override {
    PartyScreenMachine::SetUp();
    wr32(kPartyOption, 1);
    // The clock is the test's: it stands still but for each scene update.
    set_host_clock(&still_clock_);
    wr32(kGameClock, 100000);
    set_location_word(kLocationWalkers, list_of({1, 2, 3, 4}));
    for (std::uint32_t s = 0; s < Mode1Slot::kCount; ++s)
      PartyState::slot(s).stand_x().set(200 + 100 * static_cast<std::int32_t>(s));
    poke_words(0x466A60, {0x4669E7, 0x466A07, 0x466A24, 0x466A41});
    const std::int32_t entry[4][2] = {{20, 150}, {60, 150}, {100, 160}, {140, 170}};
    for (std::uint32_t k = 0; k < 4; ++k) {
      wr32(0x560FEC + 16 * k, static_cast<std::uint32_t>(entry[k][0]));
      wr32(0x560FEC + 16 * k + 4, static_cast<std::uint32_t>(entry[k][1]));
    }
    for (const GameFn quiet : {GameFn::select_font, GameFn::draw_text, GameFn::fill_screen_rect,
                               GameFn::draw_gauge_bar, GameFn::save_text_state, GameFn::restore_text_state})
      fake_neighbour(quiet);
    fake_neighbour(GameFn::measure_text, 0u);
    // The closing animation runs on the clock, which stands still here.
    fake_neighbour(GameFn::mode1_exit_animation);
    fake_neighbour(GameFn::sprite_follow_path, [this](const NeighbourCall& call) {
      Walk walk;
      for (std::uint32_t k = 0; k < call.arguments[1]; ++k)
        walk.points.emplace_back(rds32(call.arguments[2] + 16 * k), rds32(call.arguments[2] + 16 * k + 4));
      walks_[call.arguments[0]] = walk;
      for (std::uint32_t s = 0; s < Mode1Slot::kCount; ++s)
        if (PartyState::slot(s).sprite().get() == call.arguments[0]) walked_slots_.push_back(s);
      return 0u;
    });
    fake_neighbour(GameFn::sprite_path_set_callback, [this](const NeighbourCall& call) {
      walks_.at(call.arguments[0]).callback = call.arguments[2];
      return 0u;
    });
    fake_neighbour(GameFn::sprite_is_walking,
                   [this](const NeighbourCall& call) { return walks_.count(call.arguments[0]) != 0 ? 1u : 0u; });
    fake_neighbour(GameFn::scene_update, [this](const NeighbourCall&) {
      pass();
      return 0u;
    });
  }

  void pass() {
    wr32(kGameClock, game_clock() + kUnitsPerUpdate);
    if (const std::uint32_t door = PartyState::door_sprite.get(); door != 0)
      Sprite(door).set_flags(Sprite::kScriptEnded);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> arrived;
    for (auto& [sprite, walk] : walks_) {
      if (sprite == PartyState::slot(3).sprite().get() && walk.next == 1)
        door_open_as_the_last_walker_starts_ = PartyState::door_state.get() == 1;
      const auto [x, y] = walk.points[walk.next];
      game_call<GameFn::sprite_set_position>(sprite, x, y);
      if (++walk.next == walk.points.size()) arrived.emplace_back(sprite, walk.callback);
    }
    for (const auto& [sprite, callback] : arrived) {
      walks_.erase(sprite);
      game_call_address(callback, Sprite(sprite).linked_record().get());
    }
    if (!walks_.empty() || PartyState::door_state.get() != 3 || !g_dialog_fakes.mouse.empty()) return;
    if (phase_ == 0 && PartyState::slot(1).walker().get() != Mode1Slot::kEmpty) {
      // To the lists; walker 3 dragged from the pool's first row onto slot 2;
      // a double press on the row calls walker 4 in.
      g_dialog_fakes.mouse = {{30, 330}, {30, 330, 0, 1, 1}, {330, 311, 1, 1, 0}, {245, 100, 1, 0, 0},
                              {245, 100, 0, 0, 1}, {330, 311, 0, 1, 1}, {330, 311, 0, 1, 1}};
      ++phase_;
    } else if (phase_ == 1 && walked_slots_.size() == 3) {
      // The scene dragged downwards: off to the destination.
      g_dialog_fakes.mouse = {{480, 300}, {480, 300, 1, 1, 0}, {480, 350, 1, 0, 0}};
      ++phase_;
    }
  }

  static constexpr std::uint32_t kUnitsPerUpdate = 30;
  FakeHostClock still_clock_;
  std::map<std::uint32_t, Walk> walks_;
  std::vector<std::uint32_t> walked_slots_;
  bool door_open_as_the_last_walker_starts_ = false;
  int phase_ = 0;
};

TEST_F(PartyScreenPlay, APlayerPlacesTheRestOfThePartyByDragAndDoublePressAndLeaves) {
  const std::vector<std::uint32_t> controls_before = ControlTest::table();
  const std::vector<std::uint32_t> live_before = live_heap_addresses();
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::mode1_screen_run>()), 11);
  EXPECT_EQ(phase_, 2);
  EXPECT_TRUE(g_dialog_fakes.mouse.empty());
  // The preset party and the double-pressed walker walked in; the dragged
  // one stood in its slot at once.
  EXPECT_EQ(walked_slots_, (std::vector<std::uint32_t>{0, 1, 3}));
  EXPECT_TRUE(door_open_as_the_last_walker_starts_);
  EXPECT_EQ(PartyState::door_state.get(), 3);
  EXPECT_EQ(ids_in_location(kLocationPlacedWalkers), (std::vector<std::int32_t>{2, 1, 3, 4}));
  std::vector<std::uint32_t> slots;
  for (const std::uint32_t node : list_nodes(location_word(kLocationPlacedWalkers)))
    slots.push_back(rd32(node + 4));
  EXPECT_EQ(slots, (std::vector<std::uint32_t>{0, 1, 2, 3}));
  EXPECT_TRUE(ids_in_location(kLocationWalkers).empty());
  EXPECT_EQ(ControlTest::table(), controls_before);
  EXPECT_TRUE(unreleased_blobs().empty());
  EXPECT_EQ(live_heap_addresses(), live_before);
  expect_no_heap_overruns();
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

}  // namespace
