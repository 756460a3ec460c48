// The hub's menu of further screens and the movie replay screen, game mode
// 10: the hot spot whose click opens the menu around the first scene
// sprite's animation, the menu's entries (the party screen and the movie
// replay), and the replay screen's pictures and palette. The movies it
// offers are the catalogue's movies already seen.
#include <cstdint>
#include <vector>

#include "runtime/machine/guest_memory.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"
#include "tools/synthetic_install/pictures.h"

namespace {

constexpr DataText kReplayTexts[] = {
    {0x4F6FF3, "REPLAY.BND"},
    {0x4F6FFE, "REPLAY.PAL"},
};

// The menu's three entries, {text, value}: a value of 0 or more ends the
// hub with it as the next game mode.
constexpr std::uint32_t kHubMenuEntries = 0x560C98;
struct HubMenuEntry {
  const char* text;
  std::int32_t value;
};
constexpr HubMenuEntry kHubMenu[] = {{"Party", 1}, {"Movies", 10}, {"Stay", -2}};
constexpr std::int32_t kOpenMenuAction = 49;

void lay_out_hub_menu() {
  put_hub_hot_spot({.index = 2, .label = "Crew deck", .x = 60, .y = 120, .width = 140,
                    .height = 100, .action = kOpenMenuAction});
  for (std::uint32_t i = 0; i < std::size(kHubMenu); ++i) {
    wr32(kHubMenuEntries + 8 * i, add_text(kHubMenu[i].text));
    wr32(kHubMenuEntries + 8 * i + 4, static_cast<std::uint32_t>(kHubMenu[i].value));
  }
}

// The exit button's pressed and normal faces.
Bytes replay_bundle() {
  return picture_bundle({framed_picture(121, 42, 110), framed_picture(121, 42, 104)});
}

// The palette's lower half, then the background: a dark hall with a
// lighter screen in the middle.
Bytes replay_palette_and_background() {
  Bytes bytes = lower_palette_half();
  for (std::uint32_t y = 0; y < kFrameHeight; ++y)
    for (std::uint32_t x = 0; x < kFrameWidth; ++x)
      bytes.push_back(static_cast<std::uint8_t>(x > 100 && x < 540 && y > 30 && y < 400 ? 12 : 2));
  return bytes;
}

}  // namespace

void lay_out_replay(InstallFiles& files) {
  put_texts(kReplayTexts);
  lay_out_hub_menu();
  files.add_resource("REPLAY.BND", replay_bundle());
  files.add_resource("REPLAY.PAL", replay_palette_and_background());
}
