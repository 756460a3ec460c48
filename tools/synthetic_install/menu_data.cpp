// The game menu and the way out of the game through it: the menu's sprite,
// its bundle of pictures and its texts, then the closing text screen that
// the menu's quit leads to (game mode 254 with parameter 32).
#include <cstdint>
#include <vector>

#include "runtime/machine/guest_memory.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"
#include "tools/synthetic_install/pictures.h"

namespace {

constexpr DataText kMenuTexts[] = {
    {0x4F0333, "Game %d"},  // a free slot's text
    {0x4F0340, "Velmora"},  // the status line's first text
    {0x4F0361, "MENU.SPR"},
    {0x4F0383, "MENU.BND"},
    // The status texts of the menu's states.
    {0x4F01A5, "Start anew?"},
    {0x4F01B4, "Quit?"},
    {0x4F01BE, "Volume"},
    {0x4F01D2, "Volume set"},
    {0x4F01DE, "Load a game"},
    {0x4F01F2, "Save a game"},
    {0x4F0206, "Cancelled"},
    {0x4F0212, "Type a name"},
    {0x4F0226, "%d\n"},  // the debug line of a new sound volume
    {0x4F022A, "_"},     // the cursor behind a name being typed
};

constexpr DataText kClosingTexts[] = {
    {0x4F0BB5, "....."},    // a wide space
    {0x4F0BBB, ".."},       // a line's space
    {0x4F0BBE, "-------"},  // the end of a page
    {0x4F0BE6, "BYE.TXT"},  // the text after the menu's quit
};

// The closing text: one page, then the end.
constexpr char kClosingText[] =
    "Velmora\n"
    ".....\n"
    "The synthetic install ends here.\n"
    "..\n"
    ">Its data\tall made up\n"
    ">Its pictures\tfrom a few colours\n"
    "-------\n";

// Colours 120 to 127 while the closing text shows (six-bit RGB).
constexpr std::uint8_t kClosingPalette[24] = {0,  0,  0,  63, 63, 63, 40, 48, 63, 63, 52, 16,
                                              16, 40, 16, 48, 16, 16, 32, 32, 32, 20, 20, 40};
constexpr std::uint32_t kClosingPaletteTable = 0x502C8C;

// The menu's sprite: a panel of 408 x 480 pixels in the middle of the
// screen; the places of its controls, relative to it, are the game's.
constexpr std::int32_t kMenuWidth = 408;
constexpr std::int32_t kMenuHeight = 480;
constexpr std::int32_t kMenuLeft = (640 - kMenuWidth) / 2;

struct Box {
  std::int32_t x0, y0, x1, y1;
};

constexpr Box kPanel{62, 40, 358, 245};
constexpr Box kStatusLine{216, 21, 376, 37};
constexpr Box kStateButtons[] = {
    {45, 253, 147, 271},   // load
    {271, 254, 372, 271},  // save
    {45, 284, 146, 301},   // new start
    {273, 284, 374, 301},  // quit
    {34, 321, 176, 363},   // volume
    {166, 268, 257, 285},  // cancel
};
// The yes and the no box of the two confirmations, on the screen.
constexpr Box kYesBox{188, 168, 282, 185};
constexpr Box kNoBox{357, 168, 455, 185};

constexpr std::uint8_t kMenuColour = 40;
constexpr std::uint8_t kEdgeColour = 31;
constexpr std::uint8_t kPanelColour = 34;
constexpr std::uint8_t kStatusColour = 36;
constexpr std::uint8_t kButtonColour = 110;
constexpr std::uint8_t kYesColour = 84;
constexpr std::uint8_t kNoColour = 150;

class MenuFrame {
 public:
  MenuFrame() : pixels_(static_cast<std::size_t>(kMenuWidth * kMenuHeight), kMenuColour) {
    box({0, 0, kMenuWidth - 1, kMenuHeight - 1}, kMenuColour);
  }

