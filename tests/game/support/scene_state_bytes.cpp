/*
 * Builds the saved chunk of an object world for tests that load or compare one. `bytes` joins the
 * sections in a fixed order, putting marker words before several of them, so a test alters one
 * member of `SceneStateChunk` and the rest stays that of an empty scene.
 */
#include "tests/game/support/scene_state_bytes.h"

#include "tests/game/support/event_bytes.h"
#include "tests/game/support/field_bytes.h"

namespace {

constexpr std::size_t kObjectStateBytes = 228;
constexpr std::size_t kTrailerBytes = 42;
constexpr std::size_t kTrailerObjectId = 18;

// The cast keeps the low 32 bits, so -1 is written as FF FF FF FF.
void put_chunk_word(Bytes& out, std::int64_t value) { put_le(out, static_cast<std::uint32_t>(value), 4); }

}  // namespace

Bytes empty_pool_section(std::int32_t clock) {
  Bytes out;
  put_chunk_word(out, 0x01010101);
  put_chunk_word(out, clock);
  put_chunk_word(out, -1);
  return out;
}

Bytes empty_pending_sections() {
  Bytes out;
  put_chunk_word(out, 0x40404040);
  put_chunk_word(out, 0);
  put_chunk_word(out, 0x04040404);
  put_chunk_word(out, 0);
  return out;
}

Bytes object_state_record(std::int32_t id) {
  return FieldBytes(kObjectStateBytes).set(0, 4, id).set(4, 4, 2).bytes();
}

Bytes SceneStateChunk::empty_trailer() { return trailer_naming(-1); }

Bytes SceneStateChunk::trailer_naming(std::int32_t id) {
  return FieldBytes(kTrailerBytes).set(kTrailerObjectId, 4, id).bytes();
}

Bytes SceneStateChunk::empty_event_sections() { return event_sections({}, {}); }

Bytes SceneStateChunk::bytes() const {
  Bytes out = pool;
  put_chunk_word(out, 0x10101010);
  out.push_back(rebuild);
  for (const std::int32_t word : header) put_chunk_word(out, word);
  append(out, pending);
  put_chunk_word(out, 0x02020202);
  for (const std::vector<Bytes>& run : object_states) {
    for (const Bytes& record : run) append(out, record);
    // Each run is closed by a record with id -1, even an empty one, so there are three end records
    // whatever the lists hold.
    append(out, FieldBytes(kObjectStateBytes).set(0, 4, -1).bytes());
  }
  put_chunk_word(out, 0x20202020);
  for (const auto& [index, id] : scene_lists) {
    put_chunk_word(out, index);
    put_chunk_word(out, id);
  }
  put_chunk_word(out, 17);
  put_chunk_word(out, end_id);
  append(out, trailer);
  append(out, events);
  for (const std::string& text : texts) {
    // The length counts the closing zero: "abc" is written as 4, its three characters and a 0. The
    // -1 after the loop stands where another length would and ends the texts.
    put_chunk_word(out, static_cast<std::int64_t>(text.size()) + 1);
    append(out, text);
    out.push_back(0);
  }
  put_chunk_word(out, -1);
  return out;
}
