/*
 * Loads the world resource, verifies it and turns it in place into linked tables. TablesCheck
 * first derives where each part lies and tests every index and text offset; only then is the table
 * pointer stored and the data changed. Next the cells receive the addresses of their systems and
 * objects, the run-time fields are cleared, and features and texts are linked. The later steps
 * walk the records through those addresses and trust the checked counts, so the order is fixed. A
 * few small helpers for values and records follow the loader.
 */
#include "game/starmap/texts/world_tables.h"

#include <cstdint>
#include <optional>

#include "game/binding/game_function.h"
#include "game/records/event_records.h"
#include "game/records/world_records.h"
#include "game/shell/malformed_resource.h"
#include "game/shell/required_resource.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kWorldTablesName = 0x4F65A0;
// The system records start right behind the fixed array of cells.
constexpr std::uint32_t kSystemsStart = kWorldCells * WorldEntry::kBytes;
constexpr std::uint32_t kFeatureCountBytes = 8;
// Offset 0 is a valid text, so absence needs a value of its own; relocate_optional turns it into a
// null address.
constexpr std::uint32_t kAbsentTextOffset = 0xFFFFFFFF;
constexpr std::int32_t kLevelLimit = 60;

WorldEntry cell(std::uint32_t data, std::int32_t index) {
  return nth_record<WorldEntry>(data, index);
}

// Where the resource's parts lie, once each count was found to fit.
struct TablesLayout {
  // The positions in this struct are offsets from the start of the resource, not guest addresses.
  std::uint32_t objects;
  std::uint32_t cell_features;
  std::int32_t cell_feature_count;
  std::uint32_t system_features;
  std::int32_t system_feature_count;
  // The text area runs from here to the end of the resource.
  std::uint32_t texts;
};

// The checks of a loaded resource; each failure ends the game naming it, at
// the field that does not fit.
class TablesCheck {
 public:
  TablesCheck(std::uint32_t data, std::uint32_t size) : data_(data), size_(size) {}

  // Walks the parts in their stored order: cells, systems, objects, two feature counts, cell
  // features, system features, texts. Each part's start depends on the counts before it, so a
  // count is tested before anything behind it is read. The other checks rely on the result and
  // must come after.
  TablesLayout layout() const {
    // The counts read next are fields of the cells, so all cells have to be present first.
    if (size_ < kSystemsStart) reject(data_ + size_);
    TablesLayout layout{};
    layout.objects =
        after_cell_records(kSystemsStart, &WorldEntry::system_count, SystemEntry::kBytes);
    const std::uint32_t counts =
        after_cell_records(layout.objects, &WorldEntry::object_count, CellObject::kBytes);
    // Added in 64 bits, as a 32-bit sum near the top of the range would wrap and pass.
    if (std::uint64_t{counts} + kFeatureCountBytes > size_) reject(data_ + counts);
    layout.cell_feature_count = count_at(counts);
    layout.system_feature_count = count_at(counts + 4);
    layout.cell_features = counts + kFeatureCountBytes;
    layout.system_features =
        after_records(layout.cell_features, layout.cell_feature_count, CellFeature::kBytes, counts);
    layout.texts = after_records(layout.system_features, layout.system_feature_count,
                                 SystemFeature::kBytes, counts + 4);
    return layout;
  }

  // link_features uses these numbers as indices without testing them again.
  void check_features(const TablesLayout& layout) const {
    for (std::int32_t i = 0; i < layout.cell_feature_count; ++i) {
      const CellFeature feature = nth_record<CellFeature>(data_ + layout.cell_features, i);
      if (!is_cell(feature.cell().get())) reject(feature.cell().address());
    }
    for (std::int32_t i = 0; i < layout.system_feature_count; ++i) {
      const SystemFeature feature = nth_record<SystemFeature>(data_ + layout.system_features, i);
      // The cell has to be valid before its system count can be read for the next test.
      if (!is_cell(feature.cell().get())) reject(feature.cell().address());
      // A signed byte, so a negative index is refused along with one at or above the cell's count.
      const std::int8_t system = feature.system_index().get();
      if (system < 0 || system >= cell(data_, feature.cell().get()).system_count().get())
        reject(feature.system_index().address());
    }
  }

