// Saved-game chunks of the dialogue engine written to and read from a real
// stream of the library: a file below the game root, the game's allocation
// as the guarded heap fake (a write outside a block fails the test) and the
// shell service fakes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/registry/registry.h"
#include "tests/game/crt/crt_test.h"
#include "tests/game/support/game_function_fakes.h"

// The dialogue engine's state as a test compares it: the nine globals of
// the tables, each table's used bytes, the history's blocks in order and the
// voice-name buffers.
struct DialogueSnapshot {
  std::vector<std::uint32_t> globals;
  std::vector<std::string> tables;
  std::vector<std::string> history;
  std::vector<std::string> voice_names;
  friend bool operator==(const DialogueSnapshot&, const DialogueSnapshot&) = default;
};
DialogueSnapshot dialogue_snapshot();

// The little-endian bytes of a 32-bit word, as a chunk holds them.
std::string chunk_word(std::uint32_t value);

class ChunkFileTest : public CrtTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // What the serializer writes into an empty file; the serializers are
  // called through the map, as the saved-game chunk table calls them.
  std::string write_chunk(GameFn serializer);
  // Reads a chunk of `size` bytes from a file that holds `file`: the result
  // and where the stream stopped.
  struct ChunkRead {
    std::int32_t result;
    std::int32_t position;
  };
  ChunkRead read_chunk(GameFn serializer, const std::string& file, std::int32_t size);
  ChunkRead read_chunk(GameFn serializer, const std::string& file) {
    return read_chunk(serializer, file, static_cast<std::int32_t>(file.size()));
  }

 private:
  GameFunctionFakes fakes_;
};
