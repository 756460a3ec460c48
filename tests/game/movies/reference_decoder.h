// A reference of the frame decoder written pixel by pixel from its formulas,
// on a host copy of what the decoder writes: the four plane buffers, the
// block state map, the motion vector table and the buffer fields of the
// `MovieOutput` record. It reads the tables and the frame from guest memory
// and knows only valid streams.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct MovieModel {
  // Plane bytes by the address of their `DescriptorEntry`.
  std::map<std::uint32_t, std::vector<std::uint8_t>> planes;
  std::vector<std::uint8_t> states;
  std::vector<std::uint8_t> vectors;
  std::uint32_t luma_output = 0, luma_reference = 0, chroma_output = 0, chroma_reference = 0;
  std::uint8_t buffer_pair = 0;

  // The decoder's state as guest memory holds it now.
  static MovieModel capture();
  // Where this model and `other` first differ, or empty.
  std::string first_difference(const MovieModel& other) const;
};

// Decodes the frame that the current `MovieFrameRecord` names, as the
// decoder does, into `model`.
void reference_decode(MovieModel& model);
