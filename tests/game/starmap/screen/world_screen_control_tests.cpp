// The world screen's controls: the 21 controls with their rectangles, kinds
// and handler entries, what a failed allocation leaves out, the picture set,
// the leave lock, the highest speed code, the place panel and the
// announcement of a place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

#include "game/binding/game_function.h"
#include "game/interface/control_handlers.h"
#include "game/records/ui_control.h"
#include "game/starmap/database/journey_panel.h"
#include "game/starmap/database/travel_estimates.h"
#include "game/starmap/database/world_database.h"
#include "game/starmap/database/world_screen_state.h"
#include "game/starmap/screen/world_screen_globals.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/starmap/screen/world_screen_test.h"

namespace {

// Runs the routines that build the world screen's controls, load its pictures, lock its leave
// buttons, set its highest speed, open its place panel and announce a place. For the controls, the
// fakes of create_control and create_button check the root, note what was made in made_ and return
// the block they were given, while added_entries collects the handler entries. Comparing both with
// full expected lists fixes the order, the rectangles and the routines at once. Heap snapshots
// taken before a call show whether blocks are given back.
constexpr std::uint32_t kRoot = 0x00320000;
constexpr std::uint32_t kViewButtonTable = 0x55A0A8;

// A control as the fakes saw it created. Pictures are kept as item numbers, without kPictureBase,
// and stay 0 for a plain control, so one comparison serves both sorts.
struct MadeControl {
  bool button;
  std::int32_t x0, y0, x1, y1;
  // Buttons: the normal and pressed picture items and the click routine.
  std::uint32_t normal = 0, pressed = 0;
  std::uint32_t click = 0;
  friend bool operator==(const MadeControl&, const MadeControl&) = default;
};

void PrintTo(const MadeControl& made, std::ostream* out) {
  *out << (made.button ? "button " : "control ") << made.x0 << "," << made.y0 << "," << made.x1
       << "," << made.y1 << " pictures " << made.normal << "/" << made.pressed << " click "
       << std::hex << made.click;
}

MadeControl plain(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  return {false, x0, y0, x1, y1};
}
MadeControl button(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                   std::uint32_t normal, GameFn click) {
  // The pressed picture is the one after the normal one, such as 6 and 7 for an arrow that steps
  // up.
  return {true, x0, y0, x1, y1, normal, normal + 1, guest_address_of(click)};
}

class WorldScreenControls : public WorldScreenTest {
 protected:
  void SetUp() override {
    WorldScreenTest::SetUp();
    // A row of the table is 16 bytes: left, top, width and height. The far edges are inclusive, so
    // left 300 with width 8 ends at 307, and top 380 with height 6 ends at 385.
    for (std::uint32_t u = 0; u < 5; ++u)
      poke_words(kViewButtonTable + 16 * u, {300 + 10 * u, 380 + u, 8, 6});
    // Argument 0 is the block allocated for the control. The fake has to return it, because the
    // game keeps the answer as the control's address.
    recorder_.fake(GameFn::create_control, 7, [this](const RecordedCall& call) {
      EXPECT_EQ(call.arguments[1], kRoot);
      const auto at = [&call](int i) { return static_cast<std::int32_t>(call.arguments[i]); };
      made_.push_back(plain(at(2), at(3), at(4), at(5)));
      return call.arguments[0];
    });
    recorder_.fake(GameFn::create_button, 10, [this](const RecordedCall& call) {
      EXPECT_EQ(call.arguments[1], kRoot);
      EXPECT_EQ(call.arguments[8], 0u);
      const auto at = [&call](int i) { return static_cast<std::int32_t>(call.arguments[i]); };
      made_.push_back({true, at(2), at(3), at(4), at(5), call.arguments[6] - kPictureBase,
                       call.arguments[7] - kPictureBase, call.arguments[9]});
      return call.arguments[0];
    });
  }

