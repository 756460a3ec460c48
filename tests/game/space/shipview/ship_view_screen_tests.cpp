// The ship view's frame loop with scripted keys, clicks and clock: each pass
// of a script says how far the clock moves before it, and the key and click
// it sees. A script that runs out clicks Cancel.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/code_word_flags.h"
#include "game/debug/mouse_input.h"
#include "game/pictures/model_records.h"
#include "game/render3d/face_drawing.h"
#include "game/records/game_clock.h"
#include "game/shell/menu_controls.h"
#include "game/records/ai_program_records.h"
#include "game/space/keys/command_keys.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/shipview/ship_view_state.h"
#include "runtime/host/hires_pass.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/keys/command_key_data.h"
#include "tests/game/space/shipview/ship_view_test.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

// The record the faked key_poll_record returns. The keys themselves come from the script through
// key_event_next.
constexpr std::uint32_t kKeyRecord = 0x00A50000;

struct Pass {
  // At least 1 by default, because the loop makes no pass while the clock stands still.
  std::uint32_t advance = 1;  // clock units before the pass
  std::uint32_t key = 0;
  // Only the sign of click_x decides whether the mouse counts as pressed, so a click needs both
  // coordinates but is recognised by the first.
  std::int32_t click_x = -1, click_y = -1;  // none when negative
};

// Drives the real frame loop from a script. The pacing sleeper moves the clock by the pass's
// advance, the mouse fake hands out its click, and the key fake hands out its key and steps to the
// next pass. All three read current_pass, so they agree on the pass as long as the mouse is read
// before the key.
class ShipViewScreenTest : public ShipViewTest {
 protected:
  void SetUp() override {
    ShipViewTest::SetUp();
    for (const GameFn neighbour :
         {GameFn::vec3_to_view_axes, GameFn::set_camera_angles, GameFn::put_pixel_clipped,
          GameFn::draw_picture_clipped, GameFn::N_hr_begin, GameFn::N_hr_flush,
          GameFn::ship_apply_face_state, GameFn::draw_object_3d, GameFn::ship_restore_face_state,
          GameFn::upscale_3d_view_entry, GameFn::sound_service_queues,
          GameFn::ship_view_draw_switch, GameFn::ship_view_draw_shading_text,
          GameFn::ship_view_draw_key_table, GameFn::ship_view_draw_key_row,
          GameFn::ship_set_position, GameFn::N_dbg_msg})
      fake_neighbour(neighbour);
    // Keeps the object and its three angles for each call. The first entry comes from the screen's
    // entry, the later ones from the passes.
    fake_neighbour(GameFn::set_object_angles, [this](const RecordedCall& call) {
      turns_.push_back(
          {call.arguments[0], call.arguments[1], call.arguments[2], call.arguments[3]});
      return 0u;
    });
    fake_neighbour(GameFn::set_camera_position, [this](const RecordedCall& call) {
      // The argument is a pointer to three floats, so they are read during the call, before the
      // screen can write other values there.
      camera_.push_back(
          {rdf32(call.arguments[0]), rdf32(call.arguments[0] + 4), rdf32(call.arguments[0] + 8)});
      return 0u;
    });
    fake_neighbour(GameFn::mouse_input_read, [this](const RecordedCall& call) {
      const Pass pass = current_pass();
      const MouseInput mouse(call.arguments[0]);
      // A pass without a click still fills in the record, with active 0, so that a click from the
      // pass before does not linger.
      mouse.active().set(pass.click_x >= 0 ? 1 : 0);
      mouse.x().set(pass.click_x);
      mouse.y().set(pass.click_y);
      return 0u;
    });
    fake_neighbour(GameFn::key_poll_record, kKeyRecord);
    fake_neighbour(GameFn::key_event_next, [this](const RecordedCall&) {
      // The key is fetched before the count goes up; the other way round, the script would skip
      // its first key.
      const std::uint32_t key = current_pass().key;
      ++passes_;
      return key;
    });
    // Replaces chance by fixed answers chosen by the range asked for, so the marker and point
    // positions can be computed by hand. A range without its own case gives its half: 148 gives 74
    // and 141 gives 70, rounded down.
    fake_neighbour(GameFn::random_range, [this](const RecordedCall& call) -> std::uint32_t {
      switch (call.arguments[0]) {
        case 72:
          return 0;
        case 100:
          return turn_draw_;
        case 1164:
          return 1164;
        case 5000:
          // Varies with the number of random calls recorded so far and cycles through 0, 1000,
          // 2000 and 3000, which depends on calls_of being cleared between runs where a test
          // compares them.
          return 1000 * static_cast<std::uint32_t>(calls_of(GameFn::random_range).size() % 4);
        default:
          return call.arguments[0] / 2;
      }
    });
    // Each created ship gets its own record, as the extra ship must not share memory with one
    // already in the list.
    fake_neighbour(GameFn::ship_create,
                   [](const RecordedCall&) { return allocate(ShipRecord::kBytes); });
    // The sleeper is a plain function without a context argument, so it finds the running test
    // through this pointer, which must be set before a sleep can happen.
    g_running = this;
    set_pacing_sleeper(&sleep_on_the_script);
    kSelectedShipMarker.set(1);
  }

