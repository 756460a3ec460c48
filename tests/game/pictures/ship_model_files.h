// A ship model of the size and make of the game's ships, as its files hold
// it: a hull of bands of textured quadrangles around the ship's length, its
// ends closed by fans of triangles, a texture table of three hull pictures
// and one shaded colour, and the pictures as GIF files. Model axes: x to
// the right, y down, z forward; the hull is symmetric about all three.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/bytes.h"

struct ShipModelFiles {
  // The hull's size along x, y and z.
  static constexpr float kBeam = 80.0F, kHeight = 40.0F, kLength = 160.0F;
  // 280 quadrangles in bands around the length, 40 triangles at the ends.
  static constexpr std::uint32_t kSegments = 20;  // quadrangles around a band
  static constexpr std::uint32_t kBands = 14;     // bands along the length

  struct Member {
    std::string name;
    Bytes file;
  };

  Bytes model;
  Bytes texture_table;
  // The GIF files that the texture table names.
  std::vector<Member> pictures;
};

// The files of a ship named `name`: its texture pictures are named `name`
// followed by the picture's number. A `palette` given (256 RGB triples of
// eight-bit levels) is the pictures' colour table in place of the builders'
// usual one.
ShipModelFiles build_ship_model_files(const std::string& name, const Bytes& palette = {});

// Serves the files as resource members from memory (memory_resources.h):
// the model as `name`.3D, the texture table as `name`.TEX, the pictures
// under their names.
void serve_ship_model_files(const ShipModelFiles& files, const std::string& name);
