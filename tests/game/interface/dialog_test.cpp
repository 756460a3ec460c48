/*
 * Builds in guest memory what the standard dialogs read: two text fonts, a frame style and the
 * bundle of bitmaps the style refers to. SetUp loads the fonts, while a test pokes its style
 * before it makes a panel. The style, the bundle record and the bitmap data have to agree on piece
 * numbers and sizes, so poke_frame_style writes them together from one list. The remaining helpers
 * read results back, as control records or as pixels of the frame.
 */
#include "tests/game/interface/dialog_test.h"

#include "game/binding/game_function.h"
#include "game/interface/numbered_texts.h"
#include "game/resources/resource_bundles.h"
#include "game/screen/text_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/font_builder.h"
#include "tests/support/guest_machine_test.h"

namespace {

// Where the bundle record, its data and the fonts go.
constexpr std::uint32_t kDialogTestBundle = kControlTestData + 0x10000;
// The bitmap data may grow to 0xFF00 bytes before it reaches the fonts.
constexpr std::uint32_t kDialogTestBundleData = kDialogTestBundle + 0x100;
// The two fonts lie 0x2000 bytes apart, so the first must stay below that size.
constexpr std::uint32_t kDialogTestFonts = kControlTestData + 0x20000;

}  // namespace

void DialogTest::SetUp() {
  // The base goes first, so nothing it sets up can replace the fonts or the text state.
  ControlTest::SetUp();
  load_dialog_fonts();
}

void DialogTest::load_dialog_fonts() {
  const Bytes normal = fixed_width_font(static_cast<std::uint8_t>(kGlyphWidth));
  const FontLayout tall{.height = 2};
  // 95 solid glyphs, as many as the codes 0x20 to 0x7E. Two rows instead of one let a test tell
  // highlighted text from normal text.
  std::vector<OneBitGlyph> glyphs(0x7F - 0x20, OneBitGlyph{kGlyphWidth, {"XXXXXX", "XXXXXX"}});
  const Bytes highlight = one_bit_font(tall, glyphs);
  poke_bytes(kDialogTestFonts, normal);
  poke_bytes(kDialogTestFonts + 0x2000, highlight);
  // The table holds 4-byte guest addresses, so font n is at 4 * n. The current font below is
  // likewise an address and not an index.
  wr32(kFontTable + 4 * 2, kDialogTestFonts);
  wr32(kFontTable + 4 * 3, kDialogTestFonts + 0x2000);
  TextState::font.set(kDialogTestFonts);
  TextState::text_colour.set(kTextColour);
  TextState::style.set(0);
}

void DialogTest::poke_frame_style(std::uint32_t style, const std::vector<FramePiecePlan>& pieces) {
  // The bundle: a 16-bit count, the offsets from the data's start, then
  // bitmaps of a 16-bit width and height and the pixels.
  std::vector<std::uint8_t> data{static_cast<std::uint8_t>(pieces.size()), 0};
  // The offset table is reserved before any bitmap is appended, so the data's size is from then on
  // the offset of the next bitmap. With eight pieces the first lies at 2 + 4 * 8 = 34; if it is 8
  // x 8 it takes 4 + 64 bytes, and the second lies at 102.
  data.resize(2 + 4 * pieces.size());
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const FramePiecePlan& piece = pieces[i];
    const auto offset = static_cast<std::uint32_t>(data.size());
    // Low byte first, as the guest reads it: offset 300 becomes 2C 01 00 00.
    for (int b = 0; b < 4; ++b) data[2 + 4 * i + b] = static_cast<std::uint8_t>(offset >> (8 * b));
    data.insert(data.end(), {static_cast<std::uint8_t>(piece.width), 0,
                             static_cast<std::uint8_t>(piece.height), 0});
    // A size of 0 appends no pixels and leaves a header alone, which the zero step test relies on.
    for (int y = 0; y < piece.height; ++y)
      for (int x = 0; x < piece.width; ++x) data.push_back(x == 0 ? piece.mark : piece.colour);

    // A style entry is the piece's number in the bundle, its width and its height, three bytes in
    // all.
    wr8(style + 3 * i, static_cast<std::uint8_t>(i));
    wr8(style + 3 * i + 1, static_cast<std::uint8_t>(piece.width));
    wr8(style + 3 * i + 2, static_cast<std::uint8_t>(piece.height));
  }
  poke_bytes(kDialogTestBundleData, data);
  wr16(kDialogTestBundle + kBundleCount, static_cast<std::uint16_t>(pieces.size()));
  // The table pointer skips the 16-bit count, although the offsets in the table are still counted
  // from the count itself.
  wr32(kDialogTestBundle + kBundleTable, kDialogTestBundleData + 2);
  // Repeated calls reuse the same addresses, so the pictures in place are those of the style poked
  // last.
  NumberedTexts::interface_bundle.set(kDialogTestBundle);
}