  void TearDown() override {
    // The sleeper goes first: it follows g_running, which the next line sets to null.
    set_pacing_sleeper(nullptr);
    g_running = nullptr;
    ShipViewTest::TearDown();
  }

  // Runs the screen until it closes. After n scripted passes comes the Cancel pass, so a script of
  // n entries draws n + 1 frames unless a key or click in it ends the loop earlier; an empty
  // script draws one.
  void run(std::vector<Pass> script) {
    script_ = std::move(script);
    passes_ = 0;
    game_call<GameFn::ship_view_screen>();
  }

  Pass current_pass() const {
    if (passes_ < script_.size()) return script_[passes_];
    // The fields left out keep their defaults, so the closing pass moves the clock by 1 and has no
    // key.
    return {.click_x = 300, .click_y = 370};  // Cancel
  }

  // The heading of each pass's turn, after the one of the entry.
  std::vector<std::uint32_t> headings() const {
    std::vector<std::uint32_t> result;
    // Starts at 1 to skip the angle set on entry, before a pass has turned the ship.
    for (std::size_t i = 1; i < turns_.size(); ++i) result.push_back(turns_[i][1]);
    return result;
  }
  std::vector<std::uint32_t> viewed_objects() const {
    std::vector<std::uint32_t> objects;
    for (const NeighbourCall& call : calls_of(GameFn::draw_object_3d))
      objects.push_back(call.arguments[0]);
    return objects;
  }
  // Filters the picture calls by their third argument. Coordinate 0 gives the column, 1 the row.
  std::vector<std::uint32_t> marker_positions(std::uint32_t picture, std::size_t coordinate) const {
    std::vector<std::uint32_t> positions;
    for (const NeighbourCall& call : calls_of(GameFn::draw_picture_clipped))
      if (call.arguments[2] == picture) positions.push_back(call.arguments[coordinate]);
    return positions;
  }

  // How many of the coming sleeps leave the clock where it is. Each one lowers the count, and the
  // script takes over at zero.
  std::size_t frozen_sleeps_ = 0;
  std::vector<std::size_t> passes_at_frozen_sleeps_;
  // Decides the direction a marker turns to: 51 gives a step of -2, 50 a step of +2.
  std::uint32_t turn_draw_ = 51;
  std::vector<std::vector<std::uint32_t>> turns_;
  std::vector<std::vector<float>> camera_;

 private:
  static void sleep_on_the_script() {
    ShipViewScreenTest& test = *g_running;
    if (test.frozen_sleeps_ > 0) {
      --test.frozen_sleeps_;
      // Notes how many frames were drawn before this sleep. A list of zeros means that no frame
      // was drawn while the clock stood still.
      test.passes_at_frozen_sleeps_.push_back(test.calls_of(GameFn::draw_object_3d).size());
      return;
    }
    set_game_clock(game_clock() + test.current_pass().advance);
  }

  static inline ShipViewScreenTest* g_running = nullptr;

 protected:
  std::vector<Pass> script_;
  std::size_t passes_ = 0;  // passes that took their key
};

