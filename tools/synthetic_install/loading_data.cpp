// The loading animation that the start-up streams and plays while the
// archive opens and the sound starts: the flag file whose presence enables
// it, and its sprite file, loose on the CD. The sprite is a banner in the
// middle of the screen whose progress bar is empty while the archive opens
// (sequence 0), then half and wholly filled (sequence 1, which ends once the
// full bar has stood a while).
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
enum BannerColour : std::uint8_t { kEdge = 1, kBlock, kNavy, kBarFilled, kBarEmpty };
constexpr std::uint8_t kPalette[][3] = {{0, 0, 0},  {44, 44, 44}, {63, 63, 63},
                                        {4, 8, 28}, {60, 40, 0},  {24, 16, 0}};
// A raw frame keyed on this colour is drawn through the sprite's kept decoded
// copy, as frames of up to 64 KB are.
constexpr std::uint8_t kKeyColour = 13;
constexpr std::uint8_t kKeyedRaw = 4;

// A rectangle of the banner: x0 <= x < x1, y0 <= y < y1.
struct Area {
  std::int32_t x0, y0, x1, y1;
  bool holds(std::int32_t x, std::int32_t y) const {
    return x >= x0 && x < x1 && y >= y0 && y < y1;
  }
};
constexpr Area kInside{2, 2, kWidth - 2, kHeight - 2};
constexpr Area kBlockRow{40, 20, 280, 56};
constexpr std::int32_t kBlockStep = 64, kBlockWidth = 48;
constexpr Area kBar{20, 76, 300, 100};
constexpr Area kBarInside{22, 78, 298, 98};

ScriptBytes banner_palette() {
  ScriptBytes palette(256 * 3, 0);
  for (std::uint32_t colour = 0; colour < std::size(kPalette); ++colour)
    for (std::uint32_t part = 0; part < 3; ++part)
      palette[3 * colour + part] = kPalette[colour][part];
  return palette;
}

BannerColour banner_colour(std::int32_t x, std::int32_t y, std::int32_t percent) {
  if (!kInside.holds(x, y)) return kEdge;
  if (kBlockRow.holds(x, y) && (x - kBlockRow.x0) % kBlockStep < kBlockWidth) return kBlock;
  if (!kBar.holds(x, y)) return kNavy;
  if (!kBarInside.holds(x, y)) return kEdge;
  const std::int32_t filled = (kBarInside.x1 - kBarInside.x0) * percent / 100;
  return x - kBarInside.x0 < filled ? kBarFilled : kBarEmpty;
}

// A frame of the banner with its bar filled to `percent`.
ScriptBytes banner(std::int32_t percent) {
  ScriptBytes picture = {kKeyColour, 0, kKeyedRaw, 0};
  for (std::int32_t y = 0; y < kHeight; ++y)
    for (std::int32_t x = 0; x < kWidth; ++x) picture.push_back(banner_colour(x, y, percent));
  return picture;
}

// With `voiced`, the main sequence starts the banner's sound stream, starts
// it again once the bar is half full (the stream it holds already, by its
// name) and then plays its voice, a sample block of its own.
Bytes loading_sprite_file(bool voiced) {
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
  if (voiced) script.command("SNDF", {kBannerStreamVolume, kBannerStreamOnce}, banner_stream_name());
  script.command("COMP", {kWidth, kHeight}, banner(50));
  if (voiced) script.command("SNDF", {kBannerStreamVolume, kBannerStreamOnce}, banner_stream_name());
  script.command("TIME", {kHalfBarWait});
  if (voiced) script.command("DAGA", {}, banner_voice());
  script.command("COMP", {kWidth, kHeight}, banner(100))
      .command("TIME", {kFullBarWait})
      .command("EXAT", {});
  return sprite_file(std::vector<std::uint32_t>{opening, main},
                     Bytes(script.bytes().begin(), script.bytes().end()));
}

}  // namespace

void lay_out_loading_animation(InstallFiles& files, bool voiced) {
  put_texts(kLoadingTexts);
  wr32(kPreloadSlot, 0xFFFFFFFF);  // no preload stream open
  files.add("cd/ANIM.FLG", std::string("loading animation\n"));
  files.add("cd/LOADING.SPR", loading_sprite_file(voiced));
  if (voiced) lay_out_banner_stream(files);
}
