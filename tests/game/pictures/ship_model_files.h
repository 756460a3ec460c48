// A ship model of the size and make of the game's ships, as its files hold
// it: a hull of bands of textured quadrangles around the ship's length, its
// ends closed by fans of triangles, a texture table of three hull pictures
// and one shaded colour, and the pictures as files of the three formats
// that texture pictures come in (GIF, ILBM, PCX). Model axes: x to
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
  // The picture files that the texture table names.
  std::vector<Member> pictures;
};

// An opaque material of the hull's panels: its colour (15 bits) and face
// kind with its flags, as a texture table entry holds them; a textured one
// shows one of the hull's plate pictures. (A ship's translucency is its
// fade, which the game puts into every face before drawing it.)
struct HullPanel {
  std::uint32_t colour = 0;
  std::uint32_t kind_and_flags = 0;
  bool textured = false;
};

// The panels of a hull made of several materials: band b's quadrangle at
// segment s takes material (b x per_band + s mod per_band) mod the count, so
// that each band shows per_band materials in turn around its ring.
struct HullPanels {
  std::vector<HullPanel> materials;
  std::uint32_t per_band = 1;
};

// The files of a ship named `name`: its texture pictures are named `name`
// followed by the picture's number. A `palette` given (256 RGB triples of
// eight-bit levels) is the pictures' colour table in place of the builders'
// usual one. With `panels` the bands of the hull are made of those
// materials (the texture table's entries after the usual ones), without
// them of the plates and the shaded stripe.
ShipModelFiles build_ship_model_files(const std::string& name, const Bytes& palette = {},
                                      const HullPanels& panels = {});

// Serves the files as resource members from memory (memory_resources.h):
// the model as `name`.3D, the texture table as `name`.TEX, the pictures
// under their names.
void serve_ship_model_files(const ShipModelFiles& files, const std::string& name);