TEST_F(ShipViewScreenTest, TheTurnFollowsTheClockTruncatedAndAtMostOneSecondAPass) {
  struct Case {
    float turn_per_frame_time;
    std::vector<std::uint32_t> headings;
  };
  // Clock steps 1, 3, 6 and 1000 (one second's worth, 291, counts): a turn
  // of 100 a second gives 0.34, 1.03, 2.06 and 100 units, each truncated
  // toward zero; the closing pass adds the first step's again.
  const Case cases[] = {{100.0f, {0, 1, 3, 103, 103}},
                        {-100.0f, {0, 0x3FFF, 0x3FFD, 0x3F99, 0x3F99}},
                        {2000.0f, {6, 26, 67, 2067, 2073}}};
  add_viewable_ship(0, kPlayerShipKind);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.turn_per_frame_time);
    // Replaces the turn rate the screen reads from memory; each run starts again from heading 0.
    wrf32(0x4FD540, c.turn_per_frame_time);
    // The recorded turns are not reset by run, so those of the case before would stay in front of
    // the new ones.
    turns_.clear();
    run({{.advance = 1}, {.advance = 3}, {.advance = 6}, {.advance = 1000}});
    EXPECT_EQ(headings(), c.headings);
    for (const std::vector<std::uint32_t>& turn : turns_) {
      // The same heading goes to all three angles, so the ship tumbles instead of turning about
      // one axis.
      EXPECT_EQ(turn[1], turn[2]);
      EXPECT_EQ(turn[1], turn[3]);
    }
  }
}

TEST_F(ShipViewScreenTest, NoPassRunsWhileTheClockStandsStill) {
  add_viewable_ship(0, kPlayerShipKind);
  wrf32(0x4FD540, 2910.0f);  // 10 units per clock unit
  // The loop sleeps 100 times before the clock first moves. If it made a pass on each wake-up, the
  // frozen list would count up instead of staying 0.
  frozen_sleeps_ = 100;
  run({{.advance = 1}});
  EXPECT_EQ(passes_at_frozen_sleeps_, std::vector<std::size_t>(100, 0));
  // One scripted step and the closing one, each of 1 clock unit and so 10 heading units.
  EXPECT_EQ(headings(), (std::vector<std::uint32_t>{10, 20}));
  EXPECT_EQ(calls_of(GameFn::N_hr_begin).size(), 2u);
  EXPECT_EQ(calls_of(GameFn::N_hr_flush).size(), 2u);
}

TEST_F(ShipViewScreenTest, PointsAndMarkersFollowTheirSwitches) {
  struct Case {
    std::int32_t points_off;
    std::uint8_t marker;
    std::size_t pixels, pictures;  // per pass
  };
  // A pass draws 80 points unless they are switched off, and two marker pictures if markers are
  // on. The four cases show that neither switch affects the other.
  const Case cases[] = {{0, 1, 80, 2}, {1, 1, 0, 2}, {0, 0, 80, 0}, {1, 0, 0, 0}};
  add_viewable_ship(0, kPlayerShipKind);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.points_off << " " << int{c.marker});
    kBackdropPointsOff.set(c.points_off);
    kSelectedShipMarker.set(c.marker);
    clear_neighbour_calls();
    // An empty script leaves just the Cancel pass, so the counts below are those of a single pass.
    run({});
    EXPECT_EQ(calls_of(GameFn::put_pixel_clipped).size(), c.pixels);
    EXPECT_EQ(calls_of(GameFn::draw_picture_clipped).size(), c.pictures);
    // The window is cleared before anything of the pass is drawn.
    const std::vector<NeighbourCall> fills = calls_of(GameFn::fill_screen_rect);
    // Checked before fills[0] is used, since an empty list would otherwise be read past its end.
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(
        std::vector<std::uint32_t>(fills[0].arguments.begin(), fills[0].arguments.begin() + 4),
        (std::vector<std::uint32_t>{399, 128, 547, 269}));
  }
  // random_range(148) and (141) give 74 and 70 here.
  kBackdropPointsOff.set(0);
  clear_neighbour_calls();
  run({});
  // The random offsets are added to the window's corner: 399 + 74 = 473 and 128 + 70 = 198.
  const std::vector<std::uint32_t> point = calls_of(GameFn::put_pixel_clipped).at(0).arguments;
  EXPECT_EQ(std::vector<std::uint32_t>(point.begin(), point.begin() + 3),
            (std::vector<std::uint32_t>{473, 198, 135}));
}

