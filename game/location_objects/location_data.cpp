#include "game/location_objects/location_data.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/walk_area_records.h"
#include "game/shell/assertion_end.h"
#include "game/shell/guest_format.h"
#include "game/shell/malformed_resource.h"
#include "game/shell/memory.h"
#include "game/records/location_record.h"
#include "game/location_objects/location_scene.h"
#include "game/location_objects/record_fields.h"
#include "game/location_objects/world_resources.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Name formats of the game's data: the location number, and for a scene's
// object list the scene number after it.
constexpr std::uint32_t kSpotTableNameFormat = 0x4FEE83;
constexpr std::uint32_t kTextBlockNameFormat = 0x4FEF0B;
constexpr std::uint32_t kSceneInfoNameFormat = 0x4FEF84;
constexpr std::uint32_t kSceneIndexNameFormat = 0x4FF00E;
constexpr std::uint32_t kSceneObjectsNameFormat = 0x4FF01D;

// Locations below this one (and above 0) have a spot table and text block.
constexpr std::int32_t kFirstLocationWithoutSpots = 10;

constexpr AssertionFailure kSpotTableMissing{0x4FEEAE, 0x4FEE8E, 0x4FEEC7, 0x4FEEB2, 208, 0x4FEEEB};
constexpr AssertionFailure kTextBlockMissing{0x4FEF30, 0x4FEF19, 0x4FEF49, 0x4FEF34, 220, 0x4FEF6D};
constexpr AssertionFailure kSceneInfoMissing{0x4FEFB2, 0x4FEF93, 0x4FEFCB, 0x4FEFB6, 227, 0x4FEFEF};
constexpr AssertionFailure kSceneObjectsMissing{0x4FF0CB, 0x4FF0B2, 0x4FF0E4,
                                                0x4FF0CF, 306,      0x4FF108};
constexpr AssertionFailure kSceneRecordNoMemory{0x4FF05F, 0x4FF049, 0x4FF078,
                                                0x4FF063, 268,      0x4FF09C};
constexpr AssertionFailure kSceneIndexMissing{0x4FF138, 0x4FF121, 0x4FF151, 0x4FF13C, 314, 0x4FF175};

// `SceneInfo`: packed records, record k describing scene k.
constexpr std::uint32_t kSceneInfoBytes = 45;
constexpr RecordField kSceneInfoFields[] = {
    {kPlacementFirstText, 0, 2},
    {kPlacementSecondText, 2, 2},
    {kPlacementObjectsHidden, 4, 1},
    {kPlacementPanelButton, 5, 1},
    {kPlacementId, 6, 2},
    {kPlacementActionObject, 8, 4},
    {kPlacementActionKind, 12, 1},
    {kPlacementActor, 13, 4},
    {kPlacementTool, 17, 4},
    {kPlacementX, 21, 2, kWidened},
    {kPlacementY, 23, 2, kWidened},
    {kPlacementPanelState, 25, 1},
};

// `SceneIndexEntry` and `SceneObjectEntry`: packed entries filling their
// resources, each with an i32 at +2 (a scene number or an object id; -1 an
// entry without one).
constexpr std::uint32_t kSceneIndexEntryBytes = 27;
constexpr std::uint32_t kSceneObjectEntryBytes = 296;
constexpr std::uint32_t kEntryValue = 2;
constexpr std::int32_t kNoEntryValue = -1;

// The spot table: an i16 count, then entries of a spot id and the offset
// of its record, which the load turns into the record's address.
constexpr std::uint32_t kSpotCountBytes = 2;
// A spot record up to its count of spot sets, and each set after it.
constexpr std::uint32_t kSpotRecordHeaderBytes = 29;

// A resource of the location, its name kept in its own buffer for as long
// as the resource is read so that a damaged one can be named.
class LocationResource {
 public:
  template <typename... Numbers>
  explicit LocationResource(std::uint32_t format, Numbers... numbers)
      : name_(kLocationResourceNameBytes) {
    format_guest_words_into(name_.address(), kLocationResourceNameBytes, format, numbers...);
    loaded_ = load_world_resource(name_.address());
  }
  LocationResource(const LocationResource&) = delete;
  LocationResource& operator=(const LocationResource&) = delete;

  bool loaded() const { return loaded_.has_value(); }
  std::uint32_t block() const { return loaded_->block; }
  std::uint32_t end() const { return loaded_->end; }
  std::uint32_t size() const { return loaded_->end - loaded_->block; }

  // Ends the game naming the resource unless `bytes` bytes from `address`
  // lie inside it.
  void require(std::uint64_t address, std::uint64_t bytes) const {
    if (address < block() || address > end() || bytes > end() - address) fail_at(address);
  }
  [[noreturn]] void fail_at(std::uint64_t address) const {
    fail_malformed_resource(GameFn::location_load, name_.address(),
                            static_cast<std::uint32_t>(address));
  }
  void release() const { game_call<GameFn::release_resource>(block()); }

