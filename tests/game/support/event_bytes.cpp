/*
 * Builds event records in two steps, a zero-filled header with its fields set and then, for
 * created records, the data behind it, and wraps the results in the two marked sections of a save.
 */
#include "tests/game/support/event_bytes.h"

#include <array>

namespace {

// Indexed by kind, so the order matters: kind 2, the proximity record, has 40 bytes.
constexpr std::array<std::size_t, 4> kHeaderBytesOfKind = {24, 32, 40, 28};

}  // namespace

FieldBytes event_header(std::uint32_t kind, std::uint32_t id, std::uint8_t context,
                        std::uint8_t active) {
  FieldBytes header(kind < kHeaderBytesOfKind.size() ? kHeaderBytesOfKind[kind] : 24);
  // Byte 4 stays 0 here; created_event later puts the data size there.
  header.set(0, 4, id).set(6, 1, context).set(8, 4, kind).set(16, 1, active);
  return header;
}

FieldBytes proximity_event_due_inside(const ProximityEvent& event) {
  FieldBytes record = event_header(2, event.id, event.context, event.active);
  record.set(12, 4, event.object)
      .set(24, 2, event.radius)
      .set(28, 4, event.mover)
      .set(32, 4, event.target)
      .set(36, 1, 1);
  return record;
}

Bytes created_event(const FieldBytes& header, const Bytes& data) {
  // The size goes into a single byte, so 255 is the largest that survives: 256 bytes of data would
  // store 0, the same as no data.
  Bytes record = FieldBytes(header).set(4, 1, static_cast<std::int64_t>(data.size())).bytes();
  append(record, data);
  return record;
}

Bytes event_sections(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& changed,
                     const Bytes& created) {
  Bytes out;
  put_le(out, 0x30303030, 4);
  put_le(out, static_cast<std::uint32_t>(changed.size()), 4);
  for (const auto& [id, active] : changed) {
    put_le(out, id, 4);
    put_le(out, active, 4);
  }
  put_le(out, 0x06060606, 4);
  put_le(out, 0x03030303, 4);
  // This is the length in bytes of all created records together, whereas the first section counts
  // its entries.
  put_le(out, static_cast<std::uint32_t>(created.size()), 4);
  append(out, created);
  put_le(out, 0x06060606, 4);
  return out;
}