  // Every text offset must name a text that ends inside the resource: one
  // that starts at or before the area's last terminator.
  void check_texts(const TablesLayout& layout) const {
    // One backward scan serves all texts: an offset at or before the last terminator is sure to
    // meet one.
    const std::optional<std::uint32_t> last_end = last_terminator(layout.texts);
    const auto check = [&](GuestField<std::uint32_t> text, bool optional) {
      const std::uint32_t offset = text.get();
      if (optional && offset == kAbsentTextOffset) return;
      // With an area of A, B, 0, C, D, 0, X the last terminator is at 5, so offset 3 passes and 6
      // is refused. An area without a terminator refuses every text that is present.
      if (!last_end || offset > *last_end) reject(text.address());
    };
    // The cells do not hold the addresses of their records yet, so two cursors follow the records
    // of all cells in step with the loop.
    std::uint32_t systems = data_ + kSystemsStart;
    std::uint32_t objects = data_ + layout.objects;
    for (std::int32_t c = 0; c < static_cast<std::int32_t>(kWorldCells); ++c) {
      const WorldEntry entry = cell(data_, c);
      check(entry.name(), true);
      for (std::int32_t i = 0; i < entry.system_count().get(); ++i) {
        const SystemEntry system = nth_record<SystemEntry>(systems, i);
        check(system.name(), false);
        check(system.display_name(), true);
        check(system.designated_planet(), true);
        check(system.override_text(), true);
      }
      for (std::int32_t i = 0; i < entry.object_count().get(); ++i)
        check(nth_record<CellObject>(objects, i).name(), false);
      // Moves on even past cells whose records are few or none, since the next cell's records
      // follow directly.
      systems += SystemEntry::kBytes * static_cast<std::uint32_t>(entry.system_count().get());
      objects += CellObject::kBytes * static_cast<std::uint32_t>(entry.object_count().get());
    }
    for (std::int32_t i = 0; i < layout.cell_feature_count; ++i)
      check(nth_record<CellFeature>(data_ + layout.cell_features, i).name(), false);
    for (std::int32_t i = 0; i < layout.system_feature_count; ++i)
      check(nth_record<SystemFeature>(data_ + layout.system_features, i).name(), false);
  }

 private:
  static bool is_cell(std::int32_t index) {
    return index >= 0 && index < static_cast<std::int32_t>(kWorldCells);
  }

  // The offset behind the records of every cell, counted by `count`.
  std::uint32_t after_cell_records(std::uint32_t start,
                                   GuestField<std::int32_t> (WorldEntry::*count)() const,
                                   std::uint32_t record_bytes) const {
    // Up to here the cursor is at most the size, so adding one 32-bit by 32-bit product cannot
    // overflow 64 bits.
    std::uint64_t cursor = start;
    for (std::int32_t c = 0; c < static_cast<std::int32_t>(kWorldCells); ++c) {
      const GuestField<std::int32_t> field = (cell(data_, c).*count)();
      const std::int32_t records = field.get();
      cursor += std::uint64_t{record_bytes} * static_cast<std::uint32_t>(records);
      // Tested cell by cell, so the failure names the first count that does not fit. A negative
      // count, added above as a large unsigned one, is refused here as well.
      if (records < 0 || cursor > size_) reject(field.address());
    }
    return static_cast<std::uint32_t>(cursor);
  }

  std::uint32_t after_records(std::uint32_t start, std::int32_t count, std::uint32_t record_bytes,
                              std::uint32_t count_offset) const {
    // Computed in 64 bits for the same reason as the cell records; the failure names the count,
    // not the records.
    const std::uint64_t end =
        start + std::uint64_t{record_bytes} * static_cast<std::uint32_t>(count);
    if (count < 0 || end > size_) reject(data_ + count_offset);
    return static_cast<std::uint32_t>(end);
  }

  std::int32_t count_at(std::uint32_t offset) const { return rds32(data_ + offset); }

