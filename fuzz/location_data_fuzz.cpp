// A location's data: its spot table, text block, scene info, scene index and
// the object lists of its scenes read by `location_load` into the
// location's scene list, then every spot of every view looked up. The game
// may end itself with its fatal error, but nothing may be read behind a
// resource, every relocated spot record lies inside the spot table, and the
// scene list holds no more scenes than the index has entries, each with the
// ids of its object list that are not -1.
// Input: a byte choosing the location (0 to 11), then the spot table, the
// text block, the scene info and the scene index, each behind its length
// (u16), then the object lists of scenes 0, 1, 2 ... each behind its length.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "fuzz/world_resources.h"
#include "game/binding/game_function.h"
#include "game/records/walk_area_records.h"
#include "game/shell/node_pool.h"
#include "game/records/location_record.h"
#include "game/location_objects/location_scene.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kFuzzLocationRecord = 0x00900000;
constexpr std::uint32_t kSpotAnswers = kFuzzLocationRecord + 0x1000;
constexpr std::uint32_t kLocationChoices = 12;
constexpr std::uint32_t kIndexEntryBytes = 27;

// The formats of the five names in the game's data.
constexpr std::uint32_t kNameFormats[] = {0x4FEE83, 0x4FEF0B, 0x4FEF84, 0x4FF00E};
constexpr const char* kNameTexts[] = {"L%d.SPT", "L%d.TXT", "L%d.INF", "L%d.IDX"};
constexpr std::uint32_t kObjectListFormat = 0x4FF01D;

void check_spots(std::uint32_t size) {
  const ViewTable table(rd32(kFuzzLocationRecord + kLocationSpots));
  for (std::int32_t k = 0; k < table.count().get(); ++k) {
    const std::uint32_t view = table.view(k).get();
    if (view < table.address() || view >= table.address() + size) fail("spot record outside");
    for (std::int32_t set = 0; set < 16; ++set)
      for (std::int32_t spot = 0; spot < 4; ++spot)
        game_call<GameFn::location_find_spot>(table.view_id(k).get(), set, spot, kSpotAnswers,
                                              kSpotAnswers + 4);
  }
}

void check_scenes(std::uint32_t scenes, std::size_t index_bytes) {
  std::size_t count = 0;
  for (std::uint32_t node = scenes; node != 0; node = rd32(node + kListNodeNext)) {
    if (++count > index_bytes / kIndexEntryBytes) fail("more scenes than index entries");
    const std::uint32_t scene = rd32(node + kListNodeData);
    for (std::uint32_t k = 0; k < rd32(scene + kSceneObjectCount); ++k)
      if (rds32(scene + kSceneObjects + 4 * k) == -1) fail("an empty entry listed");
  }
}

}  // namespace

FUZZ_TARGET(location_data_fuzz)(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const auto location = static_cast<std::int32_t>(input.take_bytes(1).empty() ? 0 : data[0]) %
                        static_cast<std::int32_t>(kLocationChoices);
  const auto spots = input.take_bytes(input.take_u16());
  const auto texts = input.take_bytes(input.take_u16());
  const auto info = input.take_bytes(input.take_u16());
  const auto index = input.take_bytes(input.take_u16());

  reset_game_machine();
  reset_world_resources();
  guest_zero_range(kFuzzLocationRecord, 0x2000);
  wr32(kCurrentLocation, kFuzzLocationRecord);
  for (std::size_t k = 0; k < std::size(kNameFormats); ++k) poke_text(kNameFormats[k], kNameTexts[k]);
  poke_text(kObjectListFormat, "L%dS%d.OBL");
  const std::string number = std::to_string(location);
  serve_resource("L" + number + ".SPT", spots);
  serve_resource("L" + number + ".TXT", texts);
  serve_resource("L" + number + ".INF", info);
  serve_resource("L" + number + ".IDX", index);
  for (int scene = 0; !input.rest().empty(); ++scene)
    serve_resource("L" + number + "S" + std::to_string(scene) + ".OBL",
                   input.take_bytes(input.take_u16()));

  std::uint32_t scenes = 0;
  const bool loaded =
      ran_to_its_end([&] { scenes = game_call<GameFn::location_load>(location); });
  check_nothing_read_behind_resources();
  if (!loaded) return 0;
  check_scenes(scenes, index.size());
  if (rd32(kFuzzLocationRecord + kLocationSpots) != 0) {
    ran_to_its_end([&] { check_spots(static_cast<std::uint32_t>(spots.size())); });
    check_nothing_read_behind_resources();
  }
  return 0;
}
