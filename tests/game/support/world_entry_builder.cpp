/*
 * Serialises a plan of cells, systems, objects and features into resource bytes, and can also
 * place those bytes in guest memory and link them. The records are written in ascending cell order
 * with their texts collected on the side, and the text area goes last. The layout and offset
 * functions compute positions from the plan by the same order, so a change to the writing order
 * has to be made in both. Linking then turns text offsets into addresses and fills in the pointers
 * between records.
 */
#include "tests/game/support/world_entry_builder.h"

#include "runtime/machine/guest_memory.h"

namespace {

// Stored in place of an offset when an optional text is absent; relocate() turns it into a null
// pointer.
constexpr std::uint32_t kNoText = 0xFFFFFFFF;
// Guest address of a table of dwords indexed by an object's kind byte.
constexpr std::uint32_t kObjectTypeTable = 0x560458;
constexpr std::uint32_t kSystemsStart = kWorldCells * WorldEntry::kBytes;

// The text area as it grows: each text with its terminator.
class TextArea {
 public:
  // The offset is taken before the text is appended, so it is relative to the area's start: after
  // "Vela" at 0, with its terminator, the next text lies at 5. Equal texts are stored again, not
  // shared.
  std::uint32_t add(const std::string& text) {
    const auto offset = static_cast<std::uint32_t>(bytes_.size());
    append(bytes_, text);
    bytes_.push_back(0);
    return offset;
  }
  std::uint32_t add(const std::optional<std::string>& text) { return text ? add(*text) : kNoText; }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

// A record of `size` zero bytes whose fields are set by offset.
class RecordBytes {
 public:
  explicit RecordBytes(std::uint32_t size) : bytes_(size, 0) {}
  // Writes the low `width` bytes of the value, lowest first: 0x1234 with width 2 becomes 34 12.
  // Returning the record lets the calls be chained.
  RecordBytes& set(std::uint32_t offset, std::uint32_t value, std::uint32_t width = 4) {
    for (std::uint32_t i = 0; i < width; ++i)
      bytes_[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return *this;
  }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

std::int32_t systems_of(const WorldEntryPlan& plan, std::int32_t cell) {
  const auto found = plan.cells.find(cell);
  return found == plan.cells.end() ? 0 : static_cast<std::int32_t>(found->second.systems.size());
}

std::int32_t objects_of(const WorldEntryPlan& plan, std::int32_t cell) {
  const auto found = plan.cells.find(cell);
  return found == plan.cells.end() ? 0 : static_cast<std::int32_t>(found->second.objects.size());
}

// Sums `count`, which is systems_of or objects_of, over the cells below `cell`. Passing
// kWorldCells gives the total for the whole plan.
std::uint32_t records_before(const WorldEntryPlan& plan, std::int32_t cell,
                             std::int32_t (*count)(const WorldEntryPlan&, std::int32_t)) {
  std::uint32_t records = 0;
  for (std::int32_t c = 0; c < cell; ++c) records += static_cast<std::uint32_t>(count(plan, c));
  return records;
}

// Bytes that no call sets stay zero. The chained calls run from left to right, so a system's texts
// enter the text area in the order name, display name, designated planet, override text.
Bytes system_record(const SystemPlan& system, TextArea& texts) {
  RecordBytes record(SystemEntry::kBytes);
  record.set(4, static_cast<std::uint16_t>(system.place), 2)
      .set(6, system.type, 1)
      .set(8, system.seed)
      .set(12, static_cast<std::uint32_t>(system.key[0]))
      .set(16, static_cast<std::uint32_t>(system.key[1]))
      .set(20, static_cast<std::uint32_t>(system.key[2]))
      .set(28, texts.add(system.name))
      .set(32, system.flags, 1)
      .set(36, static_cast<std::uint16_t>(system.class_code), 2)
      .set(38, static_cast<std::uint16_t>(system.tenths), 2)
      .set(40, static_cast<std::uint16_t>(system.spacing_base), 2)
      .set(48, texts.add(system.display_name))
      .set(52, texts.add(system.designated_planet))
      .set(56, texts.add(system.override_text));
  return record.bytes();
}

Bytes object_record(const CellObjectPlan& object, TextArea& texts) {
  RecordBytes record(CellObject::kBytes);
  record.set(4, static_cast<std::uint16_t>(object.place), 2)
      .set(6, object.kind, 1)
      .set(8, object.seed)
      .set(12, static_cast<std::uint32_t>(object.position[0]))
      .set(16, static_cast<std::uint32_t>(object.position[1]))
      .set(20, static_cast<std::uint32_t>(object.position[2]))
      .set(28, texts.add(object.name))
      .set(32, static_cast<std::uint16_t>(object.quantity), 2);
  return record.bytes();
}

// The resource's records and texts, in the order the resource holds them.
Bytes resource_bytes(const WorldEntryPlan& plan) {
  TextArea texts;
  Bytes out;
  // Every cell gets an entry, even one that the plan doesn't mention, because the systems begin at
  // the fixed offset kSystemsStart.
  for (std::int32_t c = 0; c < static_cast<std::int32_t>(kWorldCells); ++c) {
    const auto found = plan.cells.find(c);
    RecordBytes entry(WorldEntry::kBytes);
    entry.set(0, static_cast<std::uint32_t>(c))
        .set(4, static_cast<std::uint32_t>(systems_of(plan, c)))
        .set(8, static_cast<std::uint32_t>(objects_of(plan, c)))
        .set(32, found == plan.cells.end() ? kNoText : texts.add(found->second.name));
    append(out, entry.bytes());
  }
  // The map runs in ascending cell order, which is the order that records_before() assumes. Cell
  // keys have to lie from 0 to kWorldCells - 1: others would be written here but not be counted in
  // any entry or offset.
  for (const auto& [index, cell] : plan.cells)
    for (const SystemPlan& system : cell.systems) append(out, system_record(system, texts));
  for (const auto& [index, cell] : plan.cells)
    for (const CellObjectPlan& object : cell.objects) append(out, object_record(object, texts));
  // These two counts are the 8 bytes that layout() adds between the objects and the cell features.
  put_le(out, static_cast<std::uint32_t>(plan.cell_features.size()), 4);
  put_le(out, static_cast<std::uint32_t>(plan.system_features.size()), 4);
  for (const CellFeaturePlan& feature : plan.cell_features) {
    RecordBytes record(CellFeature::kBytes);
    record.set(4, static_cast<std::uint16_t>(feature.place), 2)
        .set(6, feature.type, 1)
        .set(12, static_cast<std::uint32_t>(feature.position[0]))
        .set(16, static_cast<std::uint32_t>(feature.position[1]))
        .set(20, static_cast<std::uint32_t>(feature.position[2]))
        .set(28, texts.add(feature.name))
        .set(32, static_cast<std::uint32_t>(feature.cell));
    append(out, record.bytes());
  }
  for (const SystemFeaturePlan& feature : plan.system_features) {
    RecordBytes record(SystemFeature::kBytes);
    record.set(4, static_cast<std::uint16_t>(feature.place), 2)
        .set(6, feature.type, 1)
        .set(28, texts.add(feature.name))
        .set(32, static_cast<std::uint16_t>(feature.cell), 2)
        .set(34, static_cast<std::uint8_t>(feature.system), 1)
        .set(35, feature.value, 1);
    append(out, record.bytes());
  }
  // The texts can only follow once every record is built, since building the records is what fills
  // the area.
  append(out, texts.bytes());
  return out;
}

// Changes a stored text offset into an address in place: with the texts at 0x1000, offset 5
// becomes 0x1005. Pass `optional` for fields that may hold kNoText, which become 0; without it the
// marker would be taken for an offset.
void relocate(std::uint32_t field, std::uint32_t texts, bool optional) {
  const std::uint32_t offset = rd32(field);
  wr32(field, optional && offset == kNoText ? 0 : offset + texts);
}

}  // namespace

Bytes WorldEntryPlan::resource() const { return resource_bytes(*this); }

// Each part starts where the one before it ends, so a part without records has the same offset as
// its successor. The size is measured by building the resource, because the length of the texts is
// not computed here.
WorldEntryLayout WorldEntryPlan::layout() const {
  WorldEntryLayout layout{};
  layout.objects =
      kSystemsStart + SystemEntry::kBytes * records_before(*this, kWorldCells, systems_of);
  layout.feature_counts =
      layout.objects + CellObject::kBytes * records_before(*this, kWorldCells, objects_of);
  layout.cell_features = layout.feature_counts + 8;
  layout.system_features =
      layout.cell_features + CellFeature::kBytes * static_cast<std::uint32_t>(cell_features.size());
  layout.texts = layout.system_features +
                 SystemFeature::kBytes * static_cast<std::uint32_t>(system_features.size());
  layout.size = static_cast<std::uint32_t>(resource().size());
  return layout;
}

// The index isn't checked against the cell's count. Index 0 of a cell without systems gives the
// place where the next cell's systems begin.
std::uint32_t system_offset(const WorldEntryPlan& plan, std::int32_t cell, std::int32_t index) {
  return kSystemsStart + SystemEntry::kBytes * (records_before(plan, cell, systems_of) +
                                                static_cast<std::uint32_t>(index));
}

std::uint32_t cell_object_offset(const WorldEntryPlan& plan, std::int32_t cell,
                                 std::int32_t index) {
  return plan.layout().objects + CellObject::kBytes * (records_before(plan, cell, objects_of) +
                                                       static_cast<std::uint32_t>(index));
}

// Within each cell the entry's pointers are set first, since linked_system() and
// linked_cell_object() find the records through them. The features come after all cells because
// they write into entries and systems that must already be reachable.
std::uint32_t place_world_tables(const WorldEntryPlan& plan, std::uint32_t address) {
  const Bytes bytes = plan.resource();
  guest_copy_in(address, bytes.data(), bytes.size());
  const WorldEntryLayout layout = plan.layout();
  const std::uint32_t texts = address + layout.texts;
  for (std::int32_t c = 0; c < static_cast<std::int32_t>(kWorldCells); ++c) {
    const WorldEntry entry = nth_record<WorldEntry>(address, c);
    // A cell without systems or objects still gets both addresses; only its counts of zero tell
    // that nothing of its own lies there.
    entry.systems().set(address + system_offset(plan, c, 0));
    entry.objects().set(address + layout.objects +
                        CellObject::kBytes * records_before(plan, c, objects_of));
    relocate(entry.name().address(), texts, true);
    for (std::int32_t i = 0; i < systems_of(plan, c); ++i) {
      const SystemEntry system = linked_system(address, c, i);
      relocate(system.name().address(), texts, false);
      for (const auto field :
           {system.display_name(), system.designated_planet(), system.override_text()})
        relocate(field.address(), texts, true);
    }
    for (std::int32_t i = 0; i < objects_of(plan, c); ++i) {
      const CellObject object = linked_cell_object(address, c, i);
      relocate(object.name().address(), texts, false);
      // The kind is used directly as the index: 'A' is 65, so the value is read at 0x560458 + 260
      // = 0x56055C.
      object.second_name().set(rd32(kObjectTypeTable + 4 * std::uint32_t{object.kind().get()}));
    }
  }
  for (std::size_t i = 0; i < plan.cell_features.size(); ++i) {
    const CellFeature feature =
        nth_record<CellFeature>(address + layout.cell_features, static_cast<std::int32_t>(i));
    relocate(feature.name().address(), texts, false);
    // The cell number stored in the feature selects the entry. If two features name the same cell,
    // the entry keeps the address of the later one.
    const WorldEntry entry = nth_record<WorldEntry>(address, feature.cell().get());
    entry.feature().set(feature.address());
    entry.has_feature().set(1);
  }
  for (std::size_t i = 0; i < plan.system_features.size(); ++i) {
    const SystemFeature feature =
        nth_record<SystemFeature>(address + layout.system_features, static_cast<std::int32_t>(i));
    relocate(feature.name().address(), texts, false);
    const SystemEntry system =
        linked_system(address, feature.cell().get(), feature.system_index().get());
    // The feature bits are added to the flags that the plan gave the system. With several features
    // on one system the last one supplies value, type and address, while a special bit set by an
    // earlier one stays.
    std::uint8_t flags = system.flags().get() | kSystemHasFeature;
    if (feature.type().get() == kSpecialFeatureType) flags |= kSystemFeatureSpecial;
    system.flags().set(flags);
    system.feature_value().set(feature.value().get());
    system.feature_type().set(feature.type().get());
    system.feature().set(feature.address());
  }
  wr32(kWorldTablesPointer, address);
  return address;
}

// Follows the pointer held in the cell's entry, so it works only after that pointer has been set,
// and it does not check the index against the cell's count.
SystemEntry linked_system(std::uint32_t tables, std::int32_t cell, std::int32_t index) {
  return nth_record<SystemEntry>(nth_record<WorldEntry>(tables, cell).systems().get(), index);
}

CellObject linked_cell_object(std::uint32_t tables, std::int32_t cell, std::int32_t index) {
  return nth_record<CellObject>(nth_record<WorldEntry>(tables, cell).objects().get(), index);
}
