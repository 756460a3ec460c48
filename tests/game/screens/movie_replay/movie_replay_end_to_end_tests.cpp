// The movie replay screen in the real dialog loop over the real choice list,
// exit button and controls, on a catalogue of five movies of which three
// were seen: a click on the second title plays its movie through the
// player's named entry (faked, recording) and the exit button ends the
// screen. The sounds, the pictures and the ship's systems are faked.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/interface/choice_list.h"
#include "game/interface/control_tree.h"
#include "game/records/ui_control.h"
#include "game/movies/movie_catalogue.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/interface/text_dialog_test.h"
#include "tests/game/support/character_class_table.h"
#include "tests/game/support/dialog_fakes.h"
#include "tests/game/support/heap_expectations.h"

namespace {

// Feeds the real dialog loop a mouse script that is written while the screen runs. After each
// mouse read a hook looks whether the script is empty and, if so, turns the next target into a
// move, a press and a release over a list title or the exit button. Opening the choice list goes
// through a recording fake that calls the real function and keeps its handle, since the hook finds
// the titles through it. The targets and one first mouse entry have to be in place before the
// screen is run.
constexpr std::uint32_t kReplayCatalogue = kControlTestData + 0x50000;
constexpr std::uint32_t kReplayTexts = kControlTestData + 0x51000;
constexpr std::int32_t kExitX = 540, kExitY = 440;

struct SeenPlan {
  std::int32_t number;
  const char* file;
  const char* title;
  bool seen;
};
// Only the seen movies reach the list, so title 1 there is movie 3; a screen that used the
// catalogue index instead would play movie 2.
constexpr SeenPlan kCatalogueMovies[] = {
    {1, "M1.MOV", "One", true},   {2, "M2.MOV", "Two", false}, {3, "M3.MOV", "Three", true},
    {4, "M4.MOV", "Four", false}, {5, "M5.MOV", "Five", true},
};

class MovieReplayEndToEnd : public TextDialogTest {
 protected:
  void SetUp() override {
    TextDialogTest::SetUp();
    poke_white_space_classes();
    ChoiceListSettings::layout_x0.set(-1);
    ChoiceListSettings::remembered_x.set(-1);
    ChoiceListSettings::remembered_y.set(-1);
    std::uint32_t text = kReplayTexts;
    std::uint32_t i = 0;
    for (const SeenPlan& plan : kCatalogueMovies) {
      const MovieCatalogueEntry entry(kReplayCatalogue + MovieCatalogueEntry::kBytes * i++);
      entry.number().set(plan.number);
      poke_text(text, plan.file);
      entry.file_name().set(text);
      // Each text has a slot of 16 bytes, its ending zero included; a longer one would be
      // overwritten by the next.
      text += 16;
      poke_text(text, plan.title);
      entry.title().set(text);
      text += 16;
      entry.seen().set(plan.seen ? 1 : 0);
    }
    kMovieCatalogueEntries.set(kReplayCatalogue);
    kMovieCatalogueCount.set(static_cast<std::int32_t>(std::size(kCatalogueMovies)));

    const auto first_argument = [](const RecordedCall& c) { return c.arguments[0]; };
    recorder_.fake(GameFn::load_bundle, 2, first_argument);
    recorder_.fake(GameFn::free_bundle, 1, first_argument);
    recorder_.fake(GameFn::get_bundle_item, 2, [](const RecordedCall&) { return 0u; });
    // 80 is the lowest strength at which the screen opens.
    recorder_.fake(GameFn::ship_max_pct_systems_24_26, 1, [](const RecordedCall&) { return 80u; });
    recorder_.fake(GameFn::resource_open, 2, [](const RecordedCall&) { return 3u; });
    recorder_.fake(GameFn::movie_ensure_available, 1, [](const RecordedCall&) { return 1u; });
    recorder_.fake(GameFn::N_movie_play, 1, [this](const RecordedCall& c) {
      played_.push_back(peek_text(c.arguments[0]));
      return 0u;
    });
    // Answering 0 also for sound_is_playing lets a wait for a sound's end finish at its first
    // poll.
    for (const GameFn quiet :
         {GameFn::sound_open_stream, GameFn::sound_load, GameFn::sound_play,
          GameFn::sound_is_playing, GameFn::sound_release, GameFn::resource_close,
          GameFn::apply_palette_resource, GameFn::apply_palette, GameFn::fade_sound_and_palette,
          GameFn::play_sound_and_wait, GameFn::draw_text, GameFn::fill_screen_rect})
      recorder_.fake(quiet, 5, [](const RecordedCall&) { return 0u; });
    recorder_.fake(GameFn::open_choice_list, 5, [this](const RecordedCall& c) {
      list_ = open_choice_list(c.arguments[0], static_cast<std::int32_t>(c.arguments[1]),
                               static_cast<std::int32_t>(c.arguments[2]), c.arguments[3],
                               static_cast<std::int32_t>(c.arguments[4]));
      return list_;
    });
    // Each time the script runs out, the next target is clicked: a title of
    // the list as it now lies, or the exit button.
    g_dialog_fakes.after_mouse_read = [this](unsigned) {
      if (!g_dialog_fakes.mouse.empty() || targets_.empty()) return;
      const std::int32_t target = targets_.front();
      std::int32_t x = kExitX, y = kExitY;
      if (target >= 0) {
        // The titles' hit areas are made when the list is first drawn.
        const std::vector<std::uint32_t> areas = children_of(ChoiceList(list_).list().get());
        // Until the title has an area, the pointer idles at 5, 5 and the target stays queued, so
        // the loop goes on to another read and the hook tries again.
        if (areas.size() <= static_cast<std::size_t>(target)) {
          g_dialog_fakes.mouse.push_back({5, 5});
          return;
        }
        const UiControl area(areas[static_cast<std::size_t>(target)]);
        x = (area.left().get() + area.right().get()) / 2;
        y = (area.top().get() + area.bottom().get()) / 2;
      }
      targets_.pop_front();
      // A click takes three reads at one point: the pointer resting, the button going down, the
      // button coming up.
      g_dialog_fakes.mouse.push_back({x, y});
      g_dialog_fakes.mouse.push_back({x, y, 1, 1});
      g_dialog_fakes.mouse.push_back({x, y, 0, 0, 1});
    };
  }

  std::uint32_t list_ = 0;
  std::deque<std::int32_t> targets_;
  std::vector<std::string> played_;
};

TEST_F(MovieReplayEndToEnd, APickedTitlePlaysItsMovieAndTheExitButtonEndsTheScreen) {
  const std::uint32_t controls = control_count();
  const std::vector<std::uint32_t> blocks_before = live_heap_addresses();
  constexpr std::int32_t kExitButton = -1;
  targets_ = {1, kExitButton};
  // The hook only runs after a read, so one entry must be there to start it.
  g_dialog_fakes.mouse.push_back({5, 5});

  EXPECT_EQ(game_call<GameFn::mode10_screen_run>(), 0u);

  EXPECT_EQ(played_, std::vector<std::string>{"M3.MOV"});
  // An empty queue shows that the exit click was reached, rather than the loop ending early.
  EXPECT_TRUE(targets_.empty());
  EXPECT_EQ(control_count(), controls);
  EXPECT_EQ(live_heap_addresses(), blocks_before);
  // The screen gives the list its own remembered position while it runs and must put back the -1
  // set at the start.
  EXPECT_EQ(ChoiceListSettings::remembered_x.get(), -1);
  expect_no_heap_overruns();
}

}  // namespace
