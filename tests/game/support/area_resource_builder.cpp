/*
 * Serialises area plans into the little-endian bytes of the walk-area resource and of the saved
 * flag chunk, and pokes the heading table. The resource is written in one pass because
 * area_record_offset works out each record's position from the sizes of those before it. Both
 * therefore rely on area_record giving the same bytes each time.
 */
#include "tests/game/support/area_resource_builder.h"

#include <numbers>
#include <stdexcept>

#include "game/locations/walking.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::size_t kEntryBytes = 8;
constexpr std::int8_t kNoOutline = -1;

// Appends the low bytes of the value, lowest first: 0x1234 in two bytes becomes 34 12.
void put_area_word(Bytes& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

Bytes area_record(const AreaPlan& area) {
  // Counts are stored as signed bytes in which a negative value means no outline, so 127 is the
  // most that can be written.
  if (area.vertices.size() > 127 || area.links.size() > 127)
    throw std::invalid_argument("an area holds at most 127 vertices and 127 links");
  Bytes out = {area.enabled, 0, 0};
  if (!area.outline) {
    out.push_back(static_cast<std::uint8_t>(kNoOutline));
    return out;
  }
  out.push_back(static_cast<std::uint8_t>(area.vertices.size()));
  for (const AreaVertexPlan& vertex : area.vertices) {
    put_area_word(out, static_cast<std::uint16_t>(vertex.x), 2);
    put_area_word(out, static_cast<std::uint16_t>(vertex.y), 2);
    put_area_word(out, static_cast<std::uint16_t>(vertex.scale), 2);
  }
  out.push_back(static_cast<std::uint8_t>(area.links.size()));
  for (const AreaLinkPlan& link : area.links) {
    out.push_back(static_cast<std::uint8_t>(link.area_id));
    out.push_back(static_cast<std::uint8_t>(link.edge));
  }
  return out;
}

std::vector<AreaVertexPlan> rectangle(std::int16_t x1, std::int16_t y1, std::int16_t x2,
                                      std::int16_t y2, std::int16_t scale) {
  return {{x1, y1, scale}, {x2, y1, scale}, {x2, y2, scale}, {x1, y2, scale}};
}

// The first record follows the two-byte count and eight bytes per area. With two areas it starts
// at 18; if it has four vertices and one link it takes 4 + 24 + 1 + 2 = 31 bytes, so the second
// starts at 49.
std::uint32_t area_record_offset(const std::vector<AreaPlan>& areas, std::size_t k) {
  if (k >= areas.size()) throw std::invalid_argument("no such area");
  std::size_t offset = 2 + kEntryBytes * areas.size();
  for (std::size_t i = 0; i < k; ++i) offset += area_record(areas[i]).size();
  return static_cast<std::uint32_t>(offset);
}

Bytes area_resource(const std::vector<AreaPlan>& areas) {
  // The limit is the largest signed 16-bit count.
  if (areas.size() > 0x7FFF) throw std::invalid_argument("too many areas");
  Bytes out;
  put_area_word(out, static_cast<std::uint32_t>(areas.size()), 2);
  for (std::size_t k = 0; k < areas.size(); ++k) {
    put_area_word(out, static_cast<std::uint32_t>(areas[k].id), 4);
    put_area_word(out, area_record_offset(areas, k), 4);
  }
  for (const AreaPlan& area : areas) {
    const Bytes record = area_record(area);
    out.insert(out.end(), record.begin(), record.end());
  }
  return out;
}

Bytes area_flag_record(const AreaFlagPlan& record) {
  Bytes out;
  put_area_word(out, static_cast<std::uint32_t>(record.location), 4);
  put_area_word(out, static_cast<std::uint32_t>(record.view), 4);
  put_area_word(out, static_cast<std::uint32_t>(record.enabled.size()), 4);
  out.insert(out.end(), record.enabled.begin(), record.enabled.end());
  out.insert(out.end(), 3, 0);
  return out;
}

Bytes area_flag_chunk(const std::vector<AreaFlagPlan>& records) {
  Bytes out;
  for (const AreaFlagPlan& record : records) {
    const Bytes bytes = area_flag_record(record);
    put_area_word(out, static_cast<std::uint32_t>(bytes.size()), 4);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  // The end mark stands where the next record's byte count would, so an empty list gives just
  // these four bytes.
  put_area_word(out, 0xFFFFFFFF, 4);
  return out;
}

void poke_compass_headings() {
  kDegreesNumerator.set(180.0);
  kDegreesDenominator.set(std::numbers::pi);
  for (std::uint32_t i = 0; i < kHeadingEntries; ++i) {
    // Each entry holds its upper limit first and its direction code four bytes on.
    wr32(kHeadingTable + kHeadingEntryBytes * i, static_cast<std::uint32_t>(kCompassSectorLimits[i]));
    wr32(kHeadingTable + kHeadingEntryBytes * i + 4, i);
  }
}
