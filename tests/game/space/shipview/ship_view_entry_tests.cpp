// The ship view's entry, fixed screen and hand-back, over recording fakes
// of the screen body and the services it calls.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/code_word_flags.h"
#include "game/records/game_clock.h"
#include "game/screen/text_state.h"
#include "game/shell/palette.h"
#include "game/records/ai_program_records.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/keys/command_key_data.h"
#include "tests/game/space/shipview/ship_view_test.h"
#include "tests/game/support/font_builder.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/support/video_fixture.h"

namespace {

// The handle the faked sound_load returns. The tests look for this same value in slot 0 of the
// ship view's sound table and in the closing sound_release call.
constexpr std::uint32_t kLoadedSound = 0x00A40000;
constexpr std::uint32_t kControlSoundEntry = 0x00A40100;  // interface slot 2
constexpr std::uint32_t kCloseSoundEntry = 0x00A40200;    // interface slot 0
// What the faked get_sound_volume_2 returns. It must turn up as the last argument of both
// sound_play_effect_kind calls, which shows that the volume is asked for and not fixed.
constexpr std::uint32_t kVolume = 77;
constexpr std::uint32_t kStatusLights = 0x60F9C7;

using ViewBox = std::array<std::int32_t, 7>;

// Copies the live view layout into one array, so that a single comparison covers the edges, the
// size and the frame offset. The offset is top * 640 + left: for the ship view's window 128 * 640
// + 399 = 82319.
ViewBox view_box() {
  const SpaceViewLayout box = kSpaceViewLayout;
  return {box.left().get(),  box.top().get(),    box.right().get(),       box.bottom().get(),
          box.width().get(), box.height().get(), box.frame_offset().get()};
}

// Runs the entry, the set-up and the tear-down for real over recording fakes. The tests of set-up
// and tear-down call those functions directly. The tests of run_ship_view first call
// fake_screen_body, which replaces both and the screen between them, so that the order of the
// entry's own steps can be compared alone.
class ShipViewEntryTest : public ShipViewTest {
 protected:
  void SetUp() override {
    ShipViewTest::SetUp();
    for (const GameFn neighbour :
         {GameFn::save_text_state, GameFn::select_font, GameFn::restore_text_state,
          GameFn::sound_release, GameFn::sound_play_effect_kind, GameFn::apply_palette,
          GameFn::render_view_reset, GameFn::set_view_rect_relative,
          GameFn::space_screen_fade_reset, GameFn::sprite_set_position, GameFn::sprite_show,
          GameFn::run_modal_dialog, GameFn::ship_view_draw_key_table})
      fake_neighbour(neighbour);
    fake_neighbour(GameFn::sound_load, kLoadedSound);
    fake_neighbour(GameFn::get_sound_volume_2, kVolume);
    // Returns the memory block it was given as the sprite, so the pointer used by the later sprite
    // calls can be compared with the block handed to sprite_create.
    fake_neighbour(GameFn::sprite_create,
                   [](const RecordedCall& call) { return call.arguments[0]; });
    fake_neighbour(GameFn::sprite_delete,
                   [](const RecordedCall& call) { return call.arguments[0]; });
    // The two interface sounds sit in a table of 32-bit entries: slot 2 lies 8 bytes past slot 0
    // at 0x610924. The entry copies them into the ship view's own table behind the loaded sound.
    wr32(0x61092C, kControlSoundEntry);
    wr32(0x610924, kCloseSoundEntry);
    // run_ship_view does nothing while this flag is 0, so the fixture sets it and the one test of
    // the refusal clears it again.
    AiInterpreterState::player_handed_over.set(1);
  }