  // The box filled with `colour` inside an edge.
  void box(const Box& b, std::uint8_t colour) {
    for (std::int32_t y = b.y0; y <= b.y1; ++y)
      for (std::int32_t x = b.x0; x <= b.x1; ++x)
        pixels_[static_cast<std::size_t>(y * kMenuWidth + x)] =
            x == b.x0 || x == b.x1 || y == b.y0 || y == b.y1 ? kEdgeColour : colour;
  }
  void screen_box(const Box& b, std::uint8_t colour) {
    box({b.x0 - kMenuLeft, b.y0, b.x1 - kMenuLeft, b.y1}, colour);
  }
  const Bytes& pixels() const { return pixels_; }

 private:
  Bytes pixels_;
};

// Frame 0 shows the menu; frame 1 the same with the yes and the no box of
// a confirmation in the panel.
std::vector<Bytes> menu_frames() {
  MenuFrame menu;
  menu.box(kPanel, kPanelColour);
  menu.box(kStatusLine, kStatusColour);
  for (const Box& button : kStateButtons) menu.box(button, kButtonColour);
  MenuFrame confirming = menu;
  confirming.screen_box(kYesBox, kYesColour);
  confirming.screen_box(kNoBox, kNoColour);
  return {menu.pixels(), confirming.pixels()};
}

// The sprite's sequences follow the menu's states: idle, load, save, new
// start, quit, volume. The two confirmations show frame 1.
const std::vector<std::uint32_t> kSequenceFrames = {0, 0, 0, 1, 1, 0};

// The bundle's pictures by item number: the rows' highlights, the option
// and resume buttons' pictures (normal and pressed), the lights (one
// picture for the three levels, so that the menu shows the same while it
// waits), the volume button held, the volume bars' segments, the boxes
// pressed.
std::vector<Bytes> menu_pictures() {
  std::vector<Bytes> pictures;
  const auto add = [&pictures](std::uint16_t width, std::uint16_t height, std::uint8_t colour) {
    pictures.push_back(framed_picture(width, height, colour));
  };
  add(8, 8, 100);  // 0, 1: not used
  add(8, 8, 100);
  for (int row = 0; row < 4; ++row) add(314, 27, 120);  // 2 to 5: highlights
  for (int level = 0; level < 3; ++level) {              // 6 to 11: the level option
    add(201, 44, static_cast<std::uint8_t>(116 + 4 * level));
    add(201, 44, static_cast<std::uint8_t>(118 + 4 * level));
  }
  for (int value = 0; value < 2; ++value) {  // 12 to 15: the switch option
    add(143, 43, static_cast<std::uint8_t>(84 + 6 * value));
    add(143, 43, static_cast<std::uint8_t>(86 + 6 * value));
  }
  add(121, 42, 180);  // 16, 17: resume
  add(121, 42, 190);
  for (int level = 0; level < 3; ++level) add(10, 10, 140);  // 18 to 20: a light
  add(8, 8, 100);                                            // 21: not used
  add(143, 43, 116);                                         // 22: volume held
  add(126, 5, 36);                                           // 23, 24: bar segments
  add(126, 5, 150);
  add(92, 18, 122);  // 25 to 27: cancel, no and yes pressed
  add(99, 18, 160);
  add(95, 18, 90);
  add(201, 44, 30);  // 28: the level option held
  return pictures;
}

}  // namespace

void lay_out_menu(InstallFiles& files) {
  put_texts(kMenuTexts);
  put_texts(kClosingTexts);
  guest_copy_in(kClosingPaletteTable, kClosingPalette, sizeof kClosingPalette);
  files.add_resource("MENU.SPR", placed_sprite_file(kMenuLeft + kMenuWidth / 2, kMenuHeight,
                                                    kMenuWidth, kMenuHeight, menu_frames(),
                                                    kSequenceFrames));
  files.add_resource("MENU.BND", picture_bundle(menu_pictures()));
  files.add_resource("BYE.TXT", Bytes(std::begin(kClosingText), std::end(kClosingText)));
}
