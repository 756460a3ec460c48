// Where a sprite stands and what it shows: its position and rectangle, its
// scale, the start of a sequence, fixed pictures and the capture of its frame
// into a bitmap.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/sprite_record.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/pictures/sprite_files.h"
#include "tests/game/pictures/sprite_test.h"

namespace {

// Writes a sprite's fields straight into guest memory, makes one game call and compares the point,
// the sizes, the control's rectangle and the recorded calls. Pairs of coordinates are compared as
// one value, so a failure shows both numbers. The placement tests move, scale and restart a
// sprite, while the capture tests start from a SetUp that prepares a half-size sprite and a saved
// background of the same size. Cases share one record and the list of calls, so each sets the
// fields it depends on and counts calls from a mark.
struct Point {
  std::int16_t x, y;
  friend bool operator==(const Point&, const Point&) = default;
};
// Googletest finds this by the type of its argument, so it has to stay in the same namespace as
// Point. Without it a failure would print raw bytes.
void PrintTo(const Point& p, std::ostream* out) { *out << p.x << "," << p.y; }

class SpritePlacement : public SpriteTest {
 protected:
  static Point point(const Sprite& s) { return {s.x().get(), s.y().get()}; }
  static Point alternate(const Sprite& s) { return {s.alternate_x().get(), s.alternate_y().get()}; }
  // Reads four 16-bit words in a row: left, top, right and bottom, with the last two inside the
  // rectangle.
  static std::vector<std::int16_t> rectangle(std::uint32_t at) {
    return {rds16(at), rds16(at + 2), rds16(at + 4), rds16(at + 6)};
  }
};

// The caller's position is the anchor, and the hotspot is added to get the point: 100 + 4 = 104
// and 200 + 10 = 210. The rectangle hangs over the point: at 40 by 30 it runs from 104 - 20 = 84
// to 123 and from 210 - 30 = 180 to 209. If either coordinate is below 1, both are replaced, by
// 320 and 240.
TEST_F(SpritePlacement, APositionPlacesTheAnchorAndTheRectangleFollowsThePoint) {
  const struct {
    const char* what;
    std::uint32_t flags;
    std::int32_t x, y;
    std::int16_t hotspot_x;
    Point point, alternate, shown;
    // Empty when the call must leave the layer alone; of these cases only the scaled one sets it.
    std::optional<std::int32_t> layer;
    std::vector<std::int16_t> rectangle;
  } cases[] = {
      {"plain", 0, 100, 200, 4, {104, 210}, {50, 60}, {40, 30}, {}, {84, 180, 123, 209}},
      {"x below 1", 0, 0, 100, 4, {324, 250}, {50, 60}, {40, 30}, {}, {304, 220, 343, 249}},
      {"y below 1", 0, 100, -5, 4, {324, 250}, {50, 60}, {40, 30}, {}, {304, 220, 343, 249}},
      {"composite",
       Sprite::kComposite,
       100,
       200,
       4,
       {70, 80},
       {104, 210},
       {40, 30},
       {},
       {50, 50, 89, 79}},
      {"scaled",
       Sprite::kScaled,
       100,
       200,
       -3,
       {99, 205},
       {50, 60},
       {20, 15},
       -215,
       {89, 190, 108, 204}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Sprite sprite(kSprite);
    sprite.flags().set(Sprite::kShown | c.flags);
    sprite.control().flags().set(0);
    sprite.frame_width().set(40);
    sprite.frame_height().set(30);
    sprite.shown_width().set(40);
    sprite.shown_height().set(30);
    // Only the scaled case uses it. Half of the hotspot -3, 10 is -1.5, 5, which moves the anchor
    // 100, 200 to the point 99, 205.
    sprite.scale().set(128);
    sprite.hotspot_x().set(c.hotspot_x);
    sprite.hotspot_y().set(10);
    // The starting point stays in the composite case, where the new position goes to the alternate
    // point and the rectangle still follows this one: 70 - 20 = 50 and 80 - 30 = 50.
    sprite.x().set(70);
    sprite.y().set(80);
    sprite.alternate_x().set(50);
    sprite.alternate_y().set(60);
    const std::size_t layers = calls_of(GameFn::control_set_layer).size();

    game_call<GameFn::sprite_set_position>(kSprite, c.x, c.y);

    EXPECT_EQ(point(sprite), c.point);
    EXPECT_EQ(alternate(sprite), c.alternate);
    EXPECT_EQ((Point{sprite.shown_width().get(), sprite.shown_height().get()}), c.shown);
    if (c.layer) {
      ASSERT_EQ(calls_of(GameFn::control_set_layer).size(), layers + 1);
      EXPECT_EQ(calls_of(GameFn::control_set_layer).back().arguments[1],
                static_cast<std::uint32_t>(*c.layer));
    } else {
      EXPECT_EQ(calls_of(GameFn::control_set_layer).size(), layers);
    }
    EXPECT_EQ(rectangle(sprite.control().placement()), c.rectangle);
    EXPECT_EQ(rectangle(sprite.control().absolute_rectangle()), c.rectangle);
    EXPECT_EQ(sprite.control().flags().get(), 0x1Cu);
  }
}

// Within the range, 128 halves the frame, 255 still shows all of 100 by 50 and 1 shrinks it to 0
// by 0. Outside it the sprite stops being scaled but keeps its old scale value.
TEST_F(SpritePlacement, AScaleFrom1To255ScalesTheShownSizeAnyOtherShowsFullSize) {
  const struct {
    std::int32_t scale;
    bool scaled;
    std::int32_t kept_scale;
    Point shown;
  } cases[] = {
      {256, false, 77, {100, 50}}, {255, true, 255, {100, 50}}, {128, true, 128, {50, 25}},
      {1, true, 1, {0, 0}},        {0, false, 77, {100, 50}},   {-5, false, 77, {100, 50}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    const Sprite sprite(kSprite);
    // Starts out scaled, so that a refused scale has a flag to clear.
    sprite.flags().set(Sprite::kShown | Sprite::kScaled);
    sprite.scale().set(77);
    sprite.frame_width().set(100);
    sprite.frame_height().set(50);

    game_call<GameFn::sprite_set_scale>(kSprite, c.scale);

    EXPECT_EQ(sprite.has_flag(Sprite::kScaled), c.scaled);
    EXPECT_EQ(sprite.scale().get(), c.kept_scale);
    EXPECT_EQ((Point{sprite.shown_width().get(), sprite.shown_height().get()}), c.shown);
  }
}

// A sequence is refused if its number is out of range, its offset is 0 or it is already running;
// then only the frame counter changes. When it starts, the hotspot is taken off the point and set
// to 0, so the anchor stays put: 100 - 4 = 96 and 200 - 10 = 190.
TEST_F(SpritePlacement, ASequenceStartsAtItsOffsetWithTheHotspotFoldedIntoThePoint) {
  const Bytes file = sprite_file(std::vector<std::uint32_t>{28, 0, 40}, Bytes(40, 0));
  const struct {
    const char* what;
    std::uint32_t flags;
    std::int32_t running, n;
    bool starts;
    Point point, alternate;
  } cases[] = {
      {"below 0", Sprite::kShown, -1, -1, false, {100, 200}, {50, 60}},
      {"past the count", Sprite::kShown, -1, 3, false, {100, 200}, {50, 60}},
      {"empty", Sprite::kShown, -1, 1, false, {100, 200}, {50, 60}},
      {"the running one", Sprite::kShown, 2, 2, false, {100, 200}, {50, 60}},
      {"plain", Sprite::kShown, 2, 0, true, {96, 190}, {50, 60}},
      {"hidden", 0, -1, 0, true, {96, 190}, {50, 60}},
      {"scaled", Sprite::kShown | Sprite::kScaled, -1, 0, true, {98, 195}, {50, 60}},
      {"composite", Sprite::kShown | Sprite::kComposite, -1, 2, true, {98, 194}, {46, 50}},
  };
  const Sprite sprite(create(kSprite, "MAN.SPR", file));
  const std::uint32_t loaded = sprite.file().get();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sprite.flags().set(c.flags | Sprite::kScriptEnded | Sprite::kWaiting);
    sprite.control().flags().set(0);
    sprite.sequence().set(c.running);
    sprite.frame_counter().set(5);
    // A marker: a refused sequence must leave the script where it was.
    sprite.script_position().set(0x999);
    sprite.x().set(100);
    sprite.y().set(200);
    sprite.alternate_x().set(50);
    sprite.alternate_y().set(60);
    sprite.hotspot_x().set(4);
    sprite.hotspot_y().set(10);
    // Used in the composite case only. There the point gives up this hotspot, 100 - 2 = 98 and 200
    // - 6 = 194, and the alternate point gives up the ordinary one, 50 - 4 = 46 and 60 - 10 = 50.
    sprite.marked_hotspot_x().set(2);
    sprite.marked_hotspot_y().set(6);
    sprite.scale().set(128);
    const std::size_t syncs = calls_of(GameFn::sprite_sync_record).size();
    fake_neighbour(GameFn::sprite_sync_record);

    game_call<GameFn::sprite_set_sequence>(kSprite, c.n);

    EXPECT_EQ(sprite.frame_counter().get(), 0);
    EXPECT_EQ(point(sprite), c.point);
    EXPECT_EQ(alternate(sprite), c.alternate);
    EXPECT_EQ(sprite.sequence().get(), c.starts ? c.n : c.running);
    EXPECT_EQ(sprite.has_flag(Sprite::kScriptEnded | Sprite::kWaiting), !c.starts);
    EXPECT_EQ(sprite.hotspot_x().get(), c.starts ? 0 : 4);
    // Offsets in the table count from the end of the 12-byte header, so offset 28 means byte 40 of
    // the file.
    EXPECT_EQ(sprite.script_position().get(),
              c.starts ? loaded + 12 + (c.n == 0 ? 28u : 40u) : 0x999u);
    // A hidden sprite starts its sequence too, but its control isn't marked, as nothing on the
    // screen changes.
    EXPECT_EQ(sprite.control().flags().get(), c.starts && (c.flags & Sprite::kShown) ? 0x1Cu : 0u);
    EXPECT_EQ(calls_of(GameFn::sprite_sync_record).size(), syncs + (c.starts ? 1 : 0));
  }
}

TEST_F(SpritePlacement, AFixedPictureShowsAtItsOwnSizeAndZeroRestartsTheSequence) {
  const Bytes file = sprite_file(std::vector<std::uint32_t>{16}, Bytes(8, 0));
  const Sprite sprite(create(kSprite, "MAN.SPR", file));
  const std::uint32_t picture = 0x00A70000;
  // A picture begins with its width and height as two words. The sprite takes them unscaled,
  // although it has kScaled and a scale of 128.
  wr16(picture, 30);
  wr16(picture + 2, 20);
  sprite.flags().set(Sprite::kShown | Sprite::kScaled | Sprite::kWaiting);
  sprite.scale().set(128);
  sprite.control().flags().set(0);

  game_call<GameFn::sprite_show_picture>(kSprite, picture);

  EXPECT_EQ(sprite.frame().get(), picture);
  EXPECT_EQ((std::vector<std::int16_t>{sprite.shown_width().get(), sprite.shown_height().get(),
                                       sprite.frame_width().get(), sprite.frame_height().get()}),
            (std::vector<std::int16_t>{30, 20, 30, 20}));
  EXPECT_EQ(sprite.flags().get(), Sprite::kShown | Sprite::kScaled | Sprite::kWaiting |
                                      Sprite::kScriptEnded | Sprite::kStillPicture);
  EXPECT_EQ(sprite.control().flags().get(), 0x0Cu);

  // With sequence 0 current, a zero picture sends the script back to the start of that sequence,
  // byte 12 + 16 = 28, though sprite_set_sequence would refuse the running one. With -1 there is
  // nothing to restart and the script keeps its place.
  for (const std::int32_t running : {0, -1}) {
    SCOPED_TRACE(running);
    sprite.sequence().set(running);
    sprite.script_position().set(0x999);
    sprite.frame_counter().set(3);

    game_call<GameFn::sprite_show_picture>(kSprite, 0u);

    EXPECT_EQ(sprite.frame().get(), 0u);
    EXPECT_EQ(sprite.shown_width().get(), 0);
    EXPECT_EQ(sprite.frame_height().get(), 0);
    EXPECT_EQ(sprite.flags().get(), Sprite::kShown | Sprite::kScaled);
    EXPECT_EQ(sprite.sequence().get(), running);
    EXPECT_EQ(sprite.frame_counter().get(), 0);
    EXPECT_EQ(sprite.script_position().get(), running == 0 ? sprite.file().get() + 28 : 0x999u);
  }
}

class SpriteCapture : public SpriteTest {
 protected:
  // Receives the shown width and height as two words, with the grabbed pixels from byte 4 on.
  static constexpr std::uint32_t kBitmap = 0x00A80000;
  static constexpr std::uint32_t kOut = 0x00A80F00;

  void SetUp() override {
    // The base must be set up first, since the fields below are written into the memory it
    // prepares.
    SpriteTest::SetUp();
    const Sprite sprite(kSprite);
    sprite.flags().set(Sprite::kShown);
    sprite.frame().set(kOpaqueFrame);
    sprite.marked_frame().set(kMarkedFrame);
    sprite.frame_width().set(40);
    sprite.frame_height().set(30);
    sprite.shown_width().set(20);
    sprite.shown_height().set(15);
    sprite.scale().set(128);
    const SavedBackground background(kBackground);
    background.x().set(100);
    background.y().set(50);
    background.width().set(20);
    background.height().set(15);
  }
};

// The routine paints over the sprite's place on the screen, draws the frame there, grabs the
// result and restores what was behind it. The order matters: restoring before the grab would
// capture the background.
TEST_F(SpriteCapture, TheFrameIsDrawnOnTheKeyColourGrabbedAndTheBackgroundPutBack) {
  const struct {
    const char* what;
    std::uint32_t flags;
    bool has_background;
    std::vector<RecordedCall> drawn;  // between the fill and the grab
  } cases[] = {
      {"plain, background asked for",
       0,
       false,
       {{GameFn::draw_packed_picture, {100, 50, 20, 15, kOpaqueFrame}}}},
      {"composite",
       Sprite::kComposite,
       true,
       {{GameFn::draw_packed_picture, {100, 50, 20, 15, kMarkedFrame}}}},
      {"scaled",
       Sprite::kScaled,
       true,
       {{GameFn::decode_packed_picture, {40, 30, kOpaqueFrame, kFakeHeapBase}},
        {GameFn::draw_picture_scaled, {100, 50, kFakeHeapBase, 1204, 128, 0}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts the fake heap back to its first address and empties its logs, so the scaled case can
    // name its block as kFakeHeapBase.
    reset_shell_heap_fakes();
    const Sprite sprite(kSprite);
    sprite.flags().set(Sprite::kShown | c.flags);
    sprite.control().flags().set(0);
    sprite.control().background().set(c.has_background ? kBackground : 0);
    int passes = 0;
    // Without a saved background the routine marks the control as moved and runs one dialog pass,
    // which is expected to save one. The hook plays that part; leaving the field at 0 would give
    // the routine nothing to restore.
    on_dialog_pass_ = [&passes, &sprite] {
      ++passes;
      EXPECT_TRUE(sprite.control().has(kControlMoved));
      sprite.control().background().set(kBackground);
    };
    const std::size_t first = drawing_calls().size();

    game_call<GameFn::sprite_draw_now>(kSprite, kBitmap, kOut);

    EXPECT_EQ(passes, c.has_background ? 0 : 1);
    EXPECT_EQ(rd32(kOut), kBackground);
    EXPECT_EQ(rd16(kBitmap), 20);
    EXPECT_EQ(rd16(kBitmap + 2), 15);
    const std::vector<RecordedCall> all = drawing_calls();
    const std::vector<RecordedCall> calls(all.begin() + static_cast<std::ptrdiff_t>(first),
                                          all.end());
    // The corners are inclusive: 100 + 20 - 1 = 119 and 50 + 15 - 1 = 64.
    std::vector<RecordedCall> expected = {{GameFn::fill_screen_rect, {100, 50, 119, 64, 13}}};
    expected.insert(expected.end(), c.drawn.begin(), c.drawn.end());
    expected.push_back({GameFn::grab_screen_rect, {100, 50, 20, 15, kBitmap + 4, 0}});
    expected.push_back({GameFn::draw_picture, {100, 50, kBackground + 8}});
    EXPECT_EQ(calls, expected);
    EXPECT_TRUE(sprite.control().has(kControlRedraw | kControlErase));
    if (c.flags & Sprite::kScaled) {
      // The decoded frame takes 40 * 30 + 4 = 1204 bytes, the size passed on to the scaled
      // drawing, and the block asked for is 16 bytes larger.
      EXPECT_EQ(g_shell_fakes.allocs, (std::vector<AllocCall>{{1220, 0, 0x4F1D02, 362}}));
      EXPECT_EQ(g_shell_fakes.frees, (std::vector<FreeCall>{{kFakeHeapBase, 0x4F1D02, 375}}));
    }
  }
}

TEST_F(SpriteCapture, AFixedPictureGivesTheSizeWordsOnly) {
  // A still picture returns early: the size words are written, but there is no dialog pass, no
  // drawing and no grab.
  Sprite(kSprite).set_flags(Sprite::kStillPicture);

  game_call<GameFn::sprite_draw_now>(kSprite, kBitmap, kOut);

  EXPECT_EQ(rd16(kBitmap), 20);
  EXPECT_EQ(rd16(kBitmap + 2), 15);
  EXPECT_TRUE(drawing_calls().empty());
  EXPECT_TRUE(calls_of(GameFn::run_modal_dialog).empty());
}

}  // namespace
