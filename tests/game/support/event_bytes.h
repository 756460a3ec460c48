// Timed event records as the initial-events resource and the saved sections
// hold them: a header of the kind's size written field by field, created
// records with their data areas, and the two saved sections around them.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "tests/game/support/field_bytes.h"

// A header of `kind` (0 to 3; another kind gives 24 bytes) with its id, its
// context and its active flag.
FieldBytes event_header(std::uint32_t kind, std::uint32_t id, std::uint8_t context = 0,
                        std::uint8_t active = 1);
// A proximity record (kind 2), due while its mover is within `radius` of
// its target (or, without one (-1), of the point 0, 0, 0); when due, its
// `object` acts.
struct ProximityEvent {
  std::uint32_t id;
  std::uint8_t context;
  std::uint8_t active;
  std::int32_t object;
  std::int16_t radius;
  std::int32_t mover;
  std::int32_t target;
};
FieldBytes proximity_event_due_inside(const ProximityEvent& event);
// A created record: the header with its created mark, then `data`.
Bytes created_event(const FieldBytes& header, const Bytes& data);
// Both saved sections: the changed records as {id, active}, then the
// created records' bytes.
Bytes event_sections(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& changed,
                     const Bytes& created);
