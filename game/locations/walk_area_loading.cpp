#include "game/locations/walk_area_loading.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "game/binding/game_function.h"
#include "game/locations/location_views.h"
#include "game/records/walk_area_records.h"
#include "game/shell/assertion_end.h"
#include "game/shell/malformed_resource.h"
#include "game/shell/node_pool.h"
#include "game/location_objects/world_resources.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The view is not in the location's view table: a first debug line, then the
// check's lines and `fatal_error`, all texts of the game's data.
constexpr std::uint32_t kNoSuchViewMessage = 0x4F4798;
constexpr AssertionFailure kNoSuchView{0x4F47BD, 0x4F47B3, 0x4F47D8, 0x4F47C1, 916, 0x4F47FC};
// The view's picture resource begins with a palette of 128 entries.
constexpr std::uint32_t kViewPaletteFlags = 3;
constexpr std::uint32_t kNoAreasMessage = 0x4F482B;
// The flag record's allocation: its kind and source-file texts and line, and
// the debug line when it fails.
constexpr std::uint32_t kFlagRecordKind = 0x4F481D;
constexpr std::uint32_t kFlagRecordSource = 0x4F4806;
constexpr std::uint32_t kFlagRecordLine = 943;
constexpr std::uint32_t kNoFlagRecordMessage = 0x4F4823;

// Where an area's record lies in the resource, and how many bytes of it are
// read: the header, and with an outline the vertices, the link count and the
// links.
struct RecordExtent {
  std::uint64_t offset, bytes;
};

// Checks the resource before anything of it is used: the entries lie inside
// it, and every record lies inside it behind the entries, with its vertices
// and links. Records must not overlap one another (two entries may share
// one), since the route search writes its marks into them. The guest address
// of the first byte that breaks this, or nothing.
class AreaResourceCheck {
 public:
  AreaResourceCheck(std::uint32_t block, std::uint32_t end) : block_(block), size_(end - block) {}

  std::optional<std::uint32_t> first_fault() {
    if (size_ < AreaTable::kEntriesOffset) return block_;
    const std::int32_t count = AreaTable(block_).count().get();
    if (count < 0) return block_;
    const std::uint64_t entries_end =
        AreaTable::kEntriesOffset + std::uint64_t{AreaEntry::kBytes} * static_cast<std::uint32_t>(count);
    if (entries_end > size_) return end_of_resource();
    std::vector<RecordExtent> extents;
    for (std::int32_t k = 0; k < count; ++k) {
      const std::uint64_t offset = AreaTable(block_).entry(k).record_address().get();
      if (offset < entries_end) return AreaTable(block_).entry(k).record_address().address();
      const std::optional<std::uint64_t> bytes = record_bytes(offset);
      if (!bytes) return end_of_resource();
      extents.push_back({offset, *bytes});
    }
    return first_overlap(extents);
  }

 private:
  std::uint32_t end_of_resource() const { return block_ + size_; }
  bool inside(std::uint64_t offset, std::uint64_t bytes) const { return offset + bytes <= size_; }

  std::optional<std::uint64_t> record_bytes(std::uint64_t offset) const {
    if (!inside(offset, AreaRecord::kHeaderBytes)) return std::nullopt;
    const AreaRecord area(block_ + static_cast<std::uint32_t>(offset));
    const std::int32_t vertices = area.vertex_count().get();
    if (vertices < 0) return AreaRecord::kHeaderBytes;
    std::uint64_t bytes = AreaRecord::kHeaderBytes + std::uint64_t{AreaVertex::kBytes} * vertices + 1;
    if (!inside(offset, bytes)) return std::nullopt;
    const std::int32_t links = area.link_count().get();
    if (links > 0) bytes += std::uint64_t{AreaLink::kBytes} * static_cast<std::uint32_t>(links);
    if (!inside(offset, bytes)) return std::nullopt;
    return bytes;
  }

  std::optional<std::uint32_t> first_overlap(std::vector<RecordExtent> extents) const {
    std::sort(extents.begin(), extents.end(), [](const RecordExtent& a, const RecordExtent& b) {
      return a.offset < b.offset;
    });
    for (std::size_t i = 1; i < extents.size(); ++i) {
      const RecordExtent& before = extents[i - 1];
      if (extents[i].offset != before.offset && extents[i].offset < before.offset + before.bytes)
        return block_ + static_cast<std::uint32_t>(extents[i].offset);
    }
    return std::nullopt;
  }

  std::uint32_t block_;
  std::uint32_t size_;
};

// Turns each entry's record offset into the record's guest address.
void relocate_entries(const AreaTable& table) {
  const std::int32_t count = table.count().get();
  for (std::int32_t k = 0; k < count; ++k) {
    const GuestField<std::uint32_t> record = table.entry(k).record_address();
    record.set(record.get() + table.address());
  }
}

bool has_flag_record(std::int32_t location, std::int32_t view_id) {
  for (std::uint32_t node = area_flag_records().get(); node != 0;
       node = rd32(node + kListNodeNext)) {
    const AreaFlagRecord record(rd32(node + kListNodeData));
    if (record.location().get() == location && record.view().get() == view_id) return true;
  }
  return false;
}

void add_flag_record(std::int32_t location, std::int32_t view_id, const AreaTable& table) {
  const std::int32_t count = table.count().get();
  // The block has one byte to spare.
  const std::uint32_t block = game_call<GameFn::mem_alloc>(
      static_cast<std::uint32_t>(count) + AreaFlagRecord::kBytesBesideAreas + 1, kFlagRecordKind,
      kFlagRecordSource, kFlagRecordLine);
  if (block == 0) {
    game_call<GameFn::debug_printf>(kNoFlagRecordMessage);
    return;
  }
  const AreaFlagRecord record(block);
  record.location().set(location);
  record.view().set(view_id);
  record.area_count().set(count);
  for (std::int32_t k = 0; k < count; ++k)
    wr8(record.enabled_address(k), table.entry(k).area().enabled_default().get());
  area_flag_records().set(game_call<GameFn::list_push>(area_flag_records().get(), block));
}

}  // namespace

void load_location_areas(std::int32_t location, std::int32_t view_id) {
  if (const std::uint32_t loaded = current_area_table().get(); loaded != 0) {
    game_call<GameFn::release_resource>(loaded);
    current_area_table().set(0);
  }
  const std::optional<LocationView> view = find_location_view(view_id);
  if (!view) {
    game_call<GameFn::debug_printf>(kNoSuchViewMessage);
    fail_assertion(GameFn::load_location_areas, 0, kNoSuchView);
  }
  game_call<GameFn::apply_palette_resource>(view->palette_name(), kViewPaletteFlags);

  const std::optional<LoadedResource> areas = load_world_resource(view->area_name());
  if (!areas) {
    game_call<GameFn::debug_printf>(kNoAreasMessage);
    return;
  }
  if (const std::optional<std::uint32_t> fault =
          AreaResourceCheck(areas->block, areas->end).first_fault())
    fail_malformed_resource(GameFn::load_location_areas, view->area_name(), *fault);
  current_area_table().set(areas->block);
  const AreaTable table(areas->block);
  relocate_entries(table);
  if (!has_flag_record(location, view_id)) add_flag_record(location, view_id, table);
}
