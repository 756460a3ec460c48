// A reference of the frame decoder written pixel by pixel from its formulas,
// on a host copy of what the decoder writes: the four plane buffers, the
// block state map, the motion vector table and the buffer fields of the
// `MovieOutput` record. It reads the tables and the frame from guest memory
// and knows only valid streams. Beside it, the pictures that the screen
// output draws from the decoded planes.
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

// The frame of the planes drawn on `screen` at `offset` as the test computes
// it: 8-bit through the inverse colour map at `map`, else 16-bit (T(U) << 11
// | S(Y) << 5 | T(V)); with `states`, the blocks whose state says unchanged
// keep what the screen showed, but for the block rows cut by a bank end.
void draw_movie_picture(std::vector<std::uint8_t>& screen, std::uint32_t pitch,
                        std::uint32_t offset, const std::vector<std::uint8_t>& luma,
                        const std::vector<std::uint8_t>& chroma, std::uint32_t map,
                        const std::vector<std::uint8_t>* states);
// A grey movie's luma plane drawn the same way on an 8-bit `screen`: the
// top six bits of each pixel on from colour `first`.
void draw_grey_movie_picture(std::vector<std::uint8_t>& screen, std::uint32_t pitch,
                             std::uint32_t offset, const std::vector<std::uint8_t>& luma,
                             std::uint8_t first, const std::vector<std::uint8_t>* states);
