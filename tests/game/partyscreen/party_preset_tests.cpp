// The preset party over the real list and slot moves, with the walking
// faked: the standard items always, no preset for kinds -1 and 0, none
// applied with option 2, no gap for a missing walker, staggered entrances,
// and walkers without sprites where the location is not shown.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "game/binding/game_function.h"
#include "game/partyscreen/party_screen_state.h"
#include "game/records/sprite_record.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/partyscreen/party_screen_test.h"
#include "tests/game/support/heap_expectations.h"

namespace {

constexpr std::uint32_t kRowItems = 0x00C30000;

class PartyPreset : public PartyScreenTest {
 protected:
  void SetUp() override {
    PartyScreenTest::SetUp();
    clear_slots();
    fake_neighbour(GameFn::set_busy_cursor);
    fake_neighbour(GameFn::run_modal_dialog);
    fake_neighbour(GameFn::mode1_scene_step, 0xFFFFFFFF);
    fake_neighbour(GameFn::mode1_walk_slot, [this](const NeighbourCall& call) {
      const std::uint32_t sprite = PartyState::slot(call.arguments[0]).sprite().get();
      walking_[sprite] = walk_passes_;
      return 0u;
    });
    // Each look at a walking sprite's frame count shows one frame more.
    fake_neighbour(GameFn::sprite_get_sequence_state, [this](const NeighbourCall& call) {
      return frames_[call.arguments[0]] += frame_step_;
    });
    fake_neighbour(GameFn::sprite_is_walking, [this](const NeighbourCall& call) {
      auto& left = walking_[call.arguments[0]];
      return left > 0 ? left-- : 0u;
    });
  }

  // Row `kind`: its walkers and, at +20, its items.
  static void set_row(std::int32_t kind, const std::vector<std::int32_t>& walkers,
                      const std::vector<std::int32_t>& items) {
    const std::uint32_t row = PartyState::kPresetTable + PartyState::kPresetRowBytes * static_cast<std::uint32_t>(kind);
    for (std::uint32_t i = 0; i < 5; ++i)
      wr32(row + 4 * i, i < walkers.size() ? static_cast<std::uint32_t>(walkers[i]) : 0xFFFFFFFF);
    wr32(row + PartyState::kPresetItems, kRowItems);
    for (std::uint32_t i = 0; i <= items.size(); ++i)
      wr32(kRowItems + 4 * i, i < items.size() ? static_cast<std::uint32_t>(items[i]) : 0xFFFFFFFF);
  }

  static std::vector<std::int32_t> slot_walkers() {
    std::vector<std::int32_t> ids;
    for (std::uint32_t s = 0; s < Mode1Slot::kCount; ++s) ids.push_back(PartyState::slot(s).walker().get());
    return ids;
  }

  static void clear_slots() {
    for (std::uint32_t s = 0; s < Mode1Slot::kCount; ++s) {
      PartyState::slot(s).walker().set(Mode1Slot::kEmpty);
      PartyState::slot(s).leaving_walker().set(Mode1Slot::kEmpty);
      PartyState::slot(s).sprite().set(0);
    }
  }

  std::map<std::uint32_t, std::uint32_t> walking_, frames_;
  std::uint32_t walk_passes_ = 3;
  std::uint32_t frame_step_ = 1;
};

TEST_F(PartyPreset, WithoutAPresetOnlyTheStandardItemsAreChosen) {
  for (const std::int32_t kind : {-1, 0}) {
    SCOPED_TRACE(kind);
    set_kind(kind);
    clear_slots();
    set_pools({0x7010, 0x7001, 0x7003, 0x7004}, {1, 2});
    PartyState::preset_active.set(1);
    clear_neighbour_calls();
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::mode1_apply_preset>(0u)), 1);
    EXPECT_EQ(ids_in(PartyState::item_chosen.get()), (std::vector<std::int32_t>{0x7003, 0x7001}));
    EXPECT_EQ(PartyState::preset_active.get(), 0);
    EXPECT_TRUE(calls_of(GameFn::set_busy_cursor).empty());
    EXPECT_EQ(slot_walkers(), (std::vector<std::int32_t>{-1, -1, -1, -1}));
    EXPECT_EQ(PartyState::watched_a_moved.get(), 0);
  }
}

