/*
 * Turns a location plan into the packed resources that game code parses, each under the name its
 * format would make. The builders write fields at fixed byte offsets through `FieldBytes`, and
 * `location_resources` gathers their results into one map. The spot table alone holds offsets into
 * itself, which `spot_view_offset` derives from the sizes of the views before.
 */
#include "tests/game/support/location_data_builder.h"

#include "tests/game/support/field_bytes.h"

namespace {

// A view record: its names and spot-set count, then 18 bytes per set of
// four (x, y) points.
constexpr std::size_t kViewHeaderBytes = 31;
// The four points fill 16 of these bytes; the last two of each set are not written here.
constexpr std::size_t kSpotSetBytes = 18;
constexpr std::size_t kSpotEntryBytes = 8;

std::size_t view_bytes(const SpotViewPlan& view) {
  return kViewHeaderBytes + kSpotSetBytes * view.sets;
}

// The value takes the four bytes at offset 2. The rest of the entry is left as started from 0xA5,
// not 0, so code that reads a wrong offset does not find a plausible zero.
Bytes entries(const std::vector<std::int32_t>& values, std::size_t entry_bytes) {
  Bytes out;
  for (const std::int32_t value : values) {
    FieldBytes entry(entry_bytes, 0xA5);
    entry.set(2, 4, value);
    append(out, entry.bytes());
  }
  return out;
}

}  // namespace

std::uint32_t spot_view_offset(const std::vector<SpotViewPlan>& views, std::size_t k) {
  // The count word and the directory come before the views. With two views of one set each, the
  // records start at 2 + 16 = 18 and 18 + 49 = 67. `k` must not exceed the number of views.
  std::size_t offset = 2 + kSpotEntryBytes * views.size();
  for (std::size_t i = 0; i < k; ++i) offset += view_bytes(views[i]);
  return static_cast<std::uint32_t>(offset);
}

Bytes spot_table(const std::vector<SpotViewPlan>& views) {
  Bytes out;
  put_le(out, static_cast<std::uint32_t>(views.size()), 2);
  for (std::size_t k = 0; k < views.size(); ++k) {
    put_le(out, static_cast<std::uint32_t>(views[k].id), 4);
    put_le(out, spot_view_offset(views, k), 4);
  }
  for (const SpotViewPlan& view : views) {
    FieldBytes record(view_bytes(view));
    record.text(1, view.palette).text(15, view.areas).set(28, 1, view.sets);
    // For a view at (0, 200), point 2 of set 1 is (120, 212), stored at bytes 57 and 59 of the
    // record. Distinct coordinates tell a test which spot was picked.
    for (std::size_t s = 0; s < view.sets; ++s)
      for (std::size_t p = 0; p < 4; ++p)
        record.set(kViewHeaderBytes + kSpotSetBytes * s + 4 * p, 2, view.x + 100 * s + 10 * p)
            .set(kViewHeaderBytes + kSpotSetBytes * s + 4 * p + 2, 2, view.y + 10 * s + p);
    append(out, record.bytes());
  }
  return out;
}

Bytes scene_info(const std::vector<SceneInfoPlan>& records) {
  Bytes out;
  for (const SceneInfoPlan& plan : records) {
    // The fields below end at byte 26 of 45; the remainder keeps its starting content.
    FieldBytes record(kSceneInfoRecordBytes, 0x5A);
    record.set(0, 2, plan.first_text)
        .set(2, 2, plan.second_text)
        .set(4, 1, plan.hidden)
        .set(5, 1, plan.panel_button)
        .set(6, 2, plan.id)
        .set(8, 4, plan.action_object)
        .set(12, 1, plan.action_kind)
        .set(13, 4, plan.actor)
        .set(17, 4, plan.tool)
        .set(21, 2, plan.x)
        .set(23, 2, plan.y)
        .set(25, 1, plan.panel_state);
    append(out, record.bytes());
  }
  return out;
}

Bytes scene_index(const std::vector<std::int32_t>& scenes) {
  return entries(scenes, kSceneIndexEntryBytes);
}

Bytes scene_object_list(const std::vector<std::int32_t>& ids) {
  return entries(ids, kSceneObjectEntryBytes);
}

std::string spot_table_name(std::int32_t location) {
  return "L" + std::to_string(location) + ".SPT";
}
std::string text_block_name(std::int32_t location) {
  return "L" + std::to_string(location) + ".TXT";
}
std::string scene_info_name(std::int32_t location) {
  return "L" + std::to_string(location) + ".INF";
}
std::string scene_index_name(std::int32_t location) {
  return "L" + std::to_string(location) + ".IDX";
}
std::string scene_objects_name(std::int32_t location, std::int32_t scene) {
  return "L" + std::to_string(location) + "S" + std::to_string(scene) + ".OBL";
}

std::map<std::string, Bytes> location_resources(std::int32_t location, const LocationPlan& plan) {
  std::map<std::string, Bytes> out;
  out[spot_table_name(location)] = spot_table(plan.views);
  // The text goes in without an added NUL, so a plan that needs one must include it.
  out[text_block_name(location)] = Bytes(plan.texts.begin(), plan.texts.end());
  out[scene_info_name(location)] = scene_info(plan.info);
  out[scene_index_name(location)] = scene_index(plan.index);
  // Only scenes listed in `objects` get a list; the index is not consulted. An empty `info` or
  // `index` still gives a resource, of size 0.
  for (const auto& [scene, ids] : plan.objects)
    out[scene_objects_name(location, scene)] = scene_object_list(ids);
  return out;
}
