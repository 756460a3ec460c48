// The records of a location view's walk areas: the view table of the
// location, its `LocationView`s, the loaded `AreaTable` with its entries,
// `AreaRecord`s, vertices and links, and the `AreaFlagRecord`s that keep the
// enabled byte of every area of every view visited. All values are
// little-endian guest words.
#pragma once

#include <cstdint>

#include "game/records/location_record.h"
#include "runtime/machine/guest_record.h"

// `AreaVertex`: a corner of an area's outline and the scale (in 1/256, 256 =
// full size) at which a person standing there is drawn.
class AreaVertex : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 6;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int16_t> x() const { return field<std::int16_t>(0); }
  constexpr GuestField<std::int16_t> y() const { return field<std::int16_t>(2); }
  constexpr GuestField<std::int16_t> scale() const { return field<std::int16_t>(4); }
};

// `AreaLink`: a door to a neighbouring area through the edge from vertex e to
// vertex (e + 1) mod n of the area that holds the link.
class AreaLink : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 2;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int8_t> area_id() const { return field<std::int8_t>(0); }
  constexpr GuestField<std::int8_t> edge() const { return field<std::int8_t>(1); }
};

// `AreaRecord`: one walk area. A negative vertex count is an area without an
// outline, which holds no point; a negative link count means no links.
class AreaRecord : public GuestRecord {
 public:
  static constexpr std::uint32_t kHeaderBytes = 4;
  using GuestRecord::GuestRecord;

  // 1: a new view's flag record starts with the area enabled.
  constexpr GuestField<std::uint8_t> enabled_default() const { return field<std::uint8_t>(0); }
  // The route search's mark: 0 free, else the depth of the search + 1.
  constexpr GuestField<std::uint8_t> search_mark() const { return field<std::uint8_t>(1); }
  constexpr GuestField<std::int8_t> vertex_count() const { return field<std::int8_t>(3); }
  constexpr AreaVertex vertex(std::int32_t i) const {
    return record<AreaVertex>(kHeaderBytes + AreaVertex::kBytes * static_cast<std::uint32_t>(i));
  }
  // The link count follows the vertices.
  GuestField<std::int8_t> link_count() const { return field<std::int8_t>(links_offset()); }
  AreaLink link(std::int32_t k) const {
    return record<AreaLink>(links_offset() + 1 + AreaLink::kBytes * static_cast<std::uint32_t>(k));
  }

 private:
  std::uint32_t links_offset() const {
    return kHeaderBytes + AreaVertex::kBytes * static_cast<std::uint32_t>(vertex_count().get());
  }
};

// `AreaEntry`: an area's id and, once loaded, the guest address of its
// `AreaRecord` (in the resource the record's offset from the table's start).
class AreaEntry : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 8;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int32_t> id() const { return field<std::int32_t>(0); }
  constexpr GuestField<std::uint32_t> record_address() const { return field<std::uint32_t>(4); }
  AreaRecord area() const { return AreaRecord(record_address().get()); }
};

// `AreaTable`: the area resource of a view, loaded whole: the count, the
// entries, then the records.
class AreaTable : public GuestRecord {
 public:
  static constexpr std::uint32_t kEntriesOffset = 2;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int16_t> count() const { return field<std::int16_t>(0); }
  constexpr AreaEntry entry(std::int32_t k) const {
    return record<AreaEntry>(kEntriesOffset + AreaEntry::kBytes * static_cast<std::uint32_t>(k));
  }
};

// The loaded `AreaTable` of the current view; 0 when none is loaded.
inline GuestField<std::uint32_t> current_area_table() {
  return GuestField<std::uint32_t>(current_location() + kLocationAreas);
}

// The head of the `ListNode` list of `AreaFlagRecord`s.
inline GuestField<std::uint32_t> area_flag_records() {
  return GuestField<std::uint32_t>(current_location() + kLocationAreaFlags);
}

// `AreaFlagRecord`: the enabled bytes (1 enabled, 0 disabled) of the areas of
// one view of one location, in table order, followed by three zero bytes.
class AreaFlagRecord : public GuestRecord {
 public:
  static constexpr std::uint32_t kHeaderBytes = 12;
  // What a record holds beside its enabled bytes: the header and three zero
  // bytes; a saved game stores this many bytes more than the area count.
  static constexpr std::uint32_t kBytesBesideAreas = kHeaderBytes + 3;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int32_t> location() const { return field<std::int32_t>(0); }
  constexpr GuestField<std::int32_t> view() const { return field<std::int32_t>(4); }
  constexpr GuestField<std::int32_t> area_count() const { return field<std::int32_t>(8); }
  constexpr std::uint32_t enabled_address(std::int32_t k) const {
    return address() + kHeaderBytes + static_cast<std::uint32_t>(k);
  }
};

// `LocationView`: one view of a location: its palette and area resources and
// its spot sets of four spots each.
class LocationView : public GuestRecord {
 public:
  static constexpr std::int32_t kSpotsPerSet = 4;
  using GuestRecord::GuestRecord;

  // NUL-terminated resource names.
  constexpr std::uint32_t palette_name() const { return address() + 1; }
  constexpr std::uint32_t area_name() const { return address() + 15; }
  constexpr GuestField<std::uint8_t> spot_set_count() const { return field<std::uint8_t>(28); }
  constexpr GuestField<std::int16_t> spot_x(std::int32_t set, std::int32_t spot) const {
    return field<std::int16_t>(spot_offset(set, spot));
  }
  constexpr GuestField<std::int16_t> spot_y(std::int32_t set, std::int32_t spot) const {
    return field<std::int16_t>(spot_offset(set, spot) + 2);
  }

 private:
  static constexpr std::uint32_t spot_offset(std::int32_t set, std::int32_t spot) {
    return 31 + 18 * static_cast<std::uint32_t>(set) + 4 * static_cast<std::uint32_t>(spot);
  }
};

// The view table of a location (LocationRecord +208): a count, then entries
// of a view id and the guest address of its `LocationView`.
class ViewTable : public GuestRecord {
 public:
  static constexpr std::uint32_t kEntryBytes = 8;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int16_t> count() const { return field<std::int16_t>(0); }
  constexpr GuestField<std::int32_t> view_id(std::int32_t k) const {
    return field<std::int32_t>(2 + kEntryBytes * static_cast<std::uint32_t>(k));
  }
  constexpr GuestField<std::uint32_t> view(std::int32_t k) const {
    return field<std::uint32_t>(6 + kEntryBytes * static_cast<std::uint32_t>(k));
  }
};

// The view table of the current location.
inline ViewTable current_view_table() { return ViewTable(rd32(current_location() + kLocationSpots)); }
