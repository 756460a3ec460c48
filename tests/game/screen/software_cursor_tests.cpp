/*
 * Checks the mouse cursor that is drawn into banked video memory: how its shape is cut at the
 * screen edges, how it mixes with the picture, how the pixels beneath are saved and put back, and
 * how hiding is counted. The tests set position, shape or hide count directly in guest memory,
 * call a routine, and compare the globals and the whole screen with with_cursor's picture. Drawing
 * and removing go in pairs, since the drawn flag turns a second draw into nothing; the show and
 * hide routines sit on top of that pair.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/screen/frame_globals.h"
#include "game/screen/mouse_state.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/screen/input_fixtures.h"
#include "tests/game/screen/screen_test.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/support/video_fixture.h"

namespace {

constexpr std::uint32_t kShape = 0x00700000;
constexpr std::uint32_t kScreenBytes = VideoFixture::kWidth * VideoFixture::kHeight;
// The saved background, the driver table and the driver's state behind it
// (the current bank among them), up to the row tables.
constexpr std::uint32_t kCursorAndDriverData = kCursorSavedBackground;
// Comparing this whole stretch shows both a save that should not have happened and one that ran
// too far.
constexpr std::uint32_t kCursorAndDriverDataBytes = kRowAddresses - kCursorSavedBackground;

std::vector<std::uint8_t> screen() { return VideoFixture::video_bytes(0, kScreenBytes); }

void place_cursor(std::int32_t x, std::int32_t y) {
  wr32(kCursorX, static_cast<std::uint32_t>(x));
  wr32(kCursorY, static_cast<std::uint32_t>(y));
}

void select_bank(std::uint32_t bank) {
  // The routine takes the bank in edx, not as a stack argument.
  g_cpu.edx = bank;
  game_call<GameFn::vesa_select_bank>();
}

class SoftwareCursor : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ASSERT_TRUE(VideoFixture::start());
    // Tests that poke no shape of their own draw the one this image supplies, kImageShapeSize
    // pixels on each side.
    poke_mouse_image();
  }
  VideoFixture video_;
};

TEST_F(SoftwareCursor, TheShapeIsCutAtTheScreenEdgesAndItsVisiblePartRecorded) {
  struct Case {
    const char* what;
    std::uint32_t width, height;
    std::int32_t hot_x, hot_y, x, y;
    std::uint32_t left, top, visible_width, visible_height, clipped_columns, first_pixel_offset;
  };
  // The corner is the position minus the hot spot, and a shape pixel takes 2 bytes. At (3, 2) with
  // hot spot (8, 8) the corner is (-5, -6): 11 columns and 10 rows remain, and the first visible
  // pixel lies 5 pixels and 6 rows of 16 in. The clipped columns count both sides: the 700-wide
  // shape loses 20 on the left and 40 on the right, 60 in all.
  const Case cases[] = {
      {"inside the screen", 16, 16, 0, 0, 100, 50, 100, 50, 16, 16, 0, 0},
      {"at the right and bottom edges", 16, 16, 0, 0, 632, 470, 632, 470, 8, 10, 8, 0},
      {"at the left and top edges, hot spot in the middle", 16, 16, 8, 8, 3, 2, 0, 0, 11, 10, 5,
       2 * 5 + 2 * 16 * 6},
      {"wider than the screen", 700, 2, 30, 1, 10, 0, 0, 0, 640, 1, 60, 2 * 20 + 2 * 700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    poke_cursor_shape(c.width, c.height, c.hot_x, c.hot_y, kShape);
    place_cursor(c.x, c.y);
    game_call<GameFn::draw_software_cursor>();
    EXPECT_EQ(rd32(kCursorDrawn), 1u);
    EXPECT_EQ(rd32(kCursorLeft), c.left);
    EXPECT_EQ(rd32(kCursorTop), c.top);
    EXPECT_EQ(rd32(kCursorVisibleWidth), c.visible_width);
    EXPECT_EQ(rd32(kCursorVisibleHeight), c.visible_height);
    EXPECT_EQ(rd32(kCursorClippedColumns), c.clipped_columns);
    EXPECT_EQ(rd32(kCursorClippedBytes), 2 * c.clipped_columns);
    EXPECT_EQ(rd32(kCursorFirstPixel), kShape + c.first_pixel_offset);
    // The next case could not draw if this cursor were still marked as drawn.
    game_call<GameFn::remove_software_cursor>();
    EXPECT_EQ(rd32(kCursorDrawn), 0u);
  }
}

// A cursor that shows no pixel, has no pixels to show, or whose visible part
// would overrun the saved background into the driver table, is neither saved
// nor drawn.
TEST_F(SoftwareCursor, ACursorThatShowsNothingOrWouldOverrunTheSaveAreaWritesNothing) {
  show_test_picture();
  struct Case {
    const char* what;
    std::uint32_t width, height;
    std::int32_t hot_x, hot_y, x, y;
    // Stays at kShape unless a case names another address; the last one passes 0 for a shape
    // without pixels.
    std::uint32_t pixels = kShape;
  };
  // At x = 606 only 34 columns are visible, but saved rows lie a full shape width of 100 bytes
  // apart. With 167 rows the save would need 166 * 100 + 34 = 16634 bytes, 100 more than the save
  // area has.
  const Case cases[] = {
      {"on the row below the screen", 16, 16, 0, 0, 100, 480},
      {"in the doubled vertical range", 16, 16, 0, 0, 100, 959},
      {"right of the screen", 16, 16, 0, 0, 640, 100},
      {"hot spot right of the shape", 16, 16, 40, 0, 10, 10},
      {"hot spot below the shape", 16, 16, 0, 100, 10, 20},
      {"a shape without width", 0, 16, 0, 0, 10, 10},
      {"a save area one row too large", 100, 167, 0, 0, 606, 0},
      {"a shape without pixels", 16, 16, 0, 0, 10, 10, 0},
  };
  // Both snapshots are taken after the test picture is in place and before the first attempt, and
  // they serve every case because none may change them.
  const std::vector<std::uint8_t> video = screen();
  const std::vector<std::uint8_t> data =
      peek_bytes(kCursorAndDriverData, kCursorAndDriverDataBytes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    poke_cursor_shape(c.width, c.height, c.hot_x, c.hot_y, c.pixels);
    place_cursor(c.x, c.y);
    game_call<GameFn::draw_software_cursor>();
    EXPECT_EQ(rd32(kCursorDrawn), 0u);
    EXPECT_EQ(peek_bytes(kCursorAndDriverData, kCursorAndDriverDataBytes), data);
    EXPECT_EQ(screen(), video);
  }

  // The largest visible part that fits: 165 rows of 100 bytes and 34 more,
  // exactly the save area; the driver table behind it stays as it was.
  poke_cursor_shape(100, 166, 0, 0, kShape);
  place_cursor(606, 0);
  game_call<GameFn::draw_software_cursor>();
  EXPECT_EQ(rd32(kCursorDrawn), 1u);
  // The save area has now been written, so only the tail of the earlier snapshot, from
  // kDriverSetUp on, can still be compared.
  EXPECT_EQ(peek_bytes(kDriverSetUp, kRowAddresses - kDriverSetUp),
            std::vector<std::uint8_t>(data.end() - (kRowAddresses - kDriverSetUp), data.end()));
  EXPECT_EQ(screen(), with_cursor(video, 100, 166, 606, 0));
}

// Each pixel shows (old AND low) XOR high; removing puts back every byte.
// The bank selected before is selected afterwards, in the driver's record
// and in the VGA window.
TEST_F(SoftwareCursor, ADrawnCursorMixesIntoVideoMemoryAndItsRemovalRestoresEveryByte) {
  const std::vector<std::uint8_t> picture = show_test_picture();
  ASSERT_EQ(screen(), picture);
  struct Case {
    const char* what;
    std::int32_t x, y;
  };
  // Row 102 starts at byte 102 * 640 = 65280, so the first 64 KB bank ends after its column 255. A
  // cursor at column 250 has pixels of that row in both banks.
  for (const Case& c : {Case{"inside one bank", 300, 300},
                        Case{"across the bank split in row 102", 250, 95},
                        Case{"cut at the corner", 632, 470}}) {
    SCOPED_TRACE(c.what);
    // Drawing has to switch banks on its way, so a known bank is chosen first to see whether it
    // comes back.
    select_bank(3);
    place_cursor(c.x, c.y);
    game_call<GameFn::draw_software_cursor>();
    EXPECT_EQ(rd32(kCurrentBank), 3u);
    EXPECT_EQ(VideoFixture::visible_bank(), 3u);
    EXPECT_EQ(screen(), with_cursor(picture, kImageShapeSize, kImageShapeSize, c.x, c.y));

    game_call<GameFn::remove_software_cursor>();
    EXPECT_EQ(rd32(kCurrentBank), 3u);
    EXPECT_EQ(VideoFixture::visible_bank(), 3u);
    EXPECT_EQ(screen(), picture);
  }
}

TEST_F(SoftwareCursor, DrawingADrawnCursorOrRemovingARemovedOneDoesNothing) {
  const std::vector<std::uint8_t> picture = show_test_picture();
  place_cursor(200, 200);
  game_call<GameFn::draw_software_cursor>();
  place_cursor(300, 300);
  // The cursor is still drawn at (200, 200). A second draw would save pixels that already contain
  // the cursor, and removal could then no longer restore the picture.
  game_call<GameFn::draw_software_cursor>();
  EXPECT_EQ(screen(), with_cursor(picture, kImageShapeSize, kImageShapeSize, 200, 200));
  // The position globals say (300, 300) by now, so the removal has to work from where the cursor
  // was drawn. The second call finds nothing to remove.
  game_call<GameFn::remove_software_cursor>();
  game_call<GameFn::remove_software_cursor>();
  EXPECT_EQ(screen(), picture);
}

TEST_F(SoftwareCursor, HidesAreCountedAndOneShowUndoesThemAll) {
  const std::vector<std::uint8_t> picture = show_test_picture();
  place_cursor(100, 100);
  const std::vector<std::uint8_t> shown =
      with_cursor(picture, kImageShapeSize, kImageShapeSize, 100, 100);
  // Starts hidden once and with no cursor on the screen, so the first show has something to draw.
  wr32(kCursorHideCount, 1);
  struct Step {
    GameFn routine;
    std::uint32_t hide_count;
    bool drawn;
  };
  // A hide adds one, but a show sets the count to 0 instead of taking one off: after two hides a
  // single show brings the cursor back. A show at 0 leaves count and screen alone.
  for (const Step& step : {Step{GameFn::show_mouse_cursor, 0, true},
                           Step{GameFn::hide_mouse_cursor, 1, false},
                           Step{GameFn::hide_mouse_cursor, 2, false},
                           Step{GameFn::show_mouse_cursor, 0, true},
                           Step{GameFn::show_mouse_cursor, 0, true}}) {
    // Filling the registers first makes a register that the routine changes stand out in the
    // comparison.
    poison_general_registers();
    const GuestCpuState before = g_cpu;
    game_call_address(guest_address_of(step.routine));
    expect_general_registers(g_cpu, before);
    EXPECT_EQ(rd32(kCursorHideCount), step.hide_count);
    EXPECT_EQ(rd32(kVideoBusy), 0u);
    EXPECT_EQ(screen(), step.drawn ? shown : picture);

    poison_general_registers();
    GuestCpuState expected = g_cpu;
    // The query answers in two registers: eax is 1 only at a hide count of 0, and ecx is the count
    // itself. The others must keep their values.
    expected.eax = step.hide_count == 0 ? 1 : 0;
    expected.ecx = step.hide_count;
    game_call<GameFn::mouse_cursor_visible>();
    expect_general_registers(g_cpu, expected);
  }
}

// Show and hide hold the video-busy flag while they draw or remove, so that
// the mouse handler does not draw meanwhile.
TEST_F(SoftwareCursor, ShowAndHideHoldTheVideoBusyFlagWhileTheyDrawOrRemove) {
  GameCallRecorder recorder;
  std::vector<std::uint32_t> busy;
  // Runs in place of the draw and the removal, so it samples the flag at the moment their caller
  // has control over video memory.
  const auto note_busy = [&busy](const RecordedCall&) {
    busy.push_back(rd32(kVideoBusy));
    return 0u;
  };
  recorder.fake(GameFn::draw_software_cursor, 0, note_busy);
  recorder.fake(GameFn::remove_software_cursor, 0, note_busy);
  wr32(kCursorHideCount, 0);
  game_call<GameFn::hide_mouse_cursor>();
  game_call<GameFn::hide_mouse_cursor>();  // hidden already: nothing to remove
  game_call<GameFn::show_mouse_cursor>();
  EXPECT_EQ(recorder.calls(), (std::vector<RecordedCall>{{GameFn::remove_software_cursor, {}},
                                                         {GameFn::draw_software_cursor, {}}}));
  // One sample per recorded call; the flag must be back at 0 once the last routine has returned.
  EXPECT_EQ(busy, (std::vector<std::uint32_t>{1, 1}));
  EXPECT_EQ(rd32(kVideoBusy), 0u);
}

}  // namespace
