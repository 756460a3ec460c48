// The library screen in the real dialog loop over real controls, buttons,
// the real entry library and its page, on an index served as a resource:
// scripted clicks open a folder, select an entry with a place, scroll its
// page and press the place button. The pictures, texts, sounds and the
// ship's systems are faked.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/planets/world_locations.h"
#include "game/records/game_clock.h"
#include "game/records/library_records.h"
#include "game/screens/library_screen/library_place_text.h"
#include "game/starmap/database/world_database.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/interface/control_test.h"
#include "tests/game/support/dialog_fakes.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/library_index_builder.h"
#include "tests/game/support/resource_blob_fakes.h"

namespace {

constexpr std::uint32_t kLibrary = kControlTestData + 0x50000;
constexpr std::uint32_t kBarPicture = kControlTestData + 0x51000;
constexpr std::uint32_t kIndexName = 0x4F63B1;
constexpr std::uint32_t kClockAtStart = 100000;

// A click at (x, y): the pointer moves there, the left button goes down and
// comes up again.
void click(std::int32_t x, std::int32_t y) {
  g_dialog_fakes.mouse.push_back({x, y});
  g_dialog_fakes.mouse.push_back({x, y, 1, 1});
  g_dialog_fakes.mouse.push_back({x, y, 0, 0, 1});
}

// A body of 17 page lines: nine short paragraphs with a break between each.
std::string long_body() {
  std::string body;
  for (int i = 0; i < 9; ++i) body += (i == 0 ? "" : "\r") + std::string("Line");
  return body;
}

class LibraryEndToEnd : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    reset_resource_blobs();
    fakes_.install(resource_blob_fake_bindings());
    poke_text(kIndexName, "LIBRARY.IDX");
    g_resource_blobs.blobs["LIBRARY.IDX"] = library_index({
        library_record("Library", "The library", "Welcome.", {1, 2}),
        library_record("Alpha", "Alpha", "First."),
        library_record("Folder", "A folder", "Inside.", {3}),
        with_place(library_record("Harbour", "The harbour", long_body()), "5 6 7 8 9"),
    });
    guest_zero_range(kLibrary, LibraryState::kBytes);
    kLibraryState.set(kLibrary);
    wr16(kBarPicture, 2);
    wr16(kBarPicture + 2, 2);
    const auto first_argument = [](const RecordedCall& c) { return c.arguments[0]; };
    neighbours_.fake(GameFn::load_bundle, 2, first_argument);
    neighbours_.fake(GameFn::free_bundle, 1, first_argument);
    neighbours_.fake(GameFn::indexed_resource_count, 1, [](const RecordedCall&) { return 14u; });
    neighbours_.fake(GameFn::get_bundle_item, 2, [](const RecordedCall&) { return kBarPicture; });
    neighbours_.fake(GameFn::ship_max_pct_systems_24_26, 1,
                     [](const RecordedCall&) { return 100u; });
    neighbours_.fake(GameFn::measure_text, 2, [](const RecordedCall& c) {
      return 6 * static_cast<std::uint32_t>(peek_text(c.arguments[0]).size());
    });
    for (const GameFn quiet :
         {GameFn::apply_palette_resource, GameFn::sound_load, GameFn::sound_release,
          GameFn::sound_play, GameFn::get_sound_volume, GameFn::play_sound_and_wait,
          GameFn::wait_ticks, GameFn::music_play, GameFn::music_set_active,
          GameFn::fade_sound_and_palette, GameFn::save_text_state, GameFn::restore_text_state,
          GameFn::select_font, GameFn::draw_text, GameFn::truncate_text_to_width})
      neighbours_.fake(quiet, 5, [](const RecordedCall&) { return 0u; });
    for (std::uint32_t i = 0; i < kLibraryPlaceNumbers; ++i)
      kCurrentWorldLocation.place_word(i).set(-1);
    kPlaceChangePending.set(0);
    wr32(kGameClock, kClockAtStart);
  }

  GameCallRecorder neighbours_;
};

TEST_F(LibraryEndToEnd, AFolderOpenedAnEntrySelectedItsPageScrolledAndItsPlaceTaken) {
  const std::vector<std::uint32_t> controls_before = table();
  const std::vector<std::uint32_t> blocks_before = live_heap_addresses();
  g_dialog_fakes.mouse.push_back({5, 5});
  click(80, 110);   // row 2: the folder, which takes row 1 with its entry in row 2
  click(80, 110);   // row 2: the entry with the place
  click(240, 450);  // page down
  click(540, 415);  // the place button

  const std::uint32_t mode = game_call<GameFn::mode5_screen_run>(kLibrary, 0u, 0u);

  EXPECT_EQ(mode, 0x104u);
  // The press of the place button ended the loop before its release.
  EXPECT_EQ(g_dialog_fakes.mouse.size(), 1u);
  const std::int16_t place[] = {5, 6, 7, 8, 9};
  for (std::uint32_t i = 0; i < kLibraryPlaceNumbers; ++i)
    EXPECT_EQ(kCurrentWorldLocation.place_word(i).get(), place[i]);
  EXPECT_EQ(kPlaceChangePending.get(), 1);
  const LibraryState state(kLibrary);
  EXPECT_EQ(state.selected_slot().get(), 2);
  EXPECT_EQ(state.page_scroll().get(), 1);
  // The time on the screen was given back, and taken from the sprites.
  EXPECT_EQ(game_clock(), kClockAtStart);
  std::vector<std::string> shifts;
  for (const std::string& line : g_dialog_fakes.log)
    if (line.rfind("shift ", 0) == 0) shifts.push_back(line);
  ASSERT_EQ(shifts.size(), 1u);
  EXPECT_NE(shifts[0], "shift 6355472 0");
  // Nothing of the screen is left.
  EXPECT_EQ(table(), controls_before);
  EXPECT_EQ(live_heap_addresses(), blocks_before);
  expect_no_heap_overruns();
}

}  // namespace