 private:
  GuestFrame name_;
  std::optional<LoadedResource> loaded_;
};

std::uint32_t load_or_fail(const LocationResource& resource, const AssertionFailure& missing) {
  if (!resource.loaded()) fail_assertion(GameFn::location_load, kAssertionExitCode, missing);
  return resource.block();
}

// Turns the spot table's record offsets into addresses. Every record must
// lie whole inside the table, behind the entries: the addresses written into
// the entries would otherwise change a record that overlaps them.
void relocate_spots(const LocationResource& spots) {
  spots.require(spots.block(), kSpotCountBytes);
  const ViewTable table(spots.block());
  const std::int32_t count = std::max<std::int32_t>(table.count().get(), 0);
  const std::uint64_t entries_bytes =
      kSpotCountBytes + std::uint64_t{ViewTable::kEntryBytes} * static_cast<std::uint32_t>(count);
  spots.require(spots.block(), entries_bytes);
  for (std::int32_t k = 0; k < count; ++k) {
    const std::uint32_t offset = table.view(k).get();
    if (offset < entries_bytes || offset > spots.size()) spots.fail_at(table.view(k).address());
    const LocationView view(spots.block() + offset);
    spots.require(view.address(), kSpotRecordHeaderBytes);
    if (const std::uint8_t sets = view.spot_set_count().get(); sets != 0) {
      const std::uint32_t last_spot = view.spot_y(sets - 1, LocationView::kSpotsPerSet - 1).address();
      spots.require(view.address(), last_spot + 2 - view.address());
    }
    table.view(k).set(view.address());
  }
}

// The values at +2 of the entries of `list`, in order, -1s left out.
std::vector<std::int32_t> entry_values(const LocationResource& list, std::uint32_t entry_bytes) {
  std::vector<std::int32_t> values;
  for (std::uint32_t entry = list.block(); entry < list.end(); entry += entry_bytes) {
    list.require(entry, entry_bytes);
    if (const std::int32_t value = rds32(entry + kEntryValue); value != kNoEntryValue)
      values.push_back(value);
  }
  return values;
}

std::uint32_t build_scene(std::int32_t location, std::int32_t scene,
                          const LocationResource& scene_info) {
  const LocationResource objects(kSceneObjectsNameFormat, location, scene);
  load_or_fail(objects, kSceneObjectsMissing);
  const std::vector<std::int32_t> ids = entry_values(objects, kSceneObjectEntryBytes);

  const std::uint64_t info = scene_info.block() + std::uint64_t{kSceneInfoBytes} *
                                                      static_cast<std::uint32_t>(scene);
  if (scene < 0) scene_info.fail_at(scene_info.block());
  scene_info.require(info, kSceneInfoBytes);

  const auto count = static_cast<std::uint32_t>(ids.size());
  const RecordAllocation allocation{kSceneHeaderBytes + 4 * count, kNoAllocationKind,
                                    kNoSourceFile, kNoSourceLine, kSceneRecordNoMemory};
  const std::uint32_t record = allocate_record(GameFn::location_load, allocation);
  wr32(record + kSceneNumber, static_cast<std::uint32_t>(scene));
  wr32(record + kSceneObjectCount, count);
  copy_record_fields(record + kScenePlacement, static_cast<std::uint32_t>(info), kSceneInfoFields);
  for (std::uint32_t k = 0; k < count; ++k)
    wr32(record + kSceneObjects + 4 * k, static_cast<std::uint32_t>(ids[k]));
  objects.release();
  return record;
}

}  // namespace

std::uint32_t location_load(std::int32_t location) {
  std::uint32_t scenes = 0;
  if (location != 0 && location < kFirstLocationWithoutSpots) {
    const LocationResource spots(kSpotTableNameFormat, location);
    wr32(current_location() + kLocationSpots, load_or_fail(spots, kSpotTableMissing));
    relocate_spots(spots);
    const LocationResource texts(kTextBlockNameFormat, location);
    wr32(current_location() + kLocationTexts, load_or_fail(texts, kTextBlockMissing));
    wr32(current_location() + kLocationTextBytes, texts.size());
  }
  const LocationResource scene_info(kSceneInfoNameFormat, location);
  load_or_fail(scene_info, kSceneInfoMissing);
  const LocationResource scene_index(kSceneIndexNameFormat, location);
  load_or_fail(scene_index, kSceneIndexMissing);
  for (const std::int32_t scene : entry_values(scene_index, kSceneIndexEntryBytes))
    scenes = game_call<GameFn::list_append>(scenes, build_scene(location, scene, scene_info));
  scene_index.release();
  scene_info.release();
  return scenes;
}
