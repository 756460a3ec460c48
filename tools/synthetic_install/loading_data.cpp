// The loading animation that the start-up streams and plays while the
// archive opens and the sound starts: the flag file whose presence enables
// it, and its sprite file, loose on the CD: a banner in the middle of the screen whose
// progress bar is empty while the archive opens (sequence 0), then half and
// wholly filled (sequence 1), which ends after the full bar has stood a
// while.
#include <cstdint>
#include <iterator>
#include <string>

#include "game/resources/preload_stream.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/pictures/sprite_files.h"
#include "tests/game/pictures/sprite_scripts.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"

namespace {

// The start-up registers the file as a loose resource of the CD before the
// archive opens, and then streams it.
constexpr DataText kLoadingTexts[] = {
    {0x4F09D8, "LOADING.SPR"},
    {0x4F09F4, "LOADING.SPR"},
};

constexpr std::int32_t kWidth = 320, kHeight = 120;
// The sprite's point is the bottom centre of its frame.
constexpr std::int32_t kPointX = 320, kPointY = 240 + kHeight / 2;

// Waits in sixteenths of a game-clock unit (about 291 units a second).
constexpr std::int32_t kHalfBarWait = 16 * 90;
constexpr std::int32_t kFullBarWait = 16 * 350;

// Colours of the banner's palette (six-bit DAC values), the rest black.
enum BannerColour : std::uint8_t { kBannerEdge = 1, kBannerBlock, kBannerNavy, kBarFilled, kBarEmpty };
constexpr std::uint8_t kPalette[][3] = {
    {0, 0, 0}, {44, 44, 44}, {63, 63, 63}, {4, 8, 28}, {60, 40, 0}, {24, 16, 0}};
// A raw frame keyed on this colour is drawn through the sprite's kept decoded
// copy, as a frame of up to 64 KB.
constexpr std::uint8_t kKeyColour = 13;
constexpr std::uint16_t kKeyedRaw = 4;

ScriptBytes banner_palette() {
  ScriptBytes palette(256 * 3, 0);
  for (std::uint32_t colour = 0; colour < std::size(kPalette); ++colour)
    for (std::uint32_t part = 0; part < 3; ++part) palette[3 * colour + part] = kPalette[colour][part];
  return palette;
}

// A frame: a framed navy banner with four white blocks over a
// progress bar filled to `percent`.
ScriptBytes banner(std::int32_t percent) {
  ScriptBytes picture = {kKeyColour, 0, kKeyedRaw & 0xFF, kKeyedRaw >> 8};
  for (std::int32_t y = 0; y < kHeight; ++y)
    for (std::int32_t x = 0; x < kWidth; ++x) {
      BannerColour colour = kBannerNavy;
      if (x < 2 || y < 2 || x >= kWidth - 2 || y >= kHeight - 2) colour = kBannerEdge;
      if (y >= 20 && y < 56 && x >= 40 && x < 280 && (x - 40) % 64 < 48) colour = kBannerBlock;
      if (y >= 76 && y < 100 && x >= 20 && x < 300) {
        const bool edge = y < 78 || y >= 98 || x < 22 || x >= 298;
        colour = edge ? kBannerEdge : (x - 22) * 100 < 276 * percent ? kBarFilled : kBarEmpty;
      }
      picture.push_back(colour);
    }
  return picture;
}

Bytes loading_sprite_file() {
  constexpr std::uint32_t kSequences = 2;
  constexpr std::uint32_t kFirstScript = 12 + 4 * kSequences;  // from the "LIST" tag
  SpriteScriptBuilder script;
  script.command("EXAT", {});  // the file's first script, which nothing runs
  const std::uint32_t opening = kFirstScript + script.size();
  script.command("RGBP", {}, banner_palette())
      .command("POSN", {kPointX, kPointY})
      .command("COMP", {kWidth, kHeight}, banner(0))
      .command("EXAT", {});
  const std::uint32_t main = kFirstScript + script.size();
  script.command("COMP", {kWidth, kHeight}, banner(50))
      .command("TIME", {kHalfBarWait})
      .command("COMP", {kWidth, kHeight}, banner(100))
      .command("TIME", {kFullBarWait})
      .command("EXAT", {});
  return sprite_file(std::vector<std::uint32_t>{opening, main},
                     Bytes(script.bytes().begin(), script.bytes().end()));
}

}  // namespace

void lay_out_loading_animation(InstallFiles& files) {
  put_texts(kLoadingTexts);
  wr32(kPreloadSlot, 0xFFFFFFFF);  // no preload stream open
  files.add("cd/ANIM.FLG", std::string("loading animation\n"));
  files.add("cd/LOADING.SPR", loading_sprite_file());
}