void DialogTest::poke_square_style(std::uint32_t style, std::int8_t size) {
  // The pieces are the corners top left, top right, bottom left and bottom right, then the top,
  // bottom, left and right tiles. Only the top and bottom tiles have a mark that differs from
  // their colour.
  poke_frame_style(style, {{'A', 'A', size, size},
                           {'B', 'B', size, size},
                           {'C', 'C', size, size},
                           {'D', 'D', size, size},
                           {'t', 'T', size, size},
                           {'u', 'U', size, size},
                           {'l', 'l', size, size},
                           {'r', 'r', size, size}});
}

std::uint32_t DialogTest::new_dialog(std::uint32_t bytes) {
  // The caller owns the block and gives it back with mem_release once the dialog is closed.
  return game_call<GameFn::mem_alloc_3>(bytes, 0u, 0u);
}

std::vector<std::string> DialogTest::frame_picture(std::int32_t x0, std::int32_t y0,
                                                   std::int32_t width, std::int32_t height) {
  std::vector<std::string> rows;
  for (std::int32_t y = y0; y < y0 + height; ++y) {
    std::string row;
    for (std::int32_t x = x0; x < x0 + width; ++x) {
      // Nothing is clipped: an x of 640 would read the first pixel of the next row, so the
      // rectangle must lie inside the frame.
      const std::uint8_t colour =
          rd8(kFrame + static_cast<std::uint32_t>(y) * 640 + static_cast<std::uint32_t>(x));
      row.push_back(colour == kDialogPanelColour ? '#' : static_cast<char>(colour));
    }
    rows.push_back(row);
  }
  return rows;
}

void DialogTest::clear_frame() {
  for (std::uint32_t i = 0; i < VideoFixture::kWidth * VideoFixture::kHeight; ++i)
    wr8(kFrame + i, kBackground);
}

std::vector<std::int16_t> DialogTest::placement_of(std::uint32_t control) {
  // Also used on border strips, whose placement words are read through the same view. The second
  // corner is inclusive: a strip 3 wide reads 0 and 2.
  const UiDialog c(control);
  return {c.place_x0().get(), c.place_y0().get(), c.place_x1().get(), c.place_y1().get()};
}

std::vector<std::uint32_t> DialogTest::children_of(std::uint32_t control) {
  std::vector<std::uint32_t> children;
  // The list is linked from the newest child back to the oldest and ends at 0, so inserting at the
  // front restores the order of creation. A control without children gives an empty vector.
  for (std::uint32_t c = UiControl(control).last_child().get(); c != 0;
       c = UiControl(c).previous().get()) {
// GCC 12 at -O2 sees a null pointer in the vector's own reallocation.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
    children.insert(children.begin(), c);
#pragma GCC diagnostic pop
  }
  return children;
}

std::pair<std::int32_t, std::int32_t> DialogTest::make_panel(std::uint32_t dialog,
                                                             std::int32_t width,
                                                             std::int32_t height,
                                                             std::uint32_t style) {
  // The routine takes the addresses of width and height and writes the inner size over them, so
  // both need guest memory that lasts until they are read back. A content of 20 x 20 can return as
  // 20 x 21.
  GuestFrame size(8);
  wr32(size.address(), static_cast<std::uint32_t>(width));
  wr32(size.address() + 4, static_cast<std::uint32_t>(height));
  game_call<GameFn::create_dialog_panel>(dialog, size.address(), size.address() + 4, style);
  // Read as signed, because a negative content can give a negative inner size such as -8.
  return {rds32(size.address()), rds32(size.address() + 4)};
}