  // The screen's set-up and tear-down, and its body: what it saw on entry,
  // then it lets time pass and disturbs the palette.
  void fake_screen_body() {
    fake_neighbour(GameFn::ship_view_setup);
    fake_neighbour(GameFn::ship_view_teardown);
    // The samples are taken inside the call because the entry undoes its changes before it
    // returns; afterwards the cleared lights could no longer be seen.
    fake_neighbour(GameFn::ship_view_screen, [this](const RecordedCall&) {
      for (std::uint32_t i = 0; i < 33; ++i) status_lights_.push_back(rd8(kStatusLights + i));
      for (std::uint32_t n = 0; n < 3; ++n) ui_sound_table_.push_back(ship_view_ui_sound(n).get());
      // Moves the clock well away from its value on entry, so that a run which forgot to put it
      // back would end at kStart + 5000.
      set_game_clock(kStart + 5000);
      // 0x3F is 63, while the palette test fills its bytes with 0 to 60. This write therefore
      // changes the palette whatever the byte held, and the comparison after the run fails unless
      // the palette is put back.
      wr8(kGamePalette, 0x3F);
      wr8(kStatusLights, 0x3F);
      return 0u;
    });
  }

  std::vector<std::uint8_t> status_lights_;
  std::vector<std::uint32_t> ui_sound_table_;
};

TEST_F(ShipViewEntryTest, NothingHappensBeforeThePlayersProgramHandsOver) {
  // Overrides the 1 from SetUp. The expected call list is completely empty, so the flag has to be
  // tested before the text state is saved, a sound is loaded or the set-up runs.
  AiInterpreterState::player_handed_over.set(0);
  fake_screen_body();
  game_call<GameFn::run_ship_view>();
  EXPECT_TRUE(neighbour_calls().empty());
}

TEST_F(ShipViewEntryTest, ARunKeepsTheClockThePaletteAndTheTextStateOfItsEntry) {
  fake_screen_body();
  // 768 bytes are 256 colours of three components. The period of 61 does not divide 256 or 3, so a
  // copy that was cut short or shifted by a colour would not match: byte 60 holds 60, byte 61
  // holds 0 and byte 767 holds 35.
  for (std::uint32_t i = 0; i < 768; ++i) wr8(kGamePalette + i, static_cast<std::uint8_t>(i % 61));
  std::vector<std::uint8_t> palette(768);
  guest_copy_out(palette.data(), kGamePalette, palette.size());
  // Set before the run to show that the entry consumes the typed code word: the flag must read 0
  // afterwards even though the faked screen never looks at it.
  kSecondCodeWordTyped.set(1);

  game_call<GameFn::run_ship_view>();
  EXPECT_EQ(game_clock(), kStart);
  std::vector<std::uint8_t> after(768);
  guest_copy_out(after.data(), kGamePalette, after.size());
  EXPECT_EQ(after, palette);
  EXPECT_EQ(status_lights_, std::vector<std::uint8_t>(33, 0)) << "cleared while the screen runs";
  EXPECT_EQ(kSecondCodeWordTyped.get(), 0u);
  // The order matters, as the sounds are played by number: the loaded sound is 0, interface slot 2
  // is 1 and interface slot 0 is 2.
  EXPECT_EQ(ui_sound_table_,
            (std::vector<std::uint32_t>{kLoadedSound, kControlSoundEntry, kCloseSoundEntry}));

  // Each function is paired with the number of its arguments that take part in the comparison. The
  // calls stay in the order they were made, so this checks the sequence across the functions as
  // well as the values.
  const std::vector<NeighbourCall> calls = calls_taking({{GameFn::save_text_state, 0},
                                                         {GameFn::select_font, 1},
                                                         {GameFn::sound_load, 3},
                                                         {GameFn::set_text_colours, 2},
                                                         {GameFn::ship_view_setup, 0},
                                                         {GameFn::apply_palette, 0},
                                                         {GameFn::sound_play_effect_kind, 5},
                                                         {GameFn::ship_view_screen, 0},
                                                         {GameFn::ship_view_teardown, 0},
                                                         {GameFn::restore_text_state, 0},
                                                         {GameFn::sound_release, 1}});
  // The same five arguments are expected twice, once right before the screen and once right after
  // it, so that effects are dealt with on the way in and on the way out.
  const std::vector<std::uint32_t> stop_all = {0, 3, 8, 0, kVolume};
  // The order carries the rules. The text state is saved before the font and the colours change,
  // and restored after the tear-down. The palette is applied between the set-up and the first
  // frame. The sound is released last, by the handle that sound_load returned.
  const std::vector<NeighbourCall> expected = {
      {GameFn::save_text_state, {}},
      {GameFn::select_font, {0}},
      {GameFn::sound_load, {0x4FD494, 0, 0}},
      {GameFn::set_text_colours, {173, 169}},
      {GameFn::ship_view_setup, {}},
      {GameFn::apply_palette, {}},
      {GameFn::sound_play_effect_kind, stop_all},
      {GameFn::ship_view_screen, {}},
      {GameFn::sound_play_effect_kind, stop_all},
      {GameFn::ship_view_teardown, {}},
      {GameFn::restore_text_state, {}},
      {GameFn::sound_release, {kLoadedSound}},
  };
  EXPECT_EQ(calls, expected);
}

TEST_F(ShipViewEntryTest, SetUpDrawsTheFrameAndPointsThe3DViewAtItsWindow) {
  game_call<GameFn::ship_view_setup>();
  // The set-up makes a single allocation, the 184 bytes for the background sprite.
  ASSERT_EQ(g_shell_fakes.allocs.size(), 1u);
  EXPECT_EQ(g_shell_fakes.allocs[0].size, 184u);
  // Taken from the first sprite call and then demanded in the calls that place, show and delete
  // the sprite and in the release, so the sprite's whole life is tied to one block.
  const std::uint32_t block = calls_of(GameFn::sprite_create).at(0).arguments[0];
  EXPECT_NE(block, 0u);
  EXPECT_EQ(calls_taking({{GameFn::sprite_create, 3},
                          {GameFn::sprite_set_position, 3},
                          {GameFn::sprite_show, 1},
                          {GameFn::run_modal_dialog, 2},
                          {GameFn::sprite_delete, 2}}),
            (std::vector<NeighbourCall>{{GameFn::sprite_create, {block, 0x4FD4B3, 0}},
                                        {GameFn::sprite_set_position, {block, 320, 418}},
                                        {GameFn::sprite_show, {block}},
                                        {GameFn::run_modal_dialog, {0x58AA44, 0}},
                                        {GameFn::sprite_delete, {block, 0}}}));
  // sprite_delete is called with 0 as its second argument and the block is then released
  // separately. The list must hold it exactly once: no entry would be a leak, two a double
  // release.
  EXPECT_EQ(g_shell_fakes.releases, (std::vector<std::uint32_t>{block}));

  // The key column, 17 row borders, the black window, three dividers.
  EXPECT_EQ(calls_of(GameFn::fill_screen_rect).size(), 2u);
  // The first rectangle is the key column, the second the 3D window. Its right and bottom edges
  // are drawn too, so 399 to 546 covers 148 columns.
  const std::vector<std::uint32_t> window = calls_of(GameFn::fill_screen_rect).at(1).arguments;
  EXPECT_EQ(std::vector<std::uint32_t>(window.begin(), window.begin() + 4),
            (std::vector<std::uint32_t>{399, 128, 546, 269}));
  // Compares just the low byte of the colour argument, which must be 0 for black.
  EXPECT_EQ(window[4] & 0xFF, 0u);
  EXPECT_EQ(calls_of(GameFn::fill_hspan).size(), 17u);
  EXPECT_EQ(calls_of(GameFn::draw_vline).size(), 3u);
  EXPECT_EQ(calls_of(GameFn::ship_view_draw_key_table).size(), 1u);
  // The layout's right edge is one past the last column, 547 against the rectangle's 546, and
  // width and height follow as 547 - 399 = 148 and 269 - 128 = 141. The bottom edge is 269 in
  // both, so the black rectangle reaches one row below the view.
  EXPECT_EQ(view_box(), (ViewBox{399, 128, 547, 269, 148, 141, 82319}));
  EXPECT_EQ(calls_of(GameFn::render_view_reset).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::set_view_rect_relative).size(), 1u);
}

