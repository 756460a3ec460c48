/*
 * Tests run_game_menu from the outside: what it sets up before its modal dialog, what the dialog
 * finds, and what it puts back afterwards. Some fakes copy guest memory into fixture members while
 * they run, because the menu clears much of that state before it returns. The run_modal_dialog
 * fake plays the part of the player: it moves the clock on, may mark a setting as changed, and
 * answers result_. A test sets the inputs, calls run_menu, and checks the recording, the copies
 * and guest memory. Tests that run the menu again first clear the recorder and set heap_top_ back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/records/game_clock.h"
#include "game/shell/settings_file.h"
#include "game/shell/small_routines.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/shell/settings_test.h"
#include "tests/game/support/game_call_recorder.h"

namespace {

using Words = std::vector<std::uint32_t>;

// The menu's globals and the state around it.
constexpr std::uint32_t kDescriptionTable = 0x589508;
constexpr std::uint32_t kStatusText = 0x589530;
constexpr std::uint32_t kMenuState = 0x589534;
constexpr std::uint32_t kSettingsChanged = 0x589535;
constexpr std::uint32_t kMenuSprite = 0x589538;
constexpr std::uint32_t kMenuPictures = 0x589548;
constexpr std::uint32_t kSelectedSlot = 0x58952C;
constexpr std::uint32_t kLightsTime = 0x5894E8;
// Eleven bytes start here and end at 0x5894F6, while the fourteen of the second range start at
// 0x5894F8. The byte between them belongs to neither, which is why the tests handle the ranges
// separately.
constexpr std::uint32_t kLightsTop = 0x5894EC;
constexpr std::uint32_t kLightsBottom = 0x5894F8;
constexpr std::uint32_t kGroups[] = {0x58953C, 0x589540, 0x589544};
constexpr std::uint32_t kLocationScreenState = 0x60FD85;

constexpr std::uint32_t kSlotFormat = 0x4F0333;
constexpr std::uint32_t kFirstStatusText = 0x4F0340;
constexpr std::uint32_t kClickSound = 0x4F032A;
constexpr std::uint32_t kSpriteFile = 0x4F0361;
constexpr std::uint32_t kPictureBundle = 0x4F0383;
constexpr std::uint32_t kLeavingTrack = 0x4F0390;

constexpr std::uint32_t kClick = 0x00B00000;
constexpr std::uint32_t kSwitchGroup = 0x00B10000;
constexpr std::uint32_t kResumeGroup = 0x00B20000;
constexpr std::uint32_t kHeap = 0x00C00000;
// This address and the next follow from the order of the menu's allocations and the fake's step of
// 0x100. Another allocation before either of them would shift the addresses and break the expected
// calls.
constexpr std::uint32_t kSprite = kHeap;             // the first block: 184 bytes
constexpr std::uint32_t kBundle = kHeap + 0x100;     // the second: 16 bytes
constexpr std::uint32_t kOpenedAt = 5000;
constexpr std::uint32_t kElapsed = 777;

// A handler record as `control_add_handler` saw it.
struct Handler {
  std::uint32_t kind, caller_value, routine;
  friend bool operator==(const Handler&, const Handler&) = default;
};

// What the dialog found when it ran.
struct OpenMenu {
  // Filled by position from the braced list in the run_modal_dialog fake, so a field added or
  // moved here has to be added or moved there as well.
  std::uint32_t sprite, pictures, status_text;
  std::uint8_t music, menu_state, settings_changed;
  std::uint32_t selected_slot, lights_time;
  std::vector<std::uint8_t> lights;
};

// The members up to keys_ are inputs that the fakes read when called; those from slot_fields_ on
// are what the fakes saw. The slot and handler lists grow with every run of the menu, so the tests
// that read them run it once, while the plain values show the latest run.
class GameMenu : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    set_default_values();
    poke_text(kSlotFormat, "Slot %d");
    // A known opening time tells a clock that was set back, at 5000, from one that ran on, at
    // 5777.
    wr32(kGameClock, kOpenedAt);
    fake_neighbours();
  }

  void fake_neighbours() {
    recorder_.fake(GameFn::sound_load, 3, [this](const RecordedCall&) { return click_; });
    // Serves as the moment to look at the slot table, which is filled by now. The pointers have to
    // be followed here, because the table holds nothing but zeros once the menu has closed.
    recorder_.fake(GameFn::read_save_header, 0, [this](const RecordedCall&) {
      for (std::uint32_t slot = 0; slot < 9; ++slot) {
        slot_fields_.push_back(rd32(kDescriptionTable + 4 * slot));
        slot_texts_.push_back(read_guest_text(slot_fields_.back()));
      }
      return 0u;
    });
    // A bump heap with steps of 0x100 bytes, enough for the 184 and 16 bytes that the menu asks
    // for. A size listed as failing gets 0 and leaves heap_top_ where it is.
    recorder_.fake(GameFn::mem_alloc_2, 3, [this](const RecordedCall& call) {
      if (failing_sizes_.contains(call.arguments[0])) return 0u;
      const std::uint32_t block = heap_top_;
      heap_top_ += 0x100;
      return block;
    });
    for (const GameFn first_argument : {GameFn::sprite_create, GameFn::load_bundle,
                                        GameFn::destroy_control_group, GameFn::free_bundle,
                                        GameFn::sprite_delete})
      recorder_.fake(first_argument, first_argument == GameFn::sprite_create ? 3 : 2,
                     [](const RecordedCall& call) { return call.arguments[0]; });
    // Recorded, then carried out by the real routine, so that the layer can be read back from the
    // control. The cast brings back the sign: 0xFFFFF830 is -2000.
    recorder_.fake(GameFn::control_set_layer, 2, [](const RecordedCall& call) {
      return static_cast<std::uint32_t>(
          control_set_layer(call.arguments[0], static_cast<std::int32_t>(call.arguments[1])));
    });
    recorder_.fake(GameFn::build_game_menu_controls, 2, [this](const RecordedCall& call) {
      // Reads the root's layer at +16 and its flags at +20 while the controls are being built. The
      // flags are read once more at invalidate_control, where one of the bits has to be gone.
      layer_at_build_ = rds32(call.arguments[0] + 16);
      flags_at_build_ = rd32(call.arguments[0] + 20);
      // Makes the first and the third group and leaves the second pointer as it was. The take-down
      // is thus expected to destroy two groups and to pass over the one that does not exist.
      wr32(kGroups[0], kSwitchGroup);
      wr32(kGroups[2], kResumeGroup);
      return 0u;
    });
    // Recorded with the control; the entry, a local of the caller, is read
    // at the call.
    recorder_.fake(GameFn::control_add_handler, 1, [this](const RecordedCall&) {
      // The control lies at esp + 4 and the entry's address at esp + 8. The kind is the entry's
      // first byte, the caller's value is the word at +12 and the routine the word at +16.
      const std::uint32_t entry = rd32(g_cpu.esp + 8);
      handlers_.push_back({rd8(entry), rd32(entry + 12), rd32(entry + 16)});
      return 0u;
    });
    recorder_.fake(GameFn::run_modal_dialog, 2, [this](const RecordedCall&) {
      std::vector<std::uint8_t> lights;
      // Joins the two ranges into one list of 25: i = 10 reads the last byte of the first range, i
      // = 11 the first byte of the second, and i = 24 its last.
      for (std::uint32_t i = 0; i < 11 + 14; ++i)
        lights.push_back(rd8(i < 11 ? kLightsTop + i : kLightsBottom + i - 11));
      // Copied before the changes below, so settings_changed shows what the menu had set up and
      // not what this fake writes.
      open_ = {rd32(kMenuSprite), rd32(kMenuPictures), rd32(kStatusText), rd8(kMusic),
               rd8(kMenuState), rd8(kSettingsChanged), rd32(kSelectedSlot), rd32(kLightsTime),
               lights};
      // Lets 777 units pass while the dialog is open, from 5000 to 5777. Whether the menu takes
      // them back depends on the result.
      wr32(kGameClock, rd32(kGameClock) + kElapsed);
      if (change_settings_) wr8(kSettingsChanged, 1);
      return result_;
    });
    recorder_.fake(GameFn::invalidate_control, 4, [this](const RecordedCall& call) {
      flags_at_invalidate_ = rd32(call.arguments[0] + 20);
      return 0u;
    });
    recorder_.fake(GameFn::write_config_file, 0, [](const RecordedCall&) {
      // Recorded and also carried out, so that a test can read the settings file that comes of it.
      write_config_file();
      return 0u;
    });
    recorder_.fake(GameFn::key_poll_scan, 0, [this](const RecordedCall&) {
      // An empty queue answers 0, which tells the caller that no key is left and ends its polling.
      if (keys_.empty()) return 0u;
      const std::uint32_t key = keys_.front();
      keys_.pop_front();
      return key;
    });
    for (const GameFn recorded :
         {GameFn::sound_play, GameFn::set_text_colours, GameFn::sprites_shift_timers})
      recorder_.fake(recorded, 2);
    for (const GameFn recorded : {GameFn::sound_release, GameFn::select_font,
                                  GameFn::push_pop_cursor, GameFn::music_set_active,
                                  GameFn::mem_release})
      recorder_.fake(recorded, 1);
    recorder_.fake(GameFn::music_play, 4);
    recorder_.fake(GameFn::save_text_state, 0);
    recorder_.fake(GameFn::restore_text_state, 0);
  }

  // The value is handed on to build_game_menu_controls as its second argument; the first test
  // shows this with 7.
  std::uint32_t run_menu(std::uint32_t value = 1) {
    return game_call<GameFn::run_game_menu>(value);
  }

  GameCallRecorder recorder_;
  // What sound_load answers; 0 makes the menu go without its click.
  std::uint32_t click_ = kClick;
  // What the dialog answers, and so what run_game_menu returns.
  std::uint32_t result_ = 0;
  bool change_settings_ = false;
  // Exact sizes for which mem_alloc_2 answers 0.
  std::set<std::uint32_t> failing_sizes_;
  std::deque<std::uint32_t> keys_;

  std::uint32_t heap_top_ = kHeap;
  Words slot_fields_;
  std::vector<std::string> slot_texts_;
  std::int32_t layer_at_build_ = 0;
  std::uint32_t flags_at_build_ = 0;
  std::uint32_t flags_at_invalidate_ = 0;
  std::vector<Handler> handlers_;
  OpenMenu open_{};
};

const RecordedCall kMusicOn{GameFn::music_set_active, {1}};
const RecordedCall kMusicOff{GameFn::music_set_active, {0}};

}  // namespace

// Starts from leftovers of an earlier menu: lights at 1, state 4, slot 6 and a changed setting.
// The zeros found while the menu is open therefore prove that it resets them, which fresh memory
// would not show.
TEST_F(GameMenu, SetsTheMenuUpAroundTheDialogAndTakesItDownAfter) {
  wr8(kMusic, 1);
  wr8(kSettingsChanged, 1);
  wr32(kLightsTime, 99);
  for (std::uint32_t i = 0; i < 11; ++i) wr8(kLightsTop + i, 1);
  for (std::uint32_t i = 0; i < 14; ++i) wr8(kLightsBottom + i, 1);
  wr8(kMenuState, 4);
  wr32(kSelectedSlot, 6);
  // Two waiting keys have to be thrown away at closing. That takes three polls, the last of which
  // gets 0.
  keys_ = {0x1C00, 0x3900};

  EXPECT_EQ(run_menu(7), 0u);

  // The full order matters here. Each destroying call comes before the mem_release of the same
  // block, and the blocks go in the order groups, pictures, root, so the root outlives what was
  // built on it.
  EXPECT_EQ(recorder_.calls(),
            (std::vector<RecordedCall>{
                {GameFn::sound_load, {kClickSound, 0, 0}},
                {GameFn::sound_play, {kClick, 0x7FFF}},
                {GameFn::read_save_header, {}},
                {GameFn::mem_alloc_2, {184, 0, 0}},
                {GameFn::sprite_create, {kSprite, kSpriteFile, 1}},
                {GameFn::mem_alloc_2, {16, 0, 0}},
                {GameFn::load_bundle, {kBundle, kPictureBundle}},
                {GameFn::control_set_layer, {kSprite, 0xFFFFF830}},
                {GameFn::save_text_state, {}},
                {GameFn::select_font, {2}},
                {GameFn::set_text_colours, {146, 0}},
                {GameFn::build_game_menu_controls, {kSprite, 7}},
                {GameFn::control_add_handler, {kSprite}},
                {GameFn::control_add_handler, {kSprite}},
                {GameFn::push_pop_cursor, {1}},
                kMusicOff,
                {GameFn::run_modal_dialog, {kSprite, 1}},
                {GameFn::sprites_shift_timers, {0x60FA10, kElapsed}},
                kMusicOn,
                {GameFn::push_pop_cursor, {0}},
                {GameFn::restore_text_state, {}},
                {GameFn::sound_release, {kClick}},
                {GameFn::invalidate_control, {kSprite, 4, kSprite + 32, 1}},
                {GameFn::destroy_control_group, {kSwitchGroup, 0}},
                {GameFn::mem_release, {kSwitchGroup}},
                {GameFn::destroy_control_group, {kResumeGroup, 0}},
                {GameFn::mem_release, {kResumeGroup}},
                {GameFn::free_bundle, {kBundle, 0}},
                {GameFn::mem_release, {kBundle}},
                {GameFn::sprite_delete, {kSprite, 0}},
                {GameFn::mem_release, {kSprite}},
                {GameFn::key_poll_scan, {}},
                {GameFn::key_poll_scan, {}},
                {GameFn::key_poll_scan, {}}}));

  // The nine slot texts lay in consecutive 31-byte fields of one block.
  ASSERT_EQ(slot_fields_.size(), 9u);
  // Slot 0 reads "Slot 1", as the texts count from one. The field of slot 8 starts 31 * 8 = 248
  // bytes after the first.
  for (std::uint32_t slot = 0; slot < 9; ++slot) {
    EXPECT_EQ(slot_fields_[slot], slot_fields_[0] + 31 * slot);
    EXPECT_EQ(slot_texts_[slot], "Slot " + std::to_string(slot + 1));
  }
  EXPECT_EQ(layer_at_build_, -2000);
  // The mask covers the bits 0x2000 and 0x0800. Both are set while the controls are built, but
  // when the area under the root is invalidated only 0x0800 may remain.
  EXPECT_EQ(flags_at_build_ & 0x2800, 0x2800u);
  EXPECT_EQ(handlers_, (std::vector<Handler>{{10, 0, 0x411E06}, {5, 0, 0x411E46}}));

  // While open: the root and the pictures published, the music setting
  // off, the menu's state and lights as a new menu has them.
  EXPECT_EQ(open_.sprite, kSprite);
  EXPECT_EQ(open_.pictures, kBundle);
  EXPECT_EQ(open_.status_text, kFirstStatusText);
  EXPECT_EQ(open_.music, 0);
  EXPECT_EQ(open_.menu_state, 0);
  EXPECT_EQ(open_.settings_changed, 0);
  EXPECT_EQ(open_.selected_slot, 0u);
  EXPECT_EQ(open_.lights_time, 0u);
  // Index 0 is the first light of one range and index 11 the first of the other. These two start
  // at 2, the remaining 23 at 0.
  std::vector<std::uint8_t> lights(25, 0);
  lights[0] = lights[11] = 2;
  EXPECT_EQ(open_.lights, lights);

  // Closed: time as at the opening, the music setting back, the root no
  // longer opaque when what lay under it was invalidated, nothing left
  // pointing at the menu or at its slot texts.
  EXPECT_EQ(rd32(kGameClock), kOpenedAt);
  EXPECT_EQ(rd8(kMusic), 1);
  EXPECT_EQ(flags_at_invalidate_ & 0x2800, 0x0800u);
  EXPECT_EQ(rd32(kMenuSprite), 0u);
  for (const std::uint32_t group : kGroups) EXPECT_EQ(rd32(group), 0u);
  for (std::uint32_t slot = 0; slot < 9; ++slot) EXPECT_EQ(rd32(kDescriptionTable + 4 * slot), 0u);
  EXPECT_TRUE(keys_.empty());
}

// When sound_load answers 0, the menu has to go on without the sound, and the 0 may reach neither
// sound_play nor sound_release.
TEST_F(GameMenu, WithoutAClickSoundNothingIsPlayedOrReleased) {
  click_ = 0;
  run_menu();
  EXPECT_TRUE(recorder_.calls_among({GameFn::sound_play, GameFn::sound_release}).empty());
}

// A field has 31 bytes, which is 30 characters and the ending zero. "Slot 1: a text too long for
// it" is exactly 30 long, so the rest of the format is cut. A longer text would run into the field
// of the next slot.
TEST_F(GameMenu, SlotTextsAreKeptToTheirFields) {
  poke_text(kSlotFormat, "Slot %d: a text too long for its field");
  run_menu();
  ASSERT_EQ(slot_texts_.size(), 9u);
  for (std::uint32_t slot = 0; slot < 9; ++slot)
    EXPECT_EQ(slot_texts_[slot],
              "Slot " + std::to_string(slot + 1) + ": a text too long for it");
}

// After 0, 0xFF and 0xFE the clock goes back and the sprite timers are shifted, and only 0xFE
// leaves the music unresumed. The other two results let the time stand, start the fixed track and
// change the location screen's state. 0x20FE shares its low byte with 0xFE and still goes the
// other way, so the low byte alone does not decide.
TEST_F(GameMenu, TheResultDecidesAboutTimeMusicAndTheLocationScreen) {
  struct Case {
    std::uint32_t result;
    bool rewound;
    // The calls expected among the two music functions and the timer shift, in order.
    std::vector<RecordedCall> music;
  };
  const RecordedCall shift{GameFn::sprites_shift_timers, {0x60FA10, kElapsed}};
  const RecordedCall fixed_track{GameFn::music_play, {kLeavingTrack, 0, 0, 0x3FFF}};
  const Case cases[] = {
      {0, true, {kMusicOff, shift, kMusicOn}},
      {0xFF, true, {kMusicOff, shift, kMusicOn}},
      {0xFE, true, {kMusicOff, shift}},
      {0x20FE, false, {kMusicOff, fixed_track, kMusicOn}},
      {0xFF05, false, {kMusicOff, fixed_track, kMusicOn}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    recorder_.clear();
    heap_top_ = kHeap;
    wr32(kGameClock, kOpenedAt);
    wr32(kLocationScreenState, 0xAAAA0000);
    wr8(kMusic, 1);
    result_ = c.result;
    EXPECT_EQ(run_menu(), c.result);
    EXPECT_EQ(recorder_.calls_among({GameFn::music_set_active, GameFn::music_play,
                           GameFn::sprites_shift_timers}),
              c.music);
    EXPECT_EQ(rd32(kGameClock), c.rewound ? kOpenedAt : kOpenedAt + kElapsed);
    // From 0xAAAA0000 to 0xAA010001 the lowest and the third byte become 1 while the top byte
    // keeps its AA, so the menu may not overwrite the whole word.
    EXPECT_EQ(rd32(kLocationScreenState), c.rewound ? 0xAAAA0000u : 0xAA010001u);
    // Holds for 0xFE too: the music is not switched on again there, yet the setting itself is put
    // back.
    EXPECT_EQ(rd8(kMusic), 1);
  }
}

// The first run changes nothing, so the player's text must stay as it is, byte for byte. In the
// second the dialog marks a change, and the file is written exactly once with the values in memory
// at that time.
TEST_F(GameMenu, WritesTheSettingsFileOnceOnlyWhenAnOptionChangedASetting) {
  put_settings("; the player's own file\r\n");
  wr8(kMusic, 1);
  run_menu();
  EXPECT_TRUE(recorder_.calls_of(GameFn::write_config_file).empty());
  EXPECT_EQ(settings_text(), "; the player's own file\r\n");

  recorder_.clear();
  heap_top_ = kHeap;
  change_settings_ = true;
  wr32(kVolSound, 0x1234);
  run_menu();
  EXPECT_EQ(recorder_.calls_of(GameFn::write_config_file).size(), 1u);
  // The music setting is back before the file is written.
  EXPECT_NE(settings_text().find("\r\nMusic=ON\r\n"), std::string::npos);
  // Here and above, the line breaks on both sides make sure that the entry fills a line of its
  // own.
  EXPECT_NE(settings_text().find("\r\nVolSound=0x1234\r\n"), std::string::npos);
}

// The root takes 184 bytes and the pictures 16. When the pictures fail, the root's sprite has
// already been created, hence one sprite_create call in that pass and none in the other. Neither
// pass may get as far as load_bundle or the dialog.
TEST_F(GameMenu, AFailedAllocationOfTheRootOrOfThePicturesEndsTheGame) {
  for (const std::uint32_t size : {184u, 16u}) {
    SCOPED_TRACE(size);
    recorder_.clear();
    heap_top_ = kHeap;
    // Forgets the fatal error of the pass before, so that exactly one is counted in each.
    g_service_fakes = {};
    failing_sizes_ = {size};
    EXPECT_THROW(run_menu(), GuestProgramExit);
    ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
    EXPECT_EQ(g_service_fakes.fatals[0].code, 1u);
    EXPECT_EQ(read_guest_text(g_service_fakes.fatals[0].message), "Out of memory");
    EXPECT_EQ(recorder_.calls_of(GameFn::sprite_create).size(), size == 184 ? 0u : 1u);
    EXPECT_TRUE(recorder_.calls_of(GameFn::load_bundle).empty());
    EXPECT_TRUE(recorder_.calls_of(GameFn::run_modal_dialog).empty());
  }
}