  // The block addresses in order of creation. Both creating routines take the block as argument 0,
  // so the same index fits plain controls and buttons.
  std::vector<std::uint32_t> blocks_made() const {
    std::vector<std::uint32_t> blocks;
    for (const RecordedCall& call : recorder_.calls()) blocks.push_back(call.arguments[0]);
    return blocks;
  }

  GameCallRecorder recorder_;
  std::vector<MadeControl> made_;
};

TEST_F(WorldScreenControls, TheTwentyOneControlsComeInOrderWithTheirEntries) {
  game_call<GameFn::world_build_screen_controls>(kRoot);
  const std::vector<MadeControl> expected = {
      plain(124, 376, 171, 407),
      plain(124, 408, 171, 439),
      plain(124, 440, 171, 471),
      plain(300, 380, 307, 385),
      plain(310, 381, 317, 386),
      plain(320, 382, 327, 387),
      plain(330, 383, 337, 388),
      plain(340, 384, 347, 389),
      button(191, 372, 219, 401, 6, GameFn::world_cursor_x_up),
      button(191, 445, 219, 474, 8, GameFn::world_cursor_x_down),
      button(223, 372, 251, 401, 6, GameFn::world_cursor_y_up),
      button(223, 445, 251, 474, 8, GameFn::world_cursor_y_down),
      button(255, 372, 283, 401, 6, GameFn::world_cursor_z_up),
      button(255, 445, 283, 474, 8, GameFn::world_cursor_z_down),
      button(490, 369, 608, 401, 20, GameFn::world_leave_to_mode0),
      button(490, 401, 608, 432, 22, GameFn::world_leave_to_mode5),
      button(490, 432, 608, 468, 24, GameFn::world_leave_to_mode9),
      plain(389, 49, 460, 73),
      plain(479, 49, 551, 73),
      plain(567, 49, 639, 73),
      plain(10, 19, 383, 366)};
  EXPECT_EQ(made_, expected);

  // Positions in this list number the controls below: 0 to 2 are the map kinds, 3 to 7 the view
  // buttons, 8 to 13 the arrows, 14 to 16 the leave buttons, 17 to 19 open the panels and 20 is
  // the map area.
  const std::vector<std::uint32_t> blocks = blocks_made();
  ASSERT_EQ(blocks.size(), 21u);
  const auto entry = [&blocks](std::size_t control, std::uint8_t kind, std::uint32_t value,
                               GameFn routine) {
    return AddedEntry{blocks[control], kind, value, guest_address_of(routine)};
  };
  // Kind 3 entries hold click routines and kind 8 entries drawing routines. There are 3 x 2 + 5 x
  // 2 + 5 = 21 of them; arrows and leave buttons add none, as their click routine goes straight to
  // create_button. The order within a pair matters to the comparison: map kinds add kind 3 first,
  // view buttons kind 8.
  std::vector<AddedEntry> expected_entries;
  for (std::uint32_t k = 0; k < 3; ++k) {
    expected_entries.push_back(entry(k, 3, k, GameFn::world_map_kind_click));
    expected_entries.push_back(entry(k, 8, k, GameFn::world_draw_map_kind_buttons));
  }
  for (std::uint32_t u = 0; u < 5; ++u) {
    expected_entries.push_back(entry(3 + u, 8, u, GameFn::world_draw_view_button));
    expected_entries.push_back(entry(3 + u, 3, u, GameFn::world_view_button_click));
  }
  expected_entries.push_back(entry(17, 3, 0, GameFn::world_show_place_panel));
  expected_entries.push_back(entry(18, 3, 0, GameFn::journey_panel_open));
  expected_entries.push_back(entry(19, 3, 0, GameFn::world_open_filter_panel));
  expected_entries.push_back(entry(20, 3, 1, GameFn::world_map_area_click));
  expected_entries.push_back(entry(20, 8, 1, GameFn::world_draw_map_area));
  EXPECT_EQ(added_entries, expected_entries);

  for (std::uint32_t k = 0; k < 3; ++k) EXPECT_EQ(map_kind_button(k).get(), blocks[k]);
  for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(leave_button(i).get(), blocks[14 + i]);
  EXPECT_EQ(kMapArea.get(), blocks[20]);
}

TEST_F(WorldScreenControls, AControlWhoseBlockFailsIsLeftOutWithItsEntries) {
  // Plain controls take 56 bytes and buttons 76, and each size is counted apart. The eighth button
  // comes after six arrows and one leave button; the twelfth plain control comes after 3 + 5 + 3
  // others. The two plain controls chosen take two entries with them, 21 - 2 = 19, while a button
  // has none to lose, so 21 remain.
  struct Case {
    std::uint32_t size;
    int nth;
    GuestField<std::uint32_t> kept;
    std::size_t entries;
  };
  // The first map-kind button, the second leave button and the map area.
  for (const Case& c : {Case{56, 1, map_kind_button(0), 19}, Case{76, 8, leave_button(1), 21},
                        Case{56, 12, kMapArea, 19}}) {
    SCOPED_TRACE(testing::Message() << "allocation " << c.nth << " of " << c.size);
    made_.clear();
    added_entries.clear();
    // A stale value, so that the zero expected at the end must have been written by the build.
    c.kept.set(0x12345678);
    int seen = 0;
    g_shell_fakes.alloc_fails_for = [&](std::uint32_t bytes) {
      // The count goes up only for blocks of the wanted size, because the && stops before it for
      // the others.
      return bytes == c.size && ++seen == c.nth;
    };
    game_call<GameFn::world_build_screen_controls>(kRoot);
    g_shell_fakes.alloc_fails_for = nullptr;
    EXPECT_EQ(made_.size(), 20u);
    EXPECT_EQ(added_entries.size(), c.entries);
    // An entry for control 0 would mean that the build went on with a block it did not get.
    for (const AddedEntry& added : added_entries) EXPECT_NE(added.control, 0u);
    EXPECT_EQ(c.kept.get(), 0u);
  }
}

class WorldScreenPictures : public WorldScreenTest {
 protected:
  static constexpr std::uint32_t kItemCount = 3;
  void SetUp() override {
    WorldScreenTest::SetUp();
    // The creating and deleting fakes return the object they are given, so that the game can go on
    // to store its address or free its block.
    fake_neighbour(GameFn::load_bundle,
                   [](const NeighbourCall& call) { return call.arguments[0]; });
    fake_neighbour(GameFn::indexed_resource_count, kItemCount);
    // Item n answers 0x00800000 + n, so a picture stored in the wrong place of the table shows up.
    fake_neighbour(GameFn::get_bundle_item,
                   [](const NeighbourCall& call) { return 0x00800000 + call.arguments[1]; });
    fake_neighbour(GameFn::free_bundle,
                   [](const NeighbourCall& call) { return call.arguments[0]; });
    fake_neighbour(GameFn::sprite_create,
                   [](const NeighbourCall& call) { return call.arguments[0]; });
    fake_neighbour(GameFn::sprite_delete,
                   [](const NeighbourCall& call) { return call.arguments[0]; });
    fake_neighbour(GameFn::sprite_hide);
  }
};

TEST_F(WorldScreenPictures, TheSetIsLoadedWithTheMarkerHiddenAndFreedWhole) {
  // Taken before loading, so that equality after freeing means that no block of the set is left
  // over.
  const std::vector<std::uint32_t> blocks = live_heap_addresses();
  game_call<GameFn::world_load_screen_pictures>();
  EXPECT_EQ(calls_of(GameFn::load_bundle).at(0).arguments[1], 0x4F4EDDu);
  EXPECT_EQ(calls_of(GameFn::sprite_create).at(0).arguments[1], 0x4F4EFAu);
  // The sprite's address is read back from the global after the load, which shows that the sprite
  // stored there is the one that was hidden.
  EXPECT_EQ(calls_of(GameFn::sprite_hide).at(0).arguments[0], kMarkerSprite.get());
  ASSERT_NE(kWorldPictures.get(), 0u);
  for (std::uint32_t n = 0; n < kItemCount; ++n) EXPECT_EQ(world_picture(n), 0x00800000 + n);
  game_call<GameFn::world_free_screen_pictures>();
  EXPECT_EQ(live_heap_addresses(), blocks);
  EXPECT_EQ(calls_of(GameFn::free_bundle).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::sprite_delete).size(), 1u);
}