TEST_F(ShipViewEntryTest, WithoutMemoryForTheSpriteOnlyTheBackgroundIsLost) {
  // Makes the sprite's allocation fail. The flag lives in the shared fakes, so it is switched off
  // again right after the call.
  g_shell_fakes.alloc_fails = true;
  game_call<GameFn::ship_view_setup>();
  g_shell_fakes.alloc_fails = false;
  EXPECT_TRUE(calls_of(GameFn::sprite_create).empty());
  EXPECT_TRUE(calls_of(GameFn::sprite_delete).empty());
  // With no block there is nothing to give back; a release here would pass a null pointer to the
  // heap.
  EXPECT_TRUE(g_shell_fakes.releases.empty());
  EXPECT_TRUE(calls_of(GameFn::sprite_set_position).empty()) << "no sprite to place";
  EXPECT_TRUE(calls_of(GameFn::sprite_show).empty());
  // The dialog and the rest of the frame do not depend on the sprite, so the set-up goes on after
  // the failed allocation and still leaves the view layout complete.
  EXPECT_EQ(calls_of(GameFn::run_modal_dialog).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::fill_hspan).size(), 17u);
  EXPECT_EQ(calls_of(GameFn::ship_view_draw_key_table).size(), 1u);
  EXPECT_EQ(view_box(), (ViewBox{399, 128, 547, 269, 148, 141, 82319}));
}

