// The object world's saved-game chunk as bytes, section by section: by
// default the chunk of an empty scene (an empty pool at clock 0, no pending
// actions, no objects, no events, no recorded texts) in location 3, scene 4.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/bytes.h"

// The record pool's section of an empty pool at `clock`.
Bytes empty_pool_section(std::int32_t clock = 0);
// Both pending-action sections without records.
Bytes empty_pending_sections();
// An object's 228-byte state record; the rest of the record is zero.
Bytes object_state_record(std::int32_t id);

struct SceneStateChunk {
  Bytes pool = empty_pool_section();
  std::uint8_t rebuild = 0;
  // The header's words in the chunk's order: +24, +8 (the acting object),
  // +4, +32 (the scene), +36 (the location), +40, +44, +48, +52, +56.
  std::array<std::int32_t, 10> header{0, -1, -1, 4, 3, 0, 0, 0, 0, 0};
  Bytes pending = empty_pending_sections();
  // The object state records of lists 2, 1 and 12.
  std::array<std::vector<Bytes>, 3> object_states;
  // {index, id} entries before the end entry {17, end_id}.
  std::vector<std::pair<std::int32_t, std::int32_t>> scene_lists;
  std::int32_t end_id = -1;
  // The trailer, the +188 object's id (at trailer +18) -1.
  Bytes trailer = empty_trailer();
  Bytes events = empty_event_sections();
  std::vector<std::string> texts;

  Bytes bytes() const;

  static Bytes empty_trailer();
  // The trailer naming the object `id` as the +188 object.
  static Bytes trailer_naming(std::int32_t id);
  static Bytes empty_event_sections();
};
