// The party screen's item pool: nine items of the whole game that an
// install made for choosing items (the generator's --party-items) keeps in
// location 0's scene 112 beside the lamp, so that the party screen offers
// them in its item pool. Nine fill the chosen items' strip of eight cells
// and one more, so that the strip scrolls. Each item's picture, which the
// strip and the dragging pointer show, is a small box of its own colour,
// named by the numbered text of the item's id. Such an install also lays
// out the cells of the strip, which the other installs leave at the
// screen's left edge, and has the party that the yard presets carry the
// first six, so that the yard's item row holds more than it shows. The
// install of the world's story adds the item bearer, a second walker, and
// the item that the party screen chooses with it.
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

// The item that the item bearer brings along into the strip.
constexpr PoolItem kBearersItem = {kWatchedItemA, "Sack", 40};

constexpr std::int32_t kItemPictureWidth = 30, kItemPictureHeight = 36;
constexpr std::uint32_t kYardPresetItems = 6;

// The edges of the strip's eight cells, four on either side of its scroll
// buttons (between the fifth and the sixth edge), each cell as wide as the
// empty cell's picture and a gap.
constexpr std::int32_t kStripCellEdges[] = {75, 130, 185, 240, 295, 350, 405, 460, 515, 570};

// An object's id as the names of its files spell it: hexadecimal.
std::string hex_id(std::int32_t id) {
  char digits[12];
  std::snprintf(digits, sizeof digits, "%X", static_cast<unsigned>(id));
  return digits;
}

std::string picture_name(const PoolItem& item) { return "ITEM" + hex_id(item.id) + ".SPR"; }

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

void lay_out_item(InstallFiles& files, const PoolItem& item) {
  files.add_resource(hex_id(item.id) + ".OBJ", pool_item_description(item));
  files.add_resource(picture_name(item), pool_item_picture(item));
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
  lines += std::to_string(kBearersItem.id) + " " + picture_name(kBearersItem) + "\n";
  lines += std::to_string(kItemBearerWalker) + " PILOTP.SPR\n";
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
  for (const PoolItem& item : kPoolItems) lay_out_item(files, item);
}

void lay_out_item_bearer(InstallFiles& files) {
  FieldBytes bearer = header_item(static_cast<std::uint32_t>(kItemBearerWalker));
  bearer.text(40, "Bearer");
  files.add_resource(hex_id(kItemBearerWalker) + ".OBJ", description_with(bearer));
  wr32(PartyState::kWalkerSpriteNames + 4 * kItemBearerWalker, add_text("PILOT.SPR"));
  lay_out_item(files, kBearersItem);
}
