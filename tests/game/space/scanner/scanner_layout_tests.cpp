/*
 * Switches the space view between its wide layout and the one with the scanner, and checks the
 * view rectangle, the panel elements, the backdrop and the calls made to neighbours. The view and
 * panel drawing neighbours are fakes that record their arguments, while the backdrop is really
 * copied from a resource made here into the palette and the frame. Each toggle depends on the
 * state left by the one before, so the tests count their switches: the first turns the scanner on,
 * the second turns it off. The last test calls the backdrop drawing directly with bad resources.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "game/binding/game_function.h"
#include "game/screen/frame_globals.h"
#include "game/shell/palette.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/scanner/scanner_test.h"
#include "tests/support/video_fixture.h"

namespace {

constexpr std::uint32_t kBackdropName = 0x4F94E3;
constexpr std::uint32_t kPanelElements = 28;
// A palette of 256 entries with 3 bytes each, followed by one byte per pixel of the frame.
constexpr std::uint32_t kBackdropBytes = 768 + kFrameBytes;

using LayoutValues = std::array<std::int32_t, 7>;
// The values stand in the order layout() reads them: left, top, right, bottom, width, height,
// frame offset. The offset is top times 640 plus left: 19 * 640 + 0 = 12160 here, and 23 * 640 +
// 319 = 15039 with the scanner.
constexpr LayoutValues kWide = {0, 19, 640, 296, 641, 278, 12160};
constexpr LayoutValues kWithScanner = {319, 23, 639, 243, 320, 220, 15039};

class ScannerLayout : public ScannerTest {
 protected:
  void SetUp() override {
    ScannerTest::SetUp();
    for (std::uint32_t view = 0; view < Mode7Screen::kPanels; ++view) {
      const SpacePanel panel = mode7_screen().panel(view);
      panel.element_count().set(kPanelElements);
      // Each panel needs its own elements up to index 27, because a switch changes elements 26 and
      // 27 in every panel, not just in the current one.
      panel.elements().set(allocate(PanelElement::kBytes * kPanelElements));
    }
    for (const GameFn neighbour : {GameFn::render_view_reset, GameFn::set_render_detail,
                                   GameFn::set_view_rect_relative, GameFn::panel_draw_panel,
                                   GameFn::set_palette})
      fake_neighbour(neighbour);
    poke_text(kBackdropName, "SCANBACK.PIC");
    g_resource_blobs.blobs["SCANBACK.PIC"] = backdrop();
  }

  // A palette of rising bytes, then pixels that change along each row and
  // down the rows.
  static Bytes backdrop() {
    Bytes bytes(kBackdropBytes);
    for (std::uint32_t i = 0; i < 768; ++i) bytes[i] = static_cast<std::uint8_t>(i % 64);
    // Neighbours in a row differ by 3 and neighbours in a column by 1, so a copy shifted by a
    // pixel or a row does not match. The sum wraps at 256: column 100 of row 2 gives 302, stored
    // as 46.
    for (std::uint32_t i = 0; i < kFrameBytes; ++i)
      bytes[768 + i] = static_cast<std::uint8_t>((i % 640) * 3 + (i / 640));
    return bytes;
  }

  static LayoutValues layout() {
    const SpaceViewLayout l = kSpaceViewLayout;
    return {l.left().get(),  l.top().get(),    l.right().get(),       l.bottom().get(),
            l.width().get(), l.height().get(), l.frame_offset().get()};
  }

  static bool scanner_elements_active(std::uint8_t active) {
    for (std::uint32_t view = 0; view < Mode7Screen::kPanels; ++view)
      for (const std::uint32_t element : {26u, 27u})
        if (panel_element(mode7_screen().panel(view), element).active().get() != active)
          return false;
    return true;
  }

  static void toggle() { game_call<GameFn::mode7_toggle_scanner_layout>(0u); }
};

TEST_F(ScannerLayout, TwoSwitchesInARowGiveTheFirstLayoutBack) {
  SpaceFrameState::current_view.set(4);
  const ShipRecord other = add_scanner_ship(3, {100, 0, 0}, 'R', 'S');
  // Both marks start as drawn so that the switch has something to reset; the new backdrop replaces
  // the pixels they refer to.
  other.scanner_mark_drawn().set(1);
  player().scanner_mark_drawn().set(1);

  toggle();
  EXPECT_EQ(layout(), kWithScanner);
  EXPECT_EQ(mode7_screen().scanner_shown().get(), 1);
  EXPECT_TRUE(scanner_elements_active(1));
  EXPECT_EQ(other.scanner_mark_drawn().get(), 0);
  EXPECT_EQ(player().scanner_mark_drawn().get(), 0);
  EXPECT_EQ(SpaceFrameState::redraw_request.get(), 1);
  ASSERT_EQ(calls_of(GameFn::panel_draw_panel).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::panel_draw_panel)[0].arguments[0],
            mode7_screen().panel(4).address());

  SpaceFrameState::redraw_request.set(0);
  clear_neighbour_calls();
  toggle();
  EXPECT_EQ(layout(), kWide);
  EXPECT_EQ(mode7_screen().scanner_shown().get(), 0);
  EXPECT_TRUE(scanner_elements_active(0));
  EXPECT_EQ(SpaceFrameState::redraw_request.get(), 1);
  // Only switching on redraws the panel; switching off leaves it to the redraw request.
  EXPECT_TRUE(calls_of(GameFn::panel_draw_panel).empty());

  toggle();
  EXPECT_EQ(layout(), kWithScanner);
}

TEST_F(ScannerLayout, BothSwitchesSetTheWholeWindowAsTheViewWithTheDetailLevel) {
  kViewDetailLevel.set(2);
  for (int pass = 0; pass < 2; ++pass) {
    clear_neighbour_calls();
    toggle();
    const auto calls = calls_among(
        {GameFn::render_view_reset, GameFn::set_render_detail, GameFn::set_view_rect_relative});
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].function, GameFn::render_view_reset);
    EXPECT_EQ(calls[1].arguments[0], 2u);
    const std::vector<std::uint32_t> rect(calls[2].arguments.begin(),
                                          calls[2].arguments.begin() + 6);
    // The floats arrive as raw 32-bit words: 0x3F800000 is 1.0 and 0x3F000000 is 0.5, so the
    // rectangle runs from 0, 0 to 1, 1 in relative units.
    EXPECT_EQ(rect, (std::vector<std::uint32_t>{0x00000000, 0x00000000, 0x3F800000, 0x3F800000,
                                                 0x3F000000, 0x3F000000}));
  }
}

TEST_F(ScannerLayout, SwitchingOnDrawsTheBackdropAndClearsThePanelArea) {
  toggle();
  const Bytes expected = backdrop();
  // Only the first 128 palette entries are taken from the resource, 128 * 3 = 384 bytes.
  for (std::uint32_t i = 0; i < 384; ++i)
    ASSERT_EQ(rd8(kGamePalette + i), expected[i]) << "palette byte " << i;
  // Byte 385 holds 1 in the resource, so a 0 here proves it was not copied. Byte 384 could not
  // show this, as it is 0 in the resource as well.
  EXPECT_EQ(rd8(kGamePalette + 385), 0) << "entries from 128 on stay";
  for (std::int32_t y = 0; y < 480; ++y)
    for (std::int32_t x = 0; x < 640; ++x) {
      const bool panel_area = x >= 125 && x <= 477 && y >= 302 && y <= 474;
      const std::uint8_t pixel = rd8(VideoFixture::kFrame + static_cast<std::uint32_t>(y * 640 + x));
      ASSERT_EQ(pixel, panel_area ? 0 : expected[768 + static_cast<std::uint32_t>(y * 640 + x)])
          << x << ", " << y;
    }
  EXPECT_EQ(dirty_spans(), spans_of({{0, 0, 639, 479}}));
  EXPECT_TRUE(unreleased_blobs().empty());
}

TEST_F(ScannerLayout, AMissingOrShortBackdropEndsTheGameNamingItBeforeAnythingIsCopied) {
  const struct {
    const char* name;
    bool present;
    std::uint32_t bytes;
  } cases[] = {{"missing", false, 0}, {"one byte short", true, kBackdropBytes - 1},
               {"palette only", true, 768}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clear_frame();
    // The blobs and recorded fatals are dropped for each case, otherwise the backdrop from SetUp
    // would still be found and the count of one fatal would include earlier cases.
    reset_resource_blobs();
    g_service_fakes = {};
    if (c.present) {
      const Bytes whole = backdrop();
      g_resource_blobs.blobs["SCANBACK.PIC"] = Bytes(whole.begin(), whole.begin() + c.bytes);
    }
    expect_game_end([] { game_call<GameFn::space_draw_backdrop>(kBackdropName); });
    ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
    EXPECT_EQ(g_service_fakes.fatals[0].code, 1u);
    EXPECT_EQ(g_service_fakes.fatal_messages[0],
              std::string(c.present ? "Malformed" : "Cannot load") + " resource SCANBACK.PIC");
    EXPECT_EQ(changed_outside(0, 0, 0, 0), 0u);
    // Byte 1 of the palette is 1 in the resource. It must stay 0 even when the whole palette is
    // present, which shows that the size is checked before the first copy.
    EXPECT_EQ(rd8(kGamePalette + 1), 0);
    EXPECT_FALSE(read_past_a_resource());
  }
}

}  // namespace