  // The offset in the text area of its last terminator, if it has one.
  std::optional<std::uint32_t> last_terminator(std::uint32_t texts) const {
    // The offset stays one above the byte it tests, which lets the unsigned loop stop at the start
    // of the area. An empty area finds nothing.
    for (std::uint32_t offset = size_; offset > texts; --offset)
      if (rd8(data_ + offset - 1) == 0) return offset - 1 - texts;
    return std::nullopt;
  }

  [[noreturn]] void reject(std::uint32_t address) const {
    fail_malformed_resource(GameFn::world_tables_load, kWorldTablesName, address);
  }

  std::uint32_t data_;
  std::uint32_t size_;
};

// Turns an offset into an address by adding the area's start, so it may run only once on a field.
void relocate(GuestField<std::uint32_t> text, std::uint32_t texts) { text.set(text.get() + texts); }

void relocate_optional(GuestField<std::uint32_t> text, std::uint32_t texts) {
  text.set(text.get() == kAbsentTextOffset ? 0 : text.get() + texts);
}

// The fields that only the running game fills start empty, whatever the
// resource holds there: no feature, no generated bodies, no built text.
void clear_run_time_fields(std::uint32_t data, const TablesLayout& layout) {
  // Needs the systems and objects addresses already in the cells, and must precede link_features,
  // whose results it would erase.
  for (std::int32_t c = 0; c < static_cast<std::int32_t>(kWorldCells); ++c) {
    const WorldEntry entry = cell(data, c);
    entry.has_feature().set(0);
    entry.feature().set(0);
    for (std::int32_t i = 0; i < entry.system_count().get(); ++i) {
      const SystemEntry system = nth_record<SystemEntry>(entry.systems().get(), i);
      // Clears just the two feature bits; the other flags come from the resource and stay.
      system.flags().set(system.flags().get() & ~(kSystemHasFeature | kSystemFeatureSpecial));
      system.lines().set(0);
      system.planets().set(0);
      system.feature().set(0);
    }
    for (std::int32_t i = 0; i < entry.object_count().get(); ++i)
      nth_record<CellObject>(entry.objects().get(), i).lines().set(0);
  }
  for (std::int32_t i = 0; i < layout.cell_feature_count; ++i)
    nth_record<CellFeature>(data + layout.cell_features, i).lines().set(0);
  for (std::int32_t i = 0; i < layout.system_feature_count; ++i)
    nth_record<SystemFeature>(data + layout.system_features, i).lines().set(0);
}

// Stores each feature's address in the cell or system it names. When several features name the
// same cell, the last one remains.
void link_features(std::uint32_t data, const TablesLayout& layout) {
  for (std::int32_t i = 0; i < layout.cell_feature_count; ++i) {
    const CellFeature feature = nth_record<CellFeature>(data + layout.cell_features, i);
    const WorldEntry entry = cell(data, feature.cell().get());
    entry.feature().set(feature.address());
    entry.has_feature().set(1);
  }
  for (std::int32_t i = 0; i < layout.system_feature_count; ++i) {
    const SystemFeature feature = nth_record<SystemFeature>(data + layout.system_features, i);
    // The system is reached through its cell's systems address, with an index that check_features
    // has accepted.
    const SystemEntry system = nth_record<SystemEntry>(
        cell(data, feature.cell().get()).systems().get(), feature.system_index().get());
    std::uint8_t flags = system.flags().get() | kSystemHasFeature;
    if (feature.type().get() == kSpecialFeatureType) flags |= kSystemFeatureSpecial;
    system.flags().set(flags);
    // Value and type are copied into the system, so they can be read there without following the
    // feature address.
    system.feature_value().set(feature.value().get());
    system.feature_type().set(feature.type().get());
    system.feature().set(feature.address());
  }
}

