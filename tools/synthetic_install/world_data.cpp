// The world as the start-up loads it: the world database and the table of
// numbered texts; and the module's static-destructor record, through which
// the game's exit disposes of the current location.
#include <algorithm>
#include <cstdint>
#include <string>

#include "game/starmap/database/world_database.h"
#include "tests/game/support/world_database_builder.h"
#include "tests/game/support/world_line_builder.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/image_tables.h"
#include "tools/synthetic_install/install_data.h"
#include "tools/synthetic_install/yard_items.h"

namespace {

constexpr DataText kWorldTexts[] = {
    {0x4F10CF, "IFACE.BND"},
    {0x4F10DA, "TEXT.TXT"},
    {0x4F10E3, "%d %[^\n]"},
    {0x4F1106, "No text room"},
    {0x4F1116, "%d %[^\n]"},
    {0x4F1189, "???"},
    {0x4F4AE4, "WORLD.DB"},
    {0x4F4FBF, "WLINES"},
};

constexpr std::int32_t kStartTopEntry = 292;
constexpr std::size_t kSavedPlaceOffset = 92;
constexpr std::size_t kFirstStoryMarker = 573;
constexpr std::size_t kSecondStoryMarker = 593;
constexpr std::size_t kUseDefaultsOffset = WorldDatabase::kSettingsOffset + 124;

// The world's places by their top entries (cells): the start's cell owns
// four (two suns, a base and a cloud), three of its neighbours a sun each;
// places are numbered in the order of their cells (the neighbour below the
// start's cell first), and every one is known with its planets charted. The saved place is the
// start's cell, and the world screen's settings are to be written afresh
// on its first visit; the position is zero; the world screen's first story
// event has had its visit, and its second one too unless it is open. The
// world's far corner owns one more place, the last, never sighted: a
// drifting object of the world stands for it.
constexpr std::int32_t kFarCornerEntry = 511;
constexpr std::int32_t kPlaceOwners[][2] = {{kStartTopEntry - 8, 1},
                                            {kStartTopEntry, 4},
                                            {kStartTopEntry + 1, 1},
                                            {kStartTopEntry + 64, 1},
                                            {kFarCornerEntry, 1}};
// Known, and its planets charted.
constexpr std::uint16_t kKnownPlace = 0x000B;

Bytes made_up_world_database(bool second_story_open) {
  WorldDatabasePlan plan;
  for (const auto& [entry, count] : kPlaceOwners) plan.places[entry] = static_cast<std::int16_t>(count);
  for (std::int16_t place = 0; place < plan.place_count(); ++place)
    plan.flags[place] = place == plan.first_place(kFarCornerEntry) ? 0 : kKnownPlace;
  Bytes image = plan.image();
  std::fill(image.begin(), image.begin() + WorldDatabase::kFirstPlacesOffset, 0);
  put_le_at(image, kSavedPlaceOffset, kStartTopEntry, 2);
  for (std::size_t word = 1; word < 6; ++word)
    put_le_at(image, kSavedPlaceOffset + 2 * word, 0xFFFF, 2);
  image[kUseDefaultsOffset] = 1;
  image[kFirstStoryMarker] = 1;
  image[kSecondStoryMarker] = second_story_open ? 0 : 1;
  return image;
}

std::string numbered_texts() {
  return "# the numbered texts of the synthetic install\n"
         "1 Resume\n"
         "2 Quit\n"
         "3 Load\n"
         "4 NARRATP.SPR\n"
         "0 PILOTP.SPR\n"
         "65538 GUIDEP.SPR\n"
         "28675 LAMP.SPR\n" +
         yard_thing_texts() + party_pool_item_texts() + yard_textless_line();
}

}  // namespace

void lay_out_world(InstallFiles& files, bool second_story_open) {
  put_texts(kWorldTexts);
  poke_world_destructor_record();
  files.add_resource("WORLD.DB", made_up_world_database(second_story_open));
  const std::string texts = numbered_texts();
  files.add_resource("TEXT.TXT", Bytes(texts.begin(), texts.end()));
  const std::string lines =
      world_line_resource({"Hub of the synthetic world", "A quiet harbour", "The far shore"});
  files.add_resource("WLINES", Bytes(lines.begin(), lines.end()));
}
