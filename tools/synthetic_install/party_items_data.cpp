// The party screen's item pool: nine items of the whole game that an
// install made for choosing items (the generator's --party-items) keeps in
// location 0's scene 112 beside the lamp, so that the party screen offers
// them in its item pool. Nine fill the chosen items' strip of eight cells
// and one more, so that the strip scrolls. Each item's picture, which the
// strip and the dragging pointer show, is a small box of its own colour,
// named by the numbered text of the item's id. Such an install also lays
// out the cells of the strip, which the other installs leave at the
// screen's left edge, and has the party that the yard presets carry the
// first six, so that the yard's item row holds more than it shows.
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "game/partyscreen/party_screen_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/description_builder.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"
#include "tools/synthetic_install/pictures.h"
#include "tools/synthetic_install/yard_items.h"

namespace {

struct PoolItem {
  std::int32_t id;
  const char* name;
  std::uint8_t colour;
};
constexpr PoolItem kPoolItems[] = {
    {0x7005, "Rope", 20},  {0x7006, "Torch", 60},   {0x7007, "Flask", 80},
    {0x7008, "Map", 100},  {0x7009, "Compass", 120}, {0x700A, "Knife", 30},
    {0x700B, "Radio", 70}, {0x700C, "Rations", 90},  {0x700D, "Blanket", 110},
};

constexpr std::int32_t kItemPictureWidth = 30, kItemPictureHeight = 36;
constexpr std::uint32_t kYardPresetItems = 6;

// The edges of the strip's eight cells, four on either side of its scroll
// buttons (between the fifth and the sixth edge), each cell as wide as the
// empty cell's picture and a gap.
constexpr std::int32_t kStripCellEdges[] = {75, 130, 185, 240, 295, 350, 405, 460, 515, 570};

std::string picture_name(const PoolItem& item) {
  return "ITEM" + std::to_string(item.id - kPoolItems[0].id) + ".SPR";
}

Bytes pool_item_description(const PoolItem& item) {
  FieldBytes header = header_item(static_cast<std::uint32_t>(item.id));
  header.text(40, item.name);
  return description_with(header);
}

Bytes pool_item_picture(const PoolItem& item) {
  Bytes pixels;
  for (std::int32_t y = 0; y < kItemPictureHeight; ++y)
    for (std::int32_t x = 0; x < kItemPictureWidth; ++x) {
      const bool edge =
          x == 0 || y == 0 || x == kItemPictureWidth - 1 || y == kItemPictureHeight - 1;
      pixels.push_back(edge ? 126 : item.colour);
    }
  return standing_sprite_file(kItemPictureWidth, kItemPictureHeight, {pixels});
}

}  // namespace

std::vector<std::int32_t> party_pool_items() {
  std::vector<std::int32_t> ids;
  for (const PoolItem& item : kPoolItems) ids.push_back(item.id);
  return ids;
}

std::string party_pool_item_texts() {
  std::string lines;
  for (const PoolItem& item : kPoolItems)
    lines += std::to_string(item.id) + " " + picture_name(item) + "\n";
  return lines;
}

void lay_out_party_items(InstallFiles& files) {
  const std::uint32_t yard_items = reserve_made_up(4 * (kYardPresetItems + 1));
  for (std::uint32_t i = 0; i < kYardPresetItems; ++i)
    wr32(yard_items + 4 * i, static_cast<std::uint32_t>(kPoolItems[i].id));
  wr32(yard_items + 4 * kYardPresetItems, static_cast<std::uint32_t>(kEndOfIds));
  wr32(PartyState::kPresetTable +
           PartyState::kPresetRowBytes * static_cast<std::uint32_t>(kPlayedLocation) +
           PartyState::kPresetItems,
       yard_items);
  for (std::uint32_t i = 0; i < std::size(kStripCellEdges); ++i)
    wr32(PartyState::kStripCellX + 4 * i, static_cast<std::uint32_t>(kStripCellEdges[i]));
  for (const PoolItem& item : kPoolItems) {
    char name[16];
    std::snprintf(name, sizeof name, "%X.OBJ", static_cast<unsigned>(item.id));
    files.add_resource(name, pool_item_description(item));
    files.add_resource(picture_name(item), pool_item_picture(item));
  }
}