TEST_F(ShipViewScreenTest, MarkersStopAtTheEndsOfTheirTracks) {
  add_viewable_ship(0, kPlayerShipKind);
  turn_draw_ = 51;  // both turn to a step of -2 on the first pass
  run(std::vector<Pass>(20));
  // The first steps are the entry's own: the column goes from 439 to 440 before the turn to -2
  // takes hold. The row starts the other way, from 168 to 167.
  const std::vector<std::uint32_t> xs = marker_positions(kHorizontalMarker, 0);
  ASSERT_EQ(xs.size(), 21u);
  EXPECT_EQ(std::vector<std::uint32_t>(xs.begin(), xs.begin() + 3),
            (std::vector<std::uint32_t>{439, 440, 438}));
  // From 440 down in steps of 2 the marker reaches 410 on pass 16 and 408 on pass 17. The next
  // step would give 406, so it is held at 407 and stays there.
  EXPECT_EQ(std::vector<std::uint32_t>(xs.begin() + 16, xs.begin() + 20),
            (std::vector<std::uint32_t>{410, 408, 407, 407}));
  const std::vector<std::uint32_t> ys = marker_positions(kVerticalMarker, 1);
  EXPECT_EQ(std::vector<std::uint32_t>(ys.begin(), ys.begin() + 3),
            (std::vector<std::uint32_t>{168, 167, 165}));
  // The row runs 167, 165 and so on down to 137; the next step would be 135 and is held at 136.
  EXPECT_EQ(ys.back(), 136u);

  turn_draw_ = 50;  // a step of +2
  clear_neighbour_calls();
  // 80 passes are more than enough: at 2 a pass the 100 columns from 439 to the right end at 539
  // take about 50.
  run(std::vector<Pass>(80));
  EXPECT_EQ(marker_positions(kHorizontalMarker, 0).back(), 539u);
  EXPECT_EQ(marker_positions(kVerticalMarker, 1).back(), 261u);
}

// The markers are items 135 (across) and 133 (up and down) of the mode-7
// bundle. The screen's table holds both past a bundle of 134 and of 133
// items here: a marker the bundle does not hold is drawn as nothing (0).
TEST_F(ShipViewScreenTest, MarkersPastTheBundlesItemsShowNothing) {
  // Items count from 0, so a bundle of 134 ends at item 133, which still gives the vertical marker
  // but not item 135. One of 133 ends at item 132 and gives neither.
  const struct {
    std::uint32_t items;
    std::uint32_t horizontal, vertical;
  } cases[] = {{134, 0, kVerticalMarker}, {133, 0, 0}};
  add_viewable_ship(0, kPlayerShipKind);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.items << " items");
    serve_bitmap_bundle(kPanelBitmapBundle, c.items);
    clear_neighbour_calls();
    run({});
    const std::vector<NeighbourCall> drawn = calls_of(GameFn::draw_picture_clipped);
    // Both draw calls are still made; a marker that is not there shows as picture 0 in its call
    // and not as a missing call.
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].arguments[2], c.horizontal);
    EXPECT_EQ(drawn[1].arguments[2], c.vertical);
  }
}

TEST_F(ShipViewScreenTest, TabShowsTheNextShipAndMovesTheSelectionDown) {
  add_viewable_ship(0, kPlayerShipKind);
  // The object lies 72 bytes into the ship's record, and it is the object that draw_object_3d
  // receives.
  const std::uint32_t only = ship_list().ship(0).get() + 72;
  run({{.key = kKeyTab}});
  EXPECT_EQ(viewed_objects(), (std::vector<std::uint32_t>{only, only}));
  // With a single ship the next one is the same, so the index wraps from 0 back to 0.
  EXPECT_EQ(kViewedShipIndex.get(), 0);
  const std::vector<NeighbourCall> rows = calls_of(GameFn::ship_view_draw_key_row);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].arguments[0], 1u);
  EXPECT_EQ(rows[0].arguments[3] & 0xFF, 1u);

  // Three ships: Tab goes 1, 2, then back to 0; a second Tab within the
  // hold-off of 20 units is lost.
  add_viewable_ship(0);
  add_viewable_ship(0);
  clear_neighbour_calls();
  // The key is acted on after the pass has drawn. Slot 0 is drawn and Tab moves to 1; 5 units
  // later slot 1 is drawn and Tab is lost; after 21 units slot 1 is drawn again and Tab moves to
  // 2; then 2 is drawn and Tab moves to 0, which the closing pass draws.
  run({{.key = kKeyTab},
       {.advance = 5, .key = kKeyTab},
       {.advance = 21, .key = kKeyTab},
       {.advance = 21, .key = kKeyTab}});
  std::vector<std::uint32_t> objects;
  for (const std::uint32_t slot : {0u, 1u, 1u, 2u, 0u})
    objects.push_back(ship_list().ship(slot).get() + 72);
  EXPECT_EQ(viewed_objects(), objects);
}