TEST_F(ShipViewEntryTest, TearDownGivesTheMode7ScreenItsViewBackAtTheLiveDetail) {
  struct Case {
    std::uint8_t scanner_shown;
    ViewBox box;
  };
  // With the scanner shown the right and bottom edges lie one past the view: 639 - 319 = 320 and
  // 243 - 23 = 220. Without it they are the last column and row: 0 to 640 is 641 wide and 19 to
  // 296 is 278 high. The offsets are 23 * 640 + 319 = 15039 and 19 * 640 = 12160.
  const Case cases[] = {{1, {319, 23, 639, 243, 320, 220, 15039}},
                        {0, {0, 19, 640, 296, 641, 278, 12160}}};
  // The level has to come back as the argument of set_render_detail, which shows that the
  // tear-down reads the live setting.
  kViewDetailLevel.set(2);
  for (const Case& c : cases) {
    mode7_screen().scanner_shown().set(c.scanner_shown);
    // The recorded calls pile up over the cases, so they are dropped before each tear-down;
    // otherwise the second case would also see the first one's three calls.
    clear_neighbour_calls();
    game_call<GameFn::ship_view_teardown>();
    EXPECT_EQ(view_box(), c.box);
    EXPECT_EQ(calls_taking({{GameFn::render_view_reset, 0},
                            {GameFn::set_render_detail, 1},
                            {GameFn::space_screen_fade_reset, 0}}),
              (std::vector<NeighbourCall>{{GameFn::render_view_reset, {}},
                                          {GameFn::set_render_detail, {2}},
                                          {GameFn::space_screen_fade_reset, {}}}));
  }
}

