// The locations of the synthetic install: location 0, the hub, whose scene
// 0 and scene 112 the start-up builds; the label line of every location
// view.
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

#include "game/partyscreen/party_screen_state.h"
#include "game/records/location_screen_state.h"
#include "runtime/machine/guest_memory.h"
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

// The label line under the location view: what a click on the object under
// the pointer would do. The verb of each panel mode (look, walk, talk, use),
// the verb and preposition of an object used with another whose action text
// names none, and the formats: verb, object, preposition, object; the
// one-object labels of a use, an item slot and the view.
constexpr std::string_view kModeVerbs[] = {"Look at", "Walk to", "Talk to", "Use"};
constexpr DataText kLabelTexts[] = {
    {0x4F3EC4, "Use"},         {0x4F3EC8, "on"},    {0x4F3EE0, "%s %s %s %s"},
    {0x4F3EEC, "%s %s"},       {0x4F3EF2, "%s %s"}, {0x4F3EF8, "%s %s"},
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
  put_texts(kLabelTexts);
  for (std::uint32_t mode = 0; mode < std::size(kModeVerbs); ++mode)
    wr32(kLocationModeVerbs + 4 * mode, add_text(kModeVerbs[mode]));
  for (auto& [name, bytes] : location_resources(0, hub_location(party_items, item_bearer)))
    files.add_resource(name, std::move(bytes));
}
