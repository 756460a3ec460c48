// The hub, the screen of game mode 0, and what the main loop loads before
// it: the library's initial block, the sprites, the palettes with the
// hub's background, the bundles of its buttons' pictures and the records of
// its scene sprites.
#include <cstdint>
#include <string>

#include "game/screen/frame_globals.h"
#include "game/screens/mode0/mode0_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/pictures/sprite_files.h"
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

// The sequences of the first scene sprite (each shows its frame again).
constexpr std::uint32_t kLightsSequences = 4;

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
  files.add_resource("HUB.SPR", one_frame_sprite_file(64, 48, 70));
  files.add_resource("GUIDE.SPR", one_frame_sprite_file(32, 32, 80));
  files.add_resource("SPEAKER.SPR", one_frame_sprite_file(48, 48, 90));
  // The first scene sprite's sequences 1 and 3 frame the hub's menu.
  files.add_resource("LIGHTS.SPR", one_frame_sprite_file(24, 12, 120, kLightsSequences));
  files.add_resource("PANEL.SPR", one_frame_sprite_file(40, 20, 110));
  files.add_resource("UPPER.PAL", upper_palette_half());
  files.add_resource("HUB.PAL", hub_palette_and_background());
  files.add_resource("HUBA.BND", bundle(20, 46, 23));
  files.add_resource("HUBB.BND", bundle(4, 120, 41));
}
