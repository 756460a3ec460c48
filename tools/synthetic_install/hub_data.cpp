// The hub, the screen of game mode 0, and what the main loop loads before
// it: the library's initial block, the sprites, the palettes with the
// hub's background, the bundles of its buttons' pictures and the records of
// its scene sprites.
#include <cstdint>
#include <string>
#include <vector>

#include "game/screen/frame_globals.h"
#include "game/screens/mode0/mode0_state.h"
#include "runtime/machine/guest_memory.h"
#include "tools/synthetic_install/figures.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"
#include "tools/synthetic_install/pictures.h"

namespace {

constexpr DataText kHubTexts[] = {
    {0x4F085A, "HUB.SPR"},
    {0x4F0C08, "UPPER.PAL"},
    {0x4F627C, "LIBRARY.INI"},
    {0x4F691A, "GUIDE.SPR"},
    {0x4F693B, "GUIDE.SPR"},
    {0x4F6B57, "SPEAKER.SPR"},
    {0x4F6C13, "HUBA.BND"},
    {0x4F6C33, "HUBB.BND"},
    {0x4F6C3E, "HUB.PAL"},
    {0x4F6C5D, "LIGHTS.SPR"},
    {0x4F6C7F, "PANEL.SPR"},
    // The file whose presence opens the game menu over the first hub; the
    // install has none.
    {0x4F6C99, "MENU.FLG"},
};

// The scene object sprites: five posts along the floor, tied to no object.
constexpr std::int32_t kPostWidth = 16;
constexpr std::int32_t kPostHeight = 40;
constexpr std::int32_t kPostSpacing = 110;
constexpr std::int32_t kPostFloor = 370;
constexpr std::int32_t kPostLayer = 10;

Bytes post_sprite_file(std::uint32_t index) {
  const auto colour = static_cast<std::uint8_t>(72 + 5 * index);
  Bytes pixels(static_cast<std::size_t>(kPostWidth * kPostHeight), colour);
  for (std::int32_t x = 0; x < kPostWidth; ++x) pixels[static_cast<std::size_t>(x)] = 31;
  return placed_sprite_file(100 + kPostSpacing * static_cast<std::int32_t>(index), kPostFloor,
                            kPostWidth, kPostHeight, {pixels});
}

void lay_out_scene_sprites(InstallFiles& files) {
  for (std::uint32_t i = 0; i < kMode0SceneSpriteCount; ++i) {
    const std::string name = "POST" + std::to_string(i) + ".SPR";
    const SceneSpriteRecord record = mode0_scene_sprite(i);
    record.object().set(-1);
    record.file_name().set(add_text(name));
    record.layer().set(kPostLayer);
    files.add_resource(name, post_sprite_file(i));
  }
}

// The hub's palette resource: the lower half, then the background: a blue
// sky over a grey floor, a panel of darker grey along the bottom.
Bytes hub_palette_and_background() {
  Bytes bytes = lower_palette_half();
  for (std::uint32_t y = 0; y < kFrameHeight; ++y)
    for (std::uint32_t x = 0; x < kFrameWidth; ++x) {
      std::uint8_t colour = static_cast<std::uint8_t>(32 + y * 31 / 300);
      if (y >= 300) colour = static_cast<std::uint8_t>(8 + ((x / 40 + y / 20) % 2) * 4);
      if (y >= 380) colour = 4;
      bytes.push_back(colour);
    }
  return bytes;
}

// A bundle of `count` pictures of one size, each its own colour.
Bytes bundle(std::uint32_t count, std::uint16_t width, std::uint16_t height) {
  std::vector<Bytes> pictures;
  for (std::uint32_t i = 0; i < count; ++i)
    pictures.push_back(framed_picture(width, height, static_cast<std::uint8_t>(100 + 3 * i)));
  return picture_bundle(pictures);
}

// The hub's own sprites, each at its place. The start sprite, shown from
// the game's start until the view first opens: a ship seen through the sky,
// a grey hull with an amber window.
constexpr std::int32_t kShipX = 320, kShipY = 200, kShipWidth = 64, kShipHeight = 24;
constexpr std::uint8_t kTransparent = 13;

Bytes ship_pixels() {
  Bytes pixels;
  for (std::int32_t y = 0; y < kShipHeight; ++y)
    for (std::int32_t x = 0; x < kShipWidth; ++x) {
      const std::int32_t dx = 2 * x - kShipWidth + 1, dy = 2 * y - kShipHeight + 1;
      const bool hull = dx * dx * kShipHeight * kShipHeight + dy * dy * kShipWidth * kShipWidth <=
                        kShipWidth * kShipWidth * kShipHeight * kShipHeight;
      const bool window = hull && y >= 8 && y < 14 && x >= 40 && x < 50;
      pixels.push_back(window ? 120 : hull ? 22 : kTransparent);
    }
  return pixels;
}

// The view's frame and the back behind its picture (both the one file): a
// grey border round the 400 x 240 view, open in the middle.
constexpr std::int32_t kViewFrameX = 320, kViewFrameY = 330;
constexpr std::int32_t kViewFrameWidth = 420, kViewFrameHeight = 260, kViewFrameBorder = 10;

Bytes view_frame_pixels() {
  Bytes pixels;
  for (std::int32_t y = 0; y < kViewFrameHeight; ++y)
    for (std::int32_t x = 0; x < kViewFrameWidth; ++x) {
      const bool border = x < kViewFrameBorder || y < kViewFrameBorder ||
                          x >= kViewFrameWidth - kViewFrameBorder ||
                          y >= kViewFrameHeight - kViewFrameBorder;
      pixels.push_back(border ? static_cast<std::uint8_t>(18 + (x + y) % 2 * 4) : kTransparent);
    }
  return pixels;
}

// The first scene sprite: three amber lamps on a grey bar high on the
// right; its sequences 1 and 3 frame the hub's menu, each shows the lamps.
constexpr std::int32_t kLightsX = 560, kLightsY = 40, kLightsWidth = 48, kLightsHeight = 12;
const std::vector<std::uint32_t> kLightsSequences(4, 0);

Bytes lights_pixels() {
  Bytes pixels;
  for (std::int32_t y = 0; y < kLightsHeight; ++y)
    for (std::int32_t x = 0; x < kLightsWidth; ++x) {
      const std::int32_t dx = x % 16 - 8, dy = y - 6;
      pixels.push_back(dx * dx + dy * dy <= 20 ? 124 : y >= 5 && y < 7 ? 20 : kTransparent);
    }
  return pixels;
}

// The second scene sprite: a wall panel of three coloured keys on the left.
constexpr std::int32_t kPanelX = 80, kPanelY = 290, kPanelWidth = 40, kPanelHeight = 20;

Bytes panel_pixels() {
  Bytes pixels;
  for (std::int32_t y = 0; y < kPanelHeight; ++y)
    for (std::int32_t x = 0; x < kPanelWidth; ++x) {
      const bool key = y >= 6 && y < 14 && x % 12 >= 4 && x % 12 < 12 && x < 36;
      const auto key_colour = static_cast<std::uint8_t>(140 + 30 * (x / 12));
      pixels.push_back(x == 0 || y == 0 || x + 1 == kPanelWidth || y + 1 == kPanelHeight ? 31
                       : key ? key_colour
                             : 16);
    }
  return pixels;
}

// The hub's speaker stands in the panel's left corner, where the game puts
// a speaking portrait.
constexpr std::int32_t kHubSpeakerX = 83, kHubSpeakerY = 474;

// Hot spots lie under the hub's sprites.
constexpr std::int32_t kHotSpotLayer = 5;

}  // namespace