TEST_F(ShipViewScreenTest, TabGivesTheShipTheScreensShadingAndItsFacesBack) {
  add_viewable_ship(0, kPlayerShipKind);
  // Its shading differs from the screen's 0x3000 on purpose, so the moment the ship takes it over
  // can be seen.
  const ShipRecord faded = add_viewable_ship(0x3800, 5, 3);
  faded.fade_level().set(8192);
  faded.size().set(10.0f);
  faded.object().position().y().set(4.0f);
  kShipShadingFlags.set(0x3000);
  std::vector<std::uint32_t> shading_drawn;
  // Reads the second ship's shading at each draw. The first draw still shows ship 0 and must find
  // 0x3800 untouched; the second comes after Tab and must find 0x3000.
  fake_neighbour(GameFn::draw_object_3d, [&](const RecordedCall&) {
    shading_drawn.push_back(shading_of(1));
    return 0u;
  });
  run({{.key = kKeyTab}});
  EXPECT_EQ(shading_drawn, (std::vector<std::uint32_t>{0x3800, 0x3000}))
      << "the screen's shading once shown";
  const std::uint32_t faces =
      Model(ModelListEntry(faded.object().lod_table().get()).model().get()).texture_entries().get();
  // The ship's fade level is written to each of its three faces when it comes into view, so a ship
  // that had been fading is not shown with stale faces.
  for (std::uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ(FaceMaterial(faces + TextureEntry::kBytes * i).translucency().get(), 8192) << i;
  ASSERT_EQ(camera_.size(), 2u);
  // The camera stands back along y by three times the ship's size: 4 - 10 * 3 = -26. Entry 0 is
  // the camera for the ship shown on entry.
  EXPECT_EQ(camera_[1], (std::vector<float>{0.0f, 4.0f - 10.0f * 3.0f, 0.0f}));
}

TEST_F(ShipViewScreenTest, EscPutsBackTheKeysAndGivesEveryShipTheEntryShading) {
  add_viewable_ship(0x3000, kPlayerShipKind);
  add_viewable_ship(0x3800);
  add_viewable_ship(0);
  // Enter opens a row for a new key and the next key is taken at once, without a hold-off, while
  // cursor, Enter and Esc wait 21 units to get past the 20. Two commands are changed this way
  // before Esc. The Tab at the end must never be read.
  run({{.key = kKeyEnter},
       {.key = bindable_code(40)},
       {.advance = 21, .key = kKeyCursorDown},
       {.advance = 21, .key = kKeyEnter},
       {.key = bindable_code(41)},
       {.advance = 21, .key = kKeyEscape},
       {.key = kKeyTab}});
  EXPECT_EQ(calls_of(GameFn::draw_object_3d).size(), 6u) << "Esc ends the loop after its pass";
  for (std::uint32_t c = 0; c < kCommandKeyCount; ++c)
    EXPECT_EQ(command_key(c).get(), bindable_code(c)) << c;
  // The shading of ship 0 on entry, 0x3000, goes to all three ships. The others do not get their
  // own 0x3800 and 0 back.
  for (std::uint32_t slot = 0; slot < 3; ++slot) EXPECT_EQ(shading_of(slot), 0x3000u) << slot;
  EXPECT_EQ(ui_sounds(), (std::vector<std::uint32_t>{1})) << "the cursor key's; Esc has none";
}

TEST_F(ShipViewScreenTest, EntryShowsTheLiveSettingsAndTheShadingOfShip0) {
  struct Case {
    std::uint32_t shading;
    std::uint32_t name;
    std::int32_t choice;
  };
  // A value that is none of the three known ones falls back to choice 0 but shows a text of its
  // own, and the entry keeps it unchanged in kShadingOnEntry: 0x1234 stays 0x1234.
  const Case cases[] = {
      {0, 0x4FD4C5, 0}, {0x3000, 0x4FD4CA, 1}, {0x3800, 0x4FD4D1, 2}, {0x1234, 0x4FD4D5, 0}};
  add_viewable_ship(0, kPlayerShipKind);
  kViewDetailLevel.set(1);
  // The flag means off, so the first switch is drawn with state 0 although the flag is 1. Detail
  // and marker, also 1, are drawn with 1.
  kBackdropPointsOff.set(1);
  kSelectedShipMarker.set(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shading);
    ModelListEntry(ShipRecord(ship_list().ship(0).get()).object().lod_table().get())
        .draw_flags()
        .set(c.shading);
    clear_neighbour_calls();
    run({});
    EXPECT_EQ(drawn_texts().at(0), c.name);
    EXPECT_EQ(kShadingChoice.get(), c.choice);
    EXPECT_EQ(kShadingOnEntry.get(), c.shading);
    std::vector<std::vector<std::uint32_t>> switches;
    for (const NeighbourCall& call : calls_of(GameFn::ship_view_draw_switch))
      switches.push_back(
          std::vector<std::uint32_t>(call.arguments.begin(), call.arguments.begin() + 5));
    EXPECT_EQ(switches,
              (std::vector<std::vector<std::uint32_t>>{{130, 144, 0, 0x4FD4DD, 0x4FD4DA},
                                                       {172, 186, 1, 0x4FD4E4, 0x4FD4E1},
                                                       {214, 228, 1, 0x4FD4EA, 0x4FD4E7}}));
  }
}