// The fixed screen as the real primitives and text draw it into the frame,
// the background picture and the 3D view's settings faked.
class ShipViewFrameTest : public SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    plant_command_keys();
    game_call<GameFn::space_keys_reset>();
    // Rectangles, lines, the key table and text are left out of this list on purpose: they must
    // really write into the frame for the pixel comparisons to mean something.
    for (const GameFn neighbour :
         {GameFn::sprite_create, GameFn::sprite_set_position, GameFn::sprite_show,
          GameFn::run_modal_dialog, GameFn::render_view_reset, GameFn::set_render_detail,
          GameFn::set_view_rect_relative})
      fake_neighbour(neighbour);
    VideoFixture::describe_frame();
    VideoFixture::poke_drawing_image();
    // Fills the frame with a value the set-up does not use, so that a pixel left alone can be told
    // from one drawn black.
    poke_bytes(VideoFixture::kFrame,
               Bytes(VideoFixture::kWidth * VideoFixture::kHeight, kUntouched));
    constexpr std::uint32_t kFont = 0x00A20000;
    poke_bytes(kFont, fixed_width_font(2));
    // The font table has to point at the planted font before font 0 is selected, because the key
    // table's text is drawn with the real text functions.
    wr32(kFontTable, kFont);
    game_call<GameFn::select_font>(0u);
  }

  // The frame from (left, top), `width` by `height` pixels: '.' untouched,
  // '0' black, 'k' and 'c' the key and command cells, '#' the grid.
  static std::vector<std::string> frame_at(std::uint32_t left, std::uint32_t top,
                                           std::uint32_t width, std::uint32_t height) {
    std::vector<std::string> rows;
    for (std::uint32_t y = top; y < top + height; ++y) {
      std::string line;
      for (std::uint32_t x = left; x < left + width; ++x) {
        // The frame holds one byte per pixel, row after row, so a pixel lies at y * width + x from
        // its start.
        switch (rd8(VideoFixture::kFrame + y * VideoFixture::kWidth + x)) {
          case kUntouched:
            line += '.';
            break;
          case 0:
            line += '0';
            break;
          case 168:
            line += 'k';
            break;
          case 169:
            line += 'c';
            break;
          case 170:
            line += '#';
            break;
          // An unexpected colour becomes a '?', which no expected picture contains, so it fails
          // the comparison at its exact place.
          default:
            line += '?';
        }
      }
      rows.push_back(line);
    }
    return rows;
  }

  // Must differ from 0, 168, 169 and 170, the colours frame_at tells apart.
  static constexpr std::uint8_t kUntouched = 0xEE;
};

TEST_F(ShipViewFrameTest, SetUpDrawsTheTableFrameTheMessageLineAndTheBlackWindow) {
  // The first picture starts at column 83, so the grid begins at column 85 and the message line at
  // 87. That line covers the 12 rows 342 to 353, with row 341 left untouched between it and the
  // table's bottom border at 340.
  game_call<GameFn::ship_view_setup>();
  // The table's last row, its bottom border and the cleared message line.
  EXPECT_EQ(frame_at(83, 336, 10, 21),
            (std::vector<std::string>{
                "..#kkkkkkk",  // 336
                "..#kkkkkkk", "..#kkkkkkk", "..#kkkkkkk",
                "..########",  // 340
                "..........",
                "....000000",  // 342
                "....000000", "....000000", "....000000", "....000000", "....000000",
                "....000000", "....000000", "....000000", "....000000", "....000000",
                "....000000",  // 353
                "..........", "..........", "..........",
            }));
  // The divider between the key and the command column.
  EXPECT_EQ(frame_at(117, 336, 6, 6),
            (std::vector<std::string>{"kkk#cc", "kkk#cc", "kkk#cc", "kkk#cc", "######", "......"}));
  // Two corners of the 3D window, 399..546 by 128..269.
  EXPECT_EQ(frame_at(396, 125, 7, 7),
            (std::vector<std::string>{".......", ".......", ".......", "...0000", "...0000",
                                      "...0000", "...0000"}));
  // The last black pixel is at column 546 and row 269, so the window's right and bottom edges are
  // both drawn.
  EXPECT_EQ(frame_at(543, 266, 7, 7),
            (std::vector<std::string>{"0000...", "0000...", "0000...", "0000...", ".......",
                                      ".......", "......."}));
}

}  // namespace
