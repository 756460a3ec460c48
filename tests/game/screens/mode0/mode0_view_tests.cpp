// The view of the mode-0 screen opened and closed by clicks and by direct
// calls, its picture chosen by the journey and the place, and the tint of
// the place's picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/records/sprite_record.h"
#include "game/screens/interface_sounds.h"
#include "game/screens/mode0/mode0_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/screens/mode0/mode0_test.h"

namespace {

// Drives the mode-0 view by calling the game's toggle function on its button and judges the
// outcome from guest memory and from the recorded calls of faked neighbours. The same call opens a
// closed view and closes an open one, so the state left by one toggle decides what the next one
// does. The marker's picture, the place kind and the queued random draws have to be set before the
// toggle that opens the view, since opening chooses the picture.
constexpr std::uint32_t kMouseRecord = 0x00E04000;
// Of the entry kinds used here, 3 takes the way with the click sound and the fade, while 10
// changes the view without either.
constexpr std::uint8_t kClick = 3;
constexpr std::uint8_t kPass = 10;
constexpr std::uint32_t kEntry = 0x00E05000;

class Mode0View : public Mode0Test {
 protected:
  void SetUp() override {
    Mode0Test::SetUp();
    build_controls();
  }

  // The view button's action through an entry of `kind`.
  static std::int32_t toggle(std::uint8_t kind, std::uint32_t value = 0) {
    UiHandler(kEntry).kind().set(kind);
    return static_cast<std::int32_t>(
        game_call<GameFn::mode0_view_toggle>(kMode0ViewButton.get(), kEntry, value));
  }
  static bool view_open() { return shown(mode0_view_sprite(0).get()); }
  static std::vector<std::uint32_t> button_pictures() {
    return {rd32(kMode0ViewButton.get() + 56), rd32(kMode0ViewButton.get() + 60)};
  }
  // The picture numbers `sprite_file_name` was asked for.
  std::vector<std::int32_t> pictures_named() const {
    std::vector<std::int32_t> numbers;
    for (const RecordedCall& call : calls_of(GameFn::sprite_file_name))
      numbers.push_back(static_cast<std::int32_t>(call.arguments[1]));
    return numbers;
  }
};

TEST_F(Mode0View, TwoClicksOpenAndCloseEachPlayingTheClickToItsEndAndFading) {
  // The view starts closed, so the first pass opens it and the second closes it; the order of the
  // two values has to match.
  for (const bool opens : {true, false}) {
    SCOPED_TRACE(opens);
    clear_neighbour_calls();
    plays_left_[kClickSound] = 2;
    EXPECT_EQ(toggle(kClick, kMouseRecord), -5);
    EXPECT_EQ(view_open(), opens);
    // With two plays left, the polls at 1 and 3 find the click sounding and are followed by the
    // service calls at 2 and 4; the poll at 5 finds it ended, and only then does the fade at 6
    // begin.
    const std::vector<RecordedCall> first = calls_among(
        {GameFn::sound_play, GameFn::sound_is_playing, GameFn::sound_service,
         GameFn::fade_sound_and_palette, GameFn::mark_rect_dirty});
    ASSERT_GE(first.size(), 7u);
    EXPECT_EQ(first[0].function, GameFn::sound_play);
    EXPECT_EQ(first[0].arguments[0], kClickSound);
    EXPECT_EQ(first[2].function, GameFn::sound_service);
    EXPECT_EQ(first[4].function, GameFn::sound_service);
    EXPECT_EQ(first[5].function, GameFn::sound_is_playing);
    EXPECT_EQ(first[6].function, GameFn::fade_sound_and_palette);
    EXPECT_EQ(first[6].arguments[0], 2u);
    EXPECT_EQ(first[6].arguments[1], 3u);
    EXPECT_EQ(first[7].arguments[3], 363u);  // the cleared view area
    // Listed in the order of the button's words at 56 and 60: item 1 before item 0 while open,
    // item 3 before item 2 while closed.
    const std::vector<std::uint32_t> open_pictures = {bundle_b_item(1), bundle_b_item(0)};
    const std::vector<std::uint32_t> closed_pictures = {bundle_b_item(3), bundle_b_item(2)};
    EXPECT_EQ(button_pictures(), opens ? open_pictures : closed_pictures);
    EXPECT_EQ(shown(kMode0SceneSpriteA.get()), !opens);
    const std::vector<RecordedCall> volume = calls_of(GameFn::sound_set_master_volume);
    ASSERT_EQ(volume.size(), 1u);
    EXPECT_EQ(volume[0].arguments[0], 0x7FFFu);
  }
  // The area the view covers was cleared with colour 128, rows 0 to 363.
  EXPECT_EQ(rd8(kFrame + 363 * 640 + 639), 128);
  // The first pixel of the next row is still 0, so the clearing does not run on past its 364 rows.
  EXPECT_EQ(rd8(kFrame + 364 * 640), 0);
}

TEST_F(Mode0View, AnyOtherEntryKindChangesTheViewAtOnce) {
  for (const std::uint8_t kind : {kPass, std::uint8_t{0}, std::uint8_t{8}}) {
    SCOPED_TRACE(kind);
    const bool was_open = view_open();
    plays_left_[kClickSound] = 2;
    toggle(kind);
    EXPECT_NE(view_open(), was_open);
    EXPECT_TRUE(calls_of(GameFn::sound_play).empty());
    EXPECT_TRUE(calls_of(GameFn::fade_sound_and_palette).empty());
  }
}

TEST_F(Mode0View, ClosingAppliesThePaletteClearingTheFrameOnlyForValue0) {
  struct Case {
    std::uint32_t value;
    std::uint32_t flags;
    std::size_t view_passes;
  };
  // Both values are passed when closing. The flag words differ only by 0x40, which the nonzero
  // value adds, and only that value gives the view sprite a dialog pass.
  for (const Case c : {Case{0, 0x23, 0}, Case{kMouseRecord, 0x63, 1}}) {
    SCOPED_TRACE(c.value);
    toggle(kPass);
    clear_neighbour_calls();
    toggle(kPass, c.value);
    ASSERT_FALSE(view_open());
    const std::vector<RecordedCall> palettes = calls_of(GameFn::apply_palette_resource);
    ASSERT_EQ(palettes.size(), 1u);
    EXPECT_EQ(palettes[0].arguments[0], 0x4F68FBu);
    EXPECT_EQ(palettes[0].arguments[1], c.flags);
    std::size_t view_passes = 0;
    for (const RecordedCall& call : calls_of(GameFn::run_modal_dialog))
      if (call.arguments[0] == mode0_view_sprite(0).get()) ++view_passes;
    EXPECT_EQ(view_passes, c.view_passes);
  }
}

TEST_F(Mode0View, HotSpots0To9AreLockedWhileTheViewIsOpenAnd10IsNot) {
  const auto locked = [] {
    std::vector<bool> states;
    for (std::uint32_t i = 0; i < kMode0HotSpotCount; ++i)
      states.push_back(UiControl(mode0_hot_spot(i).control().get()).has(kControlDisabled));
    return states;
  };
  toggle(kPass);
  std::vector<bool> expected(kMode0HotSpotCount, true);
  // The last hot spot is the one exception; closing must then free the others and leave this one
  // enabled.
  expected.back() = false;
  EXPECT_EQ(locked(), expected);
  toggle(kPass);
  EXPECT_EQ(locked(), std::vector<bool>(kMode0HotSpotCount, false));
}

TEST_F(Mode0View, ThePictureFollowsTheJourneyTheMarkerAndThePlace) {
  struct Case {
    const char* name;
    bool travelling;
    std::uint8_t drive_picture;
    bool marker_resolves;
    std::int16_t marker_picture;
    std::int32_t place_kind;
    std::uint32_t picture_draw;
    std::int32_t named;
    std::int32_t view_picture;
  };
  // The rows show the precedence: a journey overrides marker picture 42, the marker's picture
  // overrides place 32, and the place counts only when a marker resolves but has picture -1. With
  // no marker or no place the number falls back to 783. A place's picture is looked up as 822 or
  // 823 while the stored view picture stays 0.
  for (const Case& c : {
           Case{"under way", true, 0, true, 42, 32, 0, 779, 779},
           Case{"under way, second picture", true, 1, true, 42, 32, 0, 783, 783},
           Case{"the marker's picture", false, 0, true, 42, 32, 0, 42, 42},
           Case{"no place", false, 0, true, -1, -1, 0, 783, 783},
           Case{"no marker", false, 0, false, 42, 32, 0, 783, 783},
           Case{"the place, first", false, 0, true, -1, 32, 0, 822, 0},
           Case{"the place, second", false, 0, true, -1, 33, 8, 823, 0},
       }) {
    SCOPED_TRACE(c.name);
    // An opening at an unchanged place can reuse the picture made before, so the screen is
    // released first to make each case choose afresh.
    game_call<GameFn::mode0_screen_release>(std::int16_t{1});
    clear_neighbour_calls();
    set_world(c.travelling, c.drive_picture);
    marker_resolves_ = c.marker_resolves;
    wr16(kMarkerRecord + kMarkerPictureWord, static_cast<std::uint16_t>(c.marker_picture));
    place_kind_ = c.place_kind;
    random_ = {c.picture_draw};
    toggle(kPass);
    EXPECT_EQ(pictures_named(), std::vector<std::int32_t>{c.named});
    EXPECT_EQ(kMode0ViewPicture.get(), c.view_picture);
    EXPECT_EQ(sprites_named(picture_name(c.named)).back(), mode0_view_sprite(2).get());
    EXPECT_EQ(UiControl(mode0_view_sprite(2).get()).layer().get(), -1501);
    EXPECT_TRUE(shown(mode0_view_sprite(2).get()));
    toggle(kPass);
  }
}

// A picture number past the sprite-name table names no file: the view opens
// and closes without its picture, plain or tinted, and a new picture of the
// journey while it is open makes none either. The file lookup is recorded:
// a tint of the picture that was not made would write its colours through
// sprite 0's file, into low guest memory.
TEST_F(Mode0View, APictureNumberNamingNoFileShowsTheViewWithoutIt) {
  fake_neighbour(GameFn::sprite_file_name, 0);
  fake_neighbour(GameFn::sprite_get_file, 0);
  const struct {
    const char* name;
    std::int16_t marker_picture;
    std::int32_t place_kind;
    std::int32_t view_picture;
  } cases[] = {{"the marker's picture", 42, 32, 42}, {"the place's tinted picture", -1, 32, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    game_call<GameFn::mode0_screen_release>(std::int16_t{1});
    clear_neighbour_calls();
    set_world(false, 0);
    wr16(kMarkerRecord + kMarkerPictureWord, static_cast<std::uint16_t>(c.marker_picture));
    place_kind_ = c.place_kind;
    random_ = {0, 0, 0};
    toggle(kPass);
    EXPECT_TRUE(view_open());
    // The number is remembered although the sprite handle stays 0, so a stored number is no sign
    // that a sprite exists.
    EXPECT_EQ(mode0_view_sprite(2).get(), 0u);
    EXPECT_EQ(kMode0ViewPicture.get(), c.view_picture);
    EXPECT_TRUE(sprites_named(0).empty());
    EXPECT_TRUE(calls_of(GameFn::sprite_get_file).empty()) << "no picture is tinted";
    toggle(kPass);
    EXPECT_FALSE(view_open());
  }
  // The view opens once more without a picture and stays open; then the marker changes to 43, and
  // the animation start takes up the new number without making a sprite or starting a sequence.
  toggle(kPass);
  wr16(kMarkerRecord + kMarkerPictureWord, 43);
  clear_neighbour_calls();
  game_call<GameFn::mode0_sprite_animation_start>();
  EXPECT_EQ(kMode0ViewPicture.get(), 43);
  EXPECT_EQ(mode0_view_sprite(2).get(), 0u);
  EXPECT_TRUE(calls_of(GameFn::sprite_create).empty());
  EXPECT_TRUE(calls_of(GameFn::sprite_set_sequence).empty());
}

TEST_F(Mode0View, ThePlacesPictureIsTintedWithTwoOfItsColoursGettingDarker) {
  place_kind_ = 32;
  poke_bytes(kPlaceColours + 3 * 5, {10, 20, 30});
  poke_bytes(kPlaceColours + 3 * 9, {200, 100, 50});
  // The second and third draws are 40 and 72; divided by 8 they give entries 5 and 9 of the
  // place's colours, three bytes each.
  random_ = {0, 5 << 3, 9 << 3};  // the picture, then the darker and the brighter colour
  toggle(kPass);
  const std::vector<std::uint8_t> brighter = {200, 100, 50}, darker = {10, 20, 30};
  std::vector<std::uint8_t> expected;
  // The fifteen colours alternate between the two and are divided by a growing number, rounding
  // down: 200, 100, 50 over 2 gives 100, 50, 25, then 10, 20, 30 over 3 gives 3, 6, 10, then the
  // brighter over 4 gives 50, 25, 12.
  for (std::uint32_t k = 0; k < 15; ++k)
    for (const std::uint8_t channel : k % 2 == 0 ? brighter : darker)
      expected.push_back(static_cast<std::uint8_t>(channel / (k + 2)));
  const std::uint32_t file = Sprite(mode0_view_sprite(2).get()).file().get();
  EXPECT_EQ(peek_bytes(file + 92, expected.size()), expected);
  // The 45 tinted bytes begin at 92 in the sprite's file, and the byte after them must stay 0.
  EXPECT_EQ(peek_bytes(file + 92 + expected.size(), 1), std::vector<std::uint8_t>{0});
}

TEST_F(Mode0View, OpeningTwiceAtTheSamePlaceShowsTheSameTintedPictureWithoutNewDraws) {
  place_kind_ = 32;
  poke_bytes(kPlaceColours, {90, 90, 90});
  random_ = {0, 0, 0};
  toggle(kPass);
  const std::uint32_t picture = mode0_view_sprite(2).get();
  const std::vector<std::uint8_t> tint = peek_bytes(Sprite(picture).file().get() + 92, 45);
  // A value other than -1, so that the -1 found after the second opening must have been written by
  // it.
  Sprite(picture).sequence().set(0);
  toggle(kPass);
  clear_neighbour_calls();
  // Draws unlike the first ones: they must stay unused, or the picture and its tint could change.
  random_ = {0x7FFF, 0x7FFF, 0x7FFF};
  toggle(kPass);
  EXPECT_EQ(mode0_view_sprite(2).get(), picture);
  EXPECT_TRUE(calls_of(GameFn::rand).empty());
  EXPECT_TRUE(calls_of(GameFn::sprite_create).empty());
  EXPECT_EQ(peek_bytes(Sprite(picture).file().get() + 92, 45), tint);
  // The sequence was cleared, so that sequence 0 starts again.
  EXPECT_EQ(Sprite(picture).sequence().get(), -1);
  const std::vector<RecordedCall> sequences = calls_of(GameFn::sprite_set_sequence);
  ASSERT_EQ(sequences.size(), 1u);
  EXPECT_EQ(sequences[0].arguments[0], picture);
  EXPECT_EQ(sequences[0].arguments[1], 0u);
}

TEST_F(Mode0View, OpeningDeletesTheStartSpriteAndMakesTheViewSpritesOnce) {
  kMode0StartSprite.set(game_call<GameFn::mem_alloc_2>(Sprite::kBytes, 0u, 0u));
  // Two openings and two closings: the sprites made by the first opening are kept for the second,
  // hence one creation per name below.
  for (int i = 0; i < 4; ++i) toggle(kPass);
  EXPECT_EQ(kMode0StartSprite.get(), 0u);
  EXPECT_EQ(sprites_named(0x4F691A).size(), 1u);
  EXPECT_EQ(sprites_named(0x4F693B).size(), 1u);
  EXPECT_EQ(UiControl(mode0_view_sprite(0).get()).layer().get(), -1500);
  EXPECT_EQ(UiControl(mode0_view_sprite(1).get()).layer().get(), -1501);
}

}  // namespace