TEST_F(ShipViewScreenTest, TheTypedCodeAddsOneExtraShipWhileThereIsRoom) {
  struct Case {
    const char* what;
    std::uint32_t ships;
    std::int32_t code;
    std::uint8_t letter_before;
    std::int32_t option;
    bool created;
    std::uint8_t letter;
  };
  // The ship is made when option 1 is set, a code is chosen, no extra ship exists and the list
  // holds fewer than 8. A code past the letters still makes a ship, but with letter 0.
  const Case cases[] = {
      {"code 3", 1, 3, 0, 1, true, 0x45},
      {"an extra ship exists", 1, 3, 0x45, 1, false, 0x45},
      {"no code chosen", 1, -1, 0, 1, false, 0},
      {"another option", 1, 3, 0, 2, false, 0},
      {"a code past the letters", 1, 9, 0, 1, true, 0},
      {"the list full", 8, 3, 0, 1, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new list for each case, so the ship added by the case before does not count towards this
    // one's room.
    const ShipList list(allocate(ShipList::kBytes));
    kShipListPointer.set(list.address());
    for (std::uint32_t i = 0; i < c.ships; ++i) add_viewable_ship(0, i == 0 ? kPlayerShipKind : 5);
    kChosenSecondCodeWord.set(c.code);
    kExtraShipLetter.set(c.letter_before);
    wr32(kMenuLevelSetting, static_cast<std::uint32_t>(c.option));
    kSecondCodeWordTyped.set(1);
    // A value no case expects, so a callback that never ran could not pass for letter 0.
    std::uint8_t letter_at_creation = 0xFF;
    fake_neighbour(GameFn::ship_create, [&](const RecordedCall&) {
      // The letter is read inside the call because it has to be set before the ship is created;
      // reading it afterwards would not show the order.
      letter_at_creation = kExtraShipLetter.get();
      return allocate(ShipRecord::kBytes);
    });
    clear_neighbour_calls();
    run({});
    // The typed flag is cleared in the refused cases too, so the code word counts for one entry to
    // the screen.
    EXPECT_EQ(kSecondCodeWordTyped.get(), 0u);
    EXPECT_EQ(kExtraShipLetter.get(), c.letter);
    EXPECT_EQ(list.count().get(), c.ships + (c.created ? 1 : 0));
    const std::vector<NeighbourCall> made = calls_of(GameFn::ship_create);
    ASSERT_EQ(made.size(), c.created ? 1u : 0u);
    if (!c.created) continue;
    EXPECT_EQ(letter_at_creation, c.letter);
    // The fourth argument is the new ship's slot, which equals the number of ships before it was
    // added.
    EXPECT_EQ(std::vector<std::uint32_t>(made[0].arguments.begin(), made[0].arguments.begin() + 4),
              (std::vector<std::uint32_t>{10, 0x5000, 0x4FD544, c.ships}));
    const std::vector<NeighbourCall> placed = calls_of(GameFn::ship_set_position);
    ASSERT_EQ(placed.size(), 1u);
    // The record placed is the one just stored at the end of the list.
    EXPECT_EQ(placed[0].arguments[0], list.ship(c.ships).get());
  }
}

TEST_F(ShipViewScreenTest, TheSeventhSlotPostsTwoMessagesToItsPanel) {
  add_viewable_ship(0, kPlayerShipKind);
  // Six ships in all, so the extra one lands in slot 6, the seventh. The two messages go to panel
  // 6 as well.
  for (std::uint32_t i = 1; i < 6; ++i) add_viewable_ship(0);
  kChosenSecondCodeWord.set(0);
  kExtraShipLetter.set(0);
  wr32(kMenuLevelSetting, 1);
  kSecondCodeWordTyped.set(1);
  run({});
  std::vector<std::vector<std::uint32_t>> posts;
  for (const NeighbourCall& call : calls_of(GameFn::N_dbg_msg))
    posts.push_back({call.arguments[0], call.arguments[1]});
  EXPECT_EQ(posts, (std::vector<std::vector<std::uint32_t>>{{6, 0x4FD56B}, {6, 0x4FD586}}));
  EXPECT_EQ(ship_list().count().get(), 7u);
}

// The whole screen from F1 to OK through every function of the ship view,
// over the services it calls.
TEST_F(ShipViewScreenTest, ARunFromEntryToOkKeepsTheSettingsAndLeavesClockHeapAndStack) {
  // These are the services below the entry, set-up and tear-down. The ship view's own functions,
  // apart from the drawing ones faked in SetUp, run for real here.
  for (const GameFn neighbour :
       {GameFn::save_text_state, GameFn::select_font, GameFn::restore_text_state,
        GameFn::sound_load, GameFn::sound_release, GameFn::get_sound_volume_2,
        GameFn::sound_play_effect_kind, GameFn::apply_palette, GameFn::render_view_reset,
        GameFn::set_view_rect_relative, GameFn::space_screen_fade_reset,
        GameFn::sprite_set_position, GameFn::sprite_show, GameFn::run_modal_dialog})
    fake_neighbour(neighbour);
  fake_neighbour(GameFn::sprite_create, [](const RecordedCall& call) { return call.arguments[0]; });
  fake_neighbour(GameFn::sprite_delete, [](const RecordedCall& call) { return call.arguments[0]; });
  add_viewable_ship(0, kPlayerShipKind);
  add_viewable_ship(0);
  AiInterpreterState::player_handed_over.set(1);
  kViewDetailLevel.set(0);
  // The stack pointer must be the same after the run, which shows that the calls through the whole
  // screen leave the guest stack balanced.
  const std::uint32_t esp = g_cpu.esp;
  // Drops what was recorded before the run, so the list afterwards holds the background sprite's
  // block alone.
  g_shell_fakes.allocs.clear();
  g_shell_fakes.releases.clear();

  // Detail on, the selector to choice 1, Tab, then OK.
  script_ = {{.click_x = 360, .click_y = 180},
             {.advance = 80, .click_x = 450, .click_y = 300},
             {.key = kKeyTab},
             {.advance = 21, .click_x = 500, .click_y = 380}};
  passes_ = 0;
  game_call<GameFn::run_ship_view>();

  // A click that missed OK would bring in the scripted Cancel as a fifth pass, so 4 also proves
  // that the settings were accepted and not dropped.
  EXPECT_EQ(passes_, 4u) << "OK closed the screen";
  EXPECT_EQ(game_clock(), kStart);
  EXPECT_EQ(g_cpu.esp, esp);
  ASSERT_EQ(g_shell_fakes.allocs.size(), 1u);
  EXPECT_EQ(g_shell_fakes.releases,
            (std::vector<std::uint32_t>{calls_of(GameFn::sprite_create).at(0).arguments[0]}));
  EXPECT_EQ(calls_of(GameFn::space_keys_save).size(), 1u);
  EXPECT_EQ(kViewDetailLevel.get(), 1);
  // Choice 1 of the selector is shading 0x3000. OK writes it to the live setting and to both
  // ships, including ship 0, which is no longer the one in view.
  EXPECT_EQ(kShipShadingFlags.get(), 0x3000u);
  EXPECT_EQ((std::vector<std::uint32_t>{shading_of(0), shading_of(1)}),
            (std::vector<std::uint32_t>{0x3000, 0x3000}));
  EXPECT_EQ(kViewedShipIndex.get(), 1);
  // The tear-down gave the space view its window back.
  EXPECT_EQ(kSpaceViewLayout.width().get(), 641);
}

}  // namespace
