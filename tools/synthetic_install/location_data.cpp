// The locations of the synthetic install: location 0, the hub, whose scene
// 0 and scene 112 the start-up builds.
#include <cstdint>
#include <iterator>
#include <vector>

#include "game/partyscreen/party_screen_state.h"
#include "tests/game/support/location_data_builder.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"

namespace {

// The names of the objects' descriptions and scripts, and of the table of
// numbers that the object world reads.
constexpr DataText kObjectNameFormats[] = {
    {0x50052F, "%X.OBJ"},
    {0x4FEB54, "%X.SCR"},
    {0x4FED68, "OBJECTS.TBL"},
    {0x4FEDF5, "%d"},
};

constexpr DataText kLocationNameFormats[] = {
    {0x4FEE83, "L%d.SPT"},
    {0x4FEF0B, "L%d.TXT"},
    {0x4FEF84, "L%d.INF"},
    {0x4FF00E, "L%d.IDX"},
    {0x4FF01D, "L%dS%d.OBL"},
};

constexpr std::int32_t kHubScenes[] = {0, 112};
// The objects of the whole game: the characters (scene 0: the player
// character, object 0) and the items they may carry (scene 112: the lamp,
// and the party screen's pool items in an install made for choosing them;
// in the world story's install, the item bearer and its item as well).
constexpr std::int32_t kCharacters[] = {0};
constexpr std::int32_t kCarriedItems[] = {0x7003};

LocationPlan hub_location(bool party_items, bool item_bearer) {
  LocationPlan plan;
  plan.texts = "The hub";
  plan.info.resize(kHubScenes[1] + 1);
  for (const std::int32_t scene : kHubScenes) plan.index.push_back(scene);
  plan.objects[0].assign(std::begin(kCharacters), std::end(kCharacters));
  plan.objects[112].assign(std::begin(kCarriedItems), std::end(kCarriedItems));
  if (party_items) {
    const std::vector<std::int32_t> offered = party_pool_items();
    plan.objects[112].insert(plan.objects[112].end(), offered.begin(), offered.end());
  }
  if (item_bearer) {
    plan.objects[0].push_back(kItemBearerWalker);
    plan.objects[112].push_back(kWatchedItemA);
  }
  return plan;
}

}  // namespace

void lay_out_locations(InstallFiles& files, bool party_items, bool item_bearer) {
  put_texts(kObjectNameFormats);
  put_texts(kLocationNameFormats);
  for (auto& [name, bytes] : location_resources(0, hub_location(party_items, item_bearer)))
    files.add_resource(name, std::move(bytes));
}
