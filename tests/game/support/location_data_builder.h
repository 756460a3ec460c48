// A location's resources as the game's archives hold them: the spot table
// (its views with their spot sets), the text block, the scene info, the
// scene index and one object list per scene; served by the resource blob
// fakes under names made from formats poked where the game's data holds
// them.
//
//   LocationPlan plan;
//   plan.index = {5, 2};
//   plan.info.resize(6);
//   plan.objects[5] = {0x30010, -1, 0x30011};
//   add_location_resources(3, plan);
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/bytes.h"

// Guest addresses of the name formats in the game's data.
inline constexpr std::uint32_t kSpotTableNameFormat = 0x4FEE83;
inline constexpr std::uint32_t kTextBlockNameFormat = 0x4FEF0B;
inline constexpr std::uint32_t kSceneInfoNameFormat = 0x4FEF84;
inline constexpr std::uint32_t kSceneIndexNameFormat = 0x4FF00E;
inline constexpr std::uint32_t kSceneObjectsNameFormat = 0x4FF01D;

// Sizes of the packed records.
inline constexpr std::uint32_t kSceneInfoRecordBytes = 45;
inline constexpr std::uint32_t kSceneIndexEntryBytes = 27;
inline constexpr std::uint32_t kSceneObjectEntryBytes = 296;

// One `SceneInfo` record, written in its 45 bytes.
struct SceneInfoPlan {
  std::int16_t first_text = -1, second_text = -1;
  std::uint8_t hidden = 0, panel_button = 0xFF;
  std::int16_t id = 0;
  std::int32_t action_object = -1;
  std::int8_t action_kind = 0;
  std::int32_t actor = -1, tool = -1;
  std::int16_t x = -1, y = -1;
  std::uint8_t panel_state = 0xFF;
};

// A view of the spot table: its id, how many spot sets it has, the names
// of its palette resource and of its walk areas, and where its spots begin.
// Spot p of set s stands at (x + 100 s + 10 p, y + 10 s + p).
struct SpotViewPlan {
  std::int32_t id;
  std::uint8_t sets = 1;
  std::string palette = "PAL";
  std::string areas = "WLK";
  std::int16_t x = 0, y = 200;
};

struct LocationPlan {
  std::vector<SpotViewPlan> views = {{0}};
  std::string texts = "T";
  // Record k describes scene k.
  std::vector<SceneInfoPlan> info;
  // The scene numbers of the index, -1 an entry without a scene.
  std::vector<std::int32_t> index;
  // The object ids of each scene's list, -1 an empty entry.
  std::map<std::int32_t, std::vector<std::int32_t>> objects;
};

Bytes spot_table(const std::vector<SpotViewPlan>& views);
// Where the record of view k begins in that table.
std::uint32_t spot_view_offset(const std::vector<SpotViewPlan>& views, std::size_t k);
Bytes scene_info(const std::vector<SceneInfoPlan>& records);
Bytes scene_index(const std::vector<std::int32_t>& scenes);
Bytes scene_object_list(const std::vector<std::int32_t>& ids);

// The names that the formats "L%d.SPT", "L%d.TXT", "L%d.INF", "L%d.IDX"
// and "L%dS%d.OBL" make, poked by the tests at the formats' addresses.
std::string spot_table_name(std::int32_t location);
std::string text_block_name(std::int32_t location);
std::string scene_info_name(std::int32_t location);
std::string scene_index_name(std::int32_t location);
std::string scene_objects_name(std::int32_t location, std::int32_t scene);

// The resources of `plan` for location `location`, by name.
std::map<std::string, Bytes> location_resources(std::int32_t location, const LocationPlan& plan);