void put_hub_hot_spot(const HubHotSpot& spot) {
  const HotSpotRecord record = mode0_hot_spot(spot.index);
  wr32(record.address(), add_text(spot.label));
  record.x().set(spot.x);
  record.y().set(spot.y);
  record.width().set(spot.width);
  record.height().set(spot.height);
  record.action().set(spot.action);
  record.layer().set(kHotSpotLayer);
}

void lay_out_hub(InstallFiles& files) {
  put_texts(kHubTexts);
  poke_picture_code_tables();
  lay_out_scene_sprites(files);
  files.add_resource("LIBRARY.INI", initial_library_block());
  files.add_resource("HUB.SPR",
                     placed_sprite_file(kShipX, kShipY, kShipWidth, kShipHeight, {ship_pixels()}));
  files.add_resource("GUIDE.SPR", placed_sprite_file(kViewFrameX, kViewFrameY, kViewFrameWidth,
                                                     kViewFrameHeight, {view_frame_pixels()}));
  files.add_resource("SPEAKER.SPR",
                     placed_portrait_sprite_file(kHubSpeakerCoat, kHubSpeakerX, kHubSpeakerY));
  files.add_resource("LIGHTS.SPR", placed_sprite_file(kLightsX, kLightsY, kLightsWidth, kLightsHeight,
                                                      {lights_pixels()}, kLightsSequences));
  files.add_resource("PANEL.SPR", placed_sprite_file(kPanelX, kPanelY, kPanelWidth, kPanelHeight,
                                                     {panel_pixels()}));
  files.add_resource("UPPER.PAL", upper_palette_half());
  files.add_resource("HUB.PAL", hub_palette_and_background());
  files.add_resource("HUBA.BND", bundle(20, 46, 23));
  files.add_resource("HUBB.BND", bundle(4, 120, 41));
}
