// A saved game is loaded in two passes over its chunks. The checking pass
// calls every chunk's serializer to read its chunk while this flag is set:
// the serializer then reads its whole chunk and checks it (lengths, counts,
// tags, indexes, texts, end markers), changes nothing of the running game
// (guest or native state) and answers a negative result for a chunk it would
// refuse. Only when every chunk passed does the applying pass tear the running
// game down and call the serializers again, flag clear, to read and apply the
// same bytes; applying a checked chunk cannot fail for a reason the check
// could have seen.
#pragma once

#include <cstdint>

// True while the checking pass of a load runs.
bool saved_game_checking();

// Sets the flag for its lifetime (the checking pass of `load_game`, or a test
// that runs a serializer's check alone).
class SavedGameCheckingPass {
 public:
  SavedGameCheckingPass();
  ~SavedGameCheckingPass();
  SavedGameCheckingPass(const SavedGameCheckingPass&) = delete;
  SavedGameCheckingPass& operator=(const SavedGameCheckingPass&) = delete;

 private:
  bool outer_;
};

// Reads and drops `count` bytes of the stream, for a check that has no use
// for them; false when the stream ends first.
bool pass_over_saved_bytes(std::uint32_t stream, std::uint64_t count);