TEST_F(WorldScreenPictures, ABlockOfTheSetThatCannotBeHadEndsTheGame) {
  // The last size follows from kItemCount, three pictures of four bytes each, and has to change
  // with it.
  for (const std::uint32_t size : {16u, 184u, 12u}) {
    expect_out_of_memory_end(size, 1, [] { game_call<GameFn::world_load_screen_pictures>(); });
  }
}

TEST_F(WorldScreenControls, TheLeaveLockDisablesTheLeaveButtonsAndSelectsDrive0) {
  for (std::uint32_t i = 0; i < 3; ++i) leave_button(i).set(heap_control(0, 0, 1, 1));
  kWorldSettings.drive().set(1);
  // Only the low byte counts: 0x101 is stored as a lock of 1.
  game_call<GameFn::world_set_leave_lock>(0x101u);
  EXPECT_EQ(kLeaveLock.get(), 1);
  EXPECT_EQ(kWorldSettings.drive().get(), 0);
  for (std::uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ(UiControl(leave_button(i).get()).flags().get(), kControlDisabled);
  // Drive 1 is chosen again to show that lifting the lock leaves the drive alone, where setting
  // the lock forced drive 0.
  kWorldSettings.drive().set(1);
  game_call<GameFn::world_set_leave_lock>(0u);
  EXPECT_EQ(kLeaveLock.get(), 0);
  EXPECT_EQ(kWorldSettings.drive().get(), 1);
  for (std::uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ(UiControl(leave_button(i).get()).flags().get(), 0u);
}

TEST_F(WorldScreenControls, TheHighestSpeedFollowsTheShipsRating) {
  struct Case {
    std::int32_t rating, speed;
  };
  // The speed is 100 + 10 x rating, held between 100 and 940: 83 gives 930 and 84 is the first to
  // reach 940. The largest rating needs the limit applied before the multiplication, since 10 x
  // 0x7FFFFFFF wraps to -10 in 32 bits and would end at the lowest speed instead of the highest.
  for (const Case& c : {Case{0, 100}, Case{50, 600}, Case{83, 930}, Case{84, 940}, Case{100, 940},
                        Case{-7, 100}, Case{0x7FFFFFFF, 940}, Case{INT32_MIN, 100}}) {
    SCOPED_TRACE(testing::Message() << "rating " << c.rating);
    fake_neighbour(GameFn::ship_overall_rating, static_cast<std::uint32_t>(c.rating));
    game_call<GameFn::world_refresh_highest_speed>();
    EXPECT_EQ(kWorldSettings.highest_drive0_speed().get(), c.speed);
    EXPECT_EQ(calls_of(GameFn::ship_overall_rating).back().arguments[0], 0u);
  }
}

TEST_F(WorldScreenControls, ThePlacePanelClosesTheOtherPanelsAndDrawsItself) {
  fake_all({GameFn::sprite_hide});
  fake_neighbour(GameFn::destroy_control,
                 [](const NeighbourCall& call) { return call.arguments[0]; });
  kMarkerSprite.set(0x00330000);
  // Taken before the two panels are allocated, so the comparison below holds only if both of their
  // blocks are freed.
  const std::vector<std::uint32_t> blocks = live_heap_addresses();
  const std::uint32_t journey = heap_control(0, 0, 1, 1);
  const std::uint32_t filter = heap_control(0, 0, 1, 1);
  kJourneyPanel.set(journey);
  kFilterPanel.set(filter);
  // This pointer only has to be cleared: the two destroy_control calls expected below are for the
  // two panels.
  kSpeedUpButton.set(0x00340000);
  kWorldSettings.open_panel().set(1);
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::world_show_place_panel>(0u, 0u, 0u)), -1);
  EXPECT_EQ(calls_of(GameFn::sprite_hide).at(0).arguments[0], 0x00330000u);
  EXPECT_EQ(calls_of(GameFn::destroy_control).size(), 2u);
  EXPECT_EQ(live_heap_addresses(), blocks);
  EXPECT_EQ(kJourneyPanel.get(), 0u);
  EXPECT_EQ(kFilterPanel.get(), 0u);
  EXPECT_EQ(kSpeedUpButton.get(), 0u);
  EXPECT_EQ(kWorldSettings.open_panel().get(), 0);
  EXPECT_EQ(words(calls_of(GameFn::draw_picture).at(0), 3),
            (std::vector<std::uint32_t>{384, 24, kPictureBase + 69}));
  EXPECT_EQ(calls_of(GameFn::world_draw_place_panel).size(), 1u);
}

