// The object world's saved-game chunk written to and read from a real stream
// of the library. Objects come from a fixture "loader": an id resolves to the
// loaded record, or to a new one made as its description would make it
// (`described_object`) when it has one, and unloading forgets them all. The neighbours that
// draw, place, run dialogues and keep the panel are recorded fakes; the
// lists, the record pool, the pending actions, the event sections and the
// chunk's own functions are real; the heap
// is the guarded one, so a write outside a block fails the test.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/records/location_record.h"
#include "tests/game/crt/crt_test.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/support/bytes.h"

inline constexpr std::uint32_t kSceneStateLocation = 0xA20000;
// Short for the location record in the tests' offsets.
inline constexpr std::uint32_t L = kSceneStateLocation;
inline constexpr std::int32_t kSavedLocation = 3;
inline constexpr std::int32_t kSavedScene = 4;

// An object's id in the saved location.
constexpr std::int32_t saved_object_id(std::int32_t n) { return (kSavedLocation << 16) | n; }

// The little-endian bytes of a 32-bit word, as a chunk holds them.
std::string chunk_word(std::uint32_t value);
// Bytes as the text of a file.
inline std::string chunk_text(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

class SceneStateTest : public CrtTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The loaded object of `id`, loading it when it is not.
  std::uint32_t object(std::int32_t id);
  // The loaded object of `id`, 0 when there is none.
  std::uint32_t loaded(std::int32_t id) const;
  // The ids of the loaded objects.
  std::vector<std::int32_t> loaded_ids() const;
  // Forgets every loaded object, as unloading them all does.
  void unload_all() { loaded_.clear(); }
  // Which ids have a description to load them from (every id unless a test
  // says otherwise); loading one that has none ends the game.
  static void describe_only(std::function<bool(std::int32_t)> described);

  void set_list(LocationList list, const std::vector<std::int32_t>& ids);
  static std::vector<std::int32_t> list_ids(LocationList list);
  // Appends a recorded conversation text to the location.
  static void record_text(const std::string& text);
  static std::vector<std::string> recorded_texts();

  // The chunk as the serializer writes it, called through the map as the
  // chunk table calls it.
  std::string save_chunk();
  // The serializer's result when it saves into a stream open only for reading.
  std::int32_t save_into_read_only_file();
  // The serializer's result for a chunk of `size` bytes at the start of a
  // file holding `file`, and where the stream stopped.
  struct ChunkRead {
    std::int32_t result;
    std::int32_t position;
  };
  ChunkRead load_chunk(const std::string& file, std::int32_t size);
  ChunkRead load_chunk(const std::string& file) {
    return load_chunk(file, static_cast<std::int32_t>(file.size()));
  }

  std::vector<RecordedCall> calls_of(GameFn function) const {
    return neighbours_.calls_of(function);
  }
  // Fakes a neighbour (recording its first seven words) with an action.
  void fake(GameFn function, GameCallRecorder::Action action = {});

  GameCallRecorder neighbours_;

 private:
  std::uint32_t make_object(std::int32_t id);

  GameFunctionFakes fakes_;
  std::map<std::int32_t, std::uint32_t> loaded_;
  std::uint32_t next_record_ = 0;
};

// The object's state record as the chunk's writer fills it.
Bytes full_state(std::uint32_t object);
// The listed records of the pool: each record's bytes but its link word.
std::vector<Bytes> pool_records();

// The fields that loading an object from its description gives it here: a
// name and a text of its own, not placed, no sprite, no timer.
void describe_object(std::uint32_t record, std::int32_t id);