TEST_F(PartyPreset, OptionTwoAppliesNothingOfThePresetButAnswersEleven) {
  set_kind(4);
  set_row(4, {1, 2}, {0x7010});
  set_pools({0x7010, 0x7001}, {1, 2});
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::mode1_apply_preset>(2u)), 11);
  EXPECT_EQ(PartyState::preset_active.get(), 1);
  EXPECT_EQ(ids_in(PartyState::item_chosen.get()), std::vector<std::int32_t>{0x7001});
  EXPECT_EQ(slot_walkers(), (std::vector<std::int32_t>{-1, -1, -1, -1}));
  std::vector<std::uint32_t> busy;
  for (const NeighbourCall& call : calls_of(GameFn::set_busy_cursor)) busy.push_back(call.arguments[0]);
  EXPECT_EQ(busy, (std::vector<std::uint32_t>{1, 0}));
}

TEST_F(PartyPreset, ThePresetPlacesItsWalkersWithoutGapsWalksThemInAndChoosesItsItems) {
  set_kind(4);
  set_row(4, {2, 9, 3, 5}, {0x7004, 0x7011, 0x7010});
  set_pools({0x7010, 0x7004, 0x7000}, {1, 2, 3, 5});
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::mode1_apply_preset>(0u)), 11);
  // 9 is not in the pool: 3 takes the next slot.
  EXPECT_EQ(slot_walkers(), (std::vector<std::int32_t>{2, 3, 5, -1}));
  EXPECT_EQ(ids_in(PartyState::walker_pool.get()), std::vector<std::int32_t>{1});
  // Walker 5 brought both watched items quietly; the row's 0x7004 was then
  // no longer in the pool, and 0x7010 was chosen as the player would.
  EXPECT_EQ(ids_in(PartyState::item_chosen.get()), (std::vector<std::int32_t>{0x7004, 0x7000, 0x7010}));
  // Each walker walked in, in slot order, and stands.
  std::vector<std::uint32_t> walked;
  for (const NeighbourCall& call : calls_of(GameFn::mode1_walk_slot)) {
    walked.push_back(call.arguments[0]);
    EXPECT_EQ(call.arguments[1], 1u);
  }
  EXPECT_EQ(walked, (std::vector<std::uint32_t>{0, 1, 2}));
  for (std::uint32_t s = 0; s < 3; ++s) EXPECT_EQ(Sprite(PartyState::slot(s).sprite().get()).sequence().get(), 24);
  EXPECT_EQ(calls_of(GameFn::run_modal_dialog).size(), calls_of(GameFn::mode1_scene_step).size());
  for (const NeighbourCall& step : calls_of(GameFn::mode1_scene_step))
    EXPECT_EQ(step.arguments[0], 0u);
  expect_no_heap_overruns();
}

TEST_F(PartyPreset, AnEntranceWaitsForAtMostTwentyOneChangesOfTheFrameCount) {
  struct Case {
    std::uint32_t walk_passes, frame_step;
    std::size_t passes, looks;
    bool arrives;
  };
  for (const Case& c : {Case{1000, 1, 20, 22, false},  // still walking: 21 changes, then on
                        Case{1000, 0, 40, 42, true},   // a frame count that never changes
                        Case{5, 1, 5, 7, true}}) {     // arrives before
    SCOPED_TRACE(c.frame_step);
    set_kind(4);
    set_row(4, {2}, {});
    clear_slots();
    set_pools({}, {2});
    walking_.clear();
    frames_.clear();
    walk_passes_ = c.walk_passes;
    frame_step_ = c.frame_step;
    // Without frames the wait ends only when the walker arrives.
    if (c.frame_step == 0) walk_passes_ = 40;
    clear_neighbour_calls();
    game_call<GameFn::mode1_apply_preset>(0u);
    EXPECT_EQ(calls_of(GameFn::run_modal_dialog).size(), c.passes);
    EXPECT_EQ(calls_of(GameFn::sprite_get_sequence_state).size(), c.looks);
    // Placed standing, and standing again on arrival.
    EXPECT_EQ(calls_of(GameFn::sprite_set_sequence).size(), c.arrives ? 2u : 1u);
  }
}

TEST_F(PartyPreset, WhereTheLocationIsNotShownTheWalkersArePlacedWithoutSpritesOrWalking) {
  set_kind(6);
  set_row(6, {2, 3}, {0x7010});
  set_pools({0x7010}, {2, 3});
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::mode1_apply_preset>(0u)), 11);
  EXPECT_EQ(slot_walkers(), (std::vector<std::int32_t>{2, 3, -1, -1}));
  for (std::uint32_t s = 0; s < 4; ++s) EXPECT_EQ(PartyState::slot(s).sprite().get(), 0u);
  EXPECT_TRUE(calls_of(GameFn::mode1_walk_slot).empty());
  EXPECT_TRUE(calls_of(GameFn::sprite_create).empty());
  EXPECT_EQ(ids_in(PartyState::item_chosen.get()), std::vector<std::int32_t>{0x7010});
}

}  // namespace