TEST_F(WorldScreenControls, APlaceAnnouncedLastIsNotPostedAgainButForgotten) {
  constexpr std::uint32_t kText = 0x00350000;
  constexpr std::uint32_t kEventBody = 0x00351000;
  fake_neighbour(GameFn::message_text_list_build);
  fake_neighbour(GameFn::world_location_get_data, kEventBody);
  const PlaceWords place{{kCell, 0, 1, -1, -1, -1}};
  // The same words as the place announced below, so the first call posts nothing and sets all of
  // them to -1. That is what lets the next announcement of the same place through.
  set_place_words(kAnnouncedPlace.address(), place);
  const std::uint32_t reference = set_place(place);

  game_call<GameFn::world_announce_place>(reference, 0x1FFu, kText);
  EXPECT_TRUE(calls_of(GameFn::message_text_list_build).empty());
  EXPECT_EQ(place_words_at(kAnnouncedPlace.address()).words[0], -1);
  for (const std::int16_t word : place_words_at(kAnnouncedPlace.address()).words)
    EXPECT_EQ(word, -1);

  // The same place again is posted, with the extra text the journey left.
  const std::uint32_t extra = game_call<GameFn::mem_alloc>(16u);
  // The block comes from the game's own heap because the announcement takes it over: it passes the
  // text on, frees the block and clears this pointer.
  kPendingAnnouncement.set(extra);
  game_call<GameFn::world_announce_place>(reference, 0x1FFu, kText);
  ASSERT_EQ(calls_of(GameFn::message_text_list_build).size(), 1u);
  // The fourth argument is the address that the faked world_location_get_data answered, which ties
  // the two calls together.
  EXPECT_EQ(calls_of(GameFn::message_text_list_build)[0].arguments,
            (std::vector<std::uint32_t>{kText, extra, 0, kEventBody, reference, 0xFFFFFFFF}));
  EXPECT_EQ(calls_of(GameFn::world_location_get_data)[0].arguments[0], 0x610980u);
  EXPECT_EQ(kPendingAnnouncement.get(), 0u);
  const std::vector<std::uint32_t> live = live_heap_addresses();
  EXPECT_TRUE(std::find(live.begin(), live.end(), extra) == live.end());

  // Another place is posted and leaves the place announced last alone.
  set_place_words(kAnnouncedPlace.address(), {{kCell, 1, -1, -1, -1, -1}});
  // Both places share their first word, so a match there is not enough to hold the post back. No
  // extra text is pending by now, and the place is posted all the same.
  game_call<GameFn::world_announce_place>(reference, 33u, kText);
  EXPECT_EQ(calls_of(GameFn::message_text_list_build).size(), 2u);
  EXPECT_EQ(place_words_at(kAnnouncedPlace.address()).words[1], 1);
}

}  // namespace