// Replaces the text offsets of all records by addresses. Fields checked as required are always
// moved; the optional ones become 0 when absent.
void link_texts(std::uint32_t data, const TablesLayout& layout) {
  const std::uint32_t texts = data + layout.texts;
  for (std::int32_t c = 0; c < static_cast<std::int32_t>(kWorldCells); ++c) {
    const WorldEntry entry = cell(data, c);
    for (std::int32_t i = 0; i < entry.system_count().get(); ++i) {
      const SystemEntry system = nth_record<SystemEntry>(entry.systems().get(), i);
      relocate(system.name(), texts);
      relocate_optional(system.display_name(), texts);
      relocate_optional(system.designated_planet(), texts);
      relocate_optional(system.override_text(), texts);
    }
    for (std::int32_t i = 0; i < entry.object_count().get(); ++i) {
      const CellObject object = nth_record<CellObject>(entry.objects().get(), i);
      relocate(object.name(), texts);
      // A type the table holds no entry for gives no second name.
      object.second_name().set(
          object.has_known_type() ? rd32(kObjectTypeTable + 4 * std::uint32_t{object.kind().get()})
                                  : 0);
    }
    relocate_optional(entry.name(), texts);
  }
  for (std::int32_t i = 0; i < layout.cell_feature_count; ++i)
    relocate(nth_record<CellFeature>(data + layout.cell_features, i).name(), texts);
  for (std::int32_t i = 0; i < layout.system_feature_count; ++i)
    relocate(nth_record<SystemFeature>(data + layout.system_features, i).name(), texts);
}

}  // namespace

// Takes the guest address that receives the loaded tables. All checks finish before the first
// write, so later steps need no failure path of their own.
void world_tables_load(std::uint32_t table_pointer) {
  const GuestFrame size_word(4);
  // The loader writes the resource's size into this word, and the checks measure every part
  // against it.
  const std::uint32_t data =
      load_required_resource(GameFn::world_tables_load, kWorldTablesName, size_word.address());
  const TablesCheck check(data, rd32(size_word.address()));
  const TablesLayout layout = check.layout();
  check.check_features(layout);
  check.check_texts(layout);
  wr32(table_pointer, data);

  // Systems of all cells lie back to back in cell order: if cell 0 has 2 and cell 1 has 3, cell 1
  // starts 2 records in and cell 2 starts 5 in.
  std::uint32_t cursor = data + kSystemsStart;
  for (std::int32_t c = 0; c < static_cast<std::int32_t>(kWorldCells); ++c) {
    cell(data, c).systems().set(cursor);
    cursor += SystemEntry::kBytes * static_cast<std::uint32_t>(cell(data, c).system_count().get());
  }
  // The cursor is not reset, because the objects of all cells begin where the last cell's systems
  // end.
  for (std::int32_t c = 0; c < static_cast<std::int32_t>(kWorldCells); ++c) {
    cell(data, c).objects().set(cursor);
    cursor += CellObject::kBytes * static_cast<std::uint32_t>(cell(data, c).object_count().get());
  }
  // Clearing comes first so that the feature links survive it.
  clear_run_time_fields(data, layout);
  link_features(data, layout);
  link_texts(data, layout);
}

// Takes the low nine bits apart, three at a time from the lowest; 10 gives 2, 1 and 0. Higher bits
// are ignored.
void split_three_bit_fields(std::int32_t value, std::uint32_t first, std::uint32_t second,
                            std::uint32_t third) {
  wr32(first, static_cast<std::uint32_t>(value & 7));
  wr32(second, static_cast<std::uint32_t>((value >> 3) & 7));
  wr32(third, static_cast<std::uint32_t>((value >> 6) & 7));
}

// Answers 1 only if the few-bodies flag is clear and the class code is below the limit.
std::uint8_t test_entry_flag_and_level(std::uint32_t system) {
  const SystemEntry entry(system);
  return (entry.flags().get() & kSystemFewBodies) == 0 && entry.class_code().get() < kLevelLimit;
}

// Frees the built lines and zeroes the field, so a second call on the same record does nothing.
// The record's address is answered in either case.
std::uint32_t free_dialog_text(std::uint32_t record) {
  const WorldTextRecord text(record);
  if (text.lines().get() != 0) {
    game_call<GameFn::free_text_lines>(text.lines().get());
    text.lines().set(0);
  }
  return record;
}
