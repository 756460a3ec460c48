// What the game's interface loads at start-up: the fonts and the names of
// the sprites; and the record through which the exit
// destroys the beam effect.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/screen/text_state.h"
#include "tests/game/pictures/sprite_files.h"
#include "tests/game/support/font_builder.h"

#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/image_tables.h"
#include "tools/synthetic_install/install_data.h"
#include "tools/synthetic_install/yard_items.h"

namespace {

constexpr DataText kInterfaceTexts[] = {
    {0x4F0E98, "FONT%d.FNT"},
    {0x4F1C78, "SPRITES.LST"},
    {0x4F1C9D, "No sprite name table"},
    {0x4F1CBE, "Bad sprite file"},
    {0x4F1CCE, "Bad sprite data"},
    {0x4F1DB9, ".SPR"},
    {0x4F1DBE, ".SPA"},
    {0x4F1DC3, ".SPB"},
    {0x4F4643, "ARROWS.CUR"},
    {0x4F464E, "WAIT.CUR"},
};

// The names of the sprite files, by number.
const std::vector<std::string> kSpriteNames = {"HUB", "SPEAKER", "PANEL", "LIGHTS", "GUIDE",
                                               "PILOT", "LAMP", "CRATE", "BIRD", "YARDGATE",
                                               "SHEDDOOR", "CREW", "PEBBLE", "STONE"};
// Names far down the list, the numbers between them naming no file: the
// shed loft's bell and rope, the hub's view of a journey under way, of the
// ship standing and of the ship at a place (two pictures, one chosen at
// random).
struct NumberedSpriteName {
  std::size_t number;
  std::string_view name;
};
constexpr NumberedSpriteName kFarSpriteNames[] = {
    {kBellSprite, "BELL"}, {kRopeSprite, "ROPE"}, {779, "VOYAGE"},
    {783, "MOORED"},       {822, "SHORE"},      {823, "LANDED"}};
constexpr std::string_view kNoSpriteFile = "NONE";

std::vector<std::string> sprite_names() {
  std::vector<std::string> names = kSpriteNames;
  for (const auto& [number, name] : kFarSpriteNames) {
    if (names.size() <= number) names.resize(number + 1, std::string(kNoSpriteFile));
    names[number] = name;
  }
  return names;
}

constexpr std::uint8_t kGlyphHeight = 8, kGlyphWidth = 6;
constexpr unsigned kFirstGlyphCode = ' ', kLastGlyphCode = '~';
// The columns after the frame that show the code's bits.
constexpr unsigned kBitColumns = 4;

// The made-up glyphs: for each code from the blank to the tilde 6 pixels by
// 8 whose rows come from the code's bits, framed on the left, so that texts
// show as rows of distinct marks.
bool made_up_pixel(unsigned code, unsigned row, unsigned column) {
  if (code == ' ' || row == 0 || row == kGlyphHeight - 1u) return false;
  if (column == 0) return true;
  return column <= kBitColumns && (((code * (row + 3)) >> (column - 1)) & 1) != 0;
}

Bytes made_up_font() {
  std::vector<OneBitGlyph> glyphs;
  for (unsigned code = kFirstGlyphCode; code <= kLastGlyphCode; ++code) {
    OneBitGlyph glyph{kGlyphWidth, {}};
    for (unsigned row = 0; row < kGlyphHeight; ++row) {
      std::string pixels(kGlyphWidth, '.');
      for (unsigned column = 0; column < kGlyphWidth; ++column)
        if (made_up_pixel(code, row, column)) pixels[column] = 'X';
      glyph.rows.push_back(pixels);
    }
    glyphs.push_back(glyph);
  }
  return one_bit_font({.first_code = kFirstGlyphCode, .height = kGlyphHeight, .row_length = 1},
                      glyphs);
}

}  // namespace

Bytes made_up_eight_bit_font(std::uint8_t ink, std::uint8_t paper) {
  std::vector<EightBitGlyph> glyphs;
  for (unsigned code = kFirstGlyphCode; code <= kLastGlyphCode; ++code) {
    EightBitGlyph glyph{kGlyphWidth, {}};
    for (unsigned row = 0; row < kGlyphHeight; ++row)
      for (unsigned column = 0; column < kGlyphWidth; ++column)
        glyph.pixels.push_back(made_up_pixel(code, row, column) ? ink : paper);
    glyphs.push_back(glyph);
  }
  return eight_bit_font({.first_code = kFirstGlyphCode,
                         .height = kGlyphHeight,
                         .row_length = 1,
                         .cell_width = kGlyphWidth},
                        glyphs);
}

void lay_out_interface(InstallFiles& files) {
  put_texts(kInterfaceTexts);
  poke_beam_effect_destructor_record();
  lay_out_cursors(files);
  for (std::uint32_t number = 0; number < kFontCount; ++number)
    files.add_resource("FONT" + std::to_string(number) + ".FNT", made_up_font());
  files.add_resource("SPRITES.LST", sprite_name_list(sprite_names()));
}
