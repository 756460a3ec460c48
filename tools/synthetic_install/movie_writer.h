// Movie files of the synthetic install: movies of 320 x 200 whose pictures
// are drawn in cells of 8 x 8 pixels, one palette colour each, with a tone
// of 8-bit samples beside the first frames; colour movies, or grey ones that
// keep only each colour's luma.
//
// Every picture is a frame of its own that codes each 4 x 4 block as the
// brightness of the other, never written, plane buffer (still as the movie's
// set-up filled it) through the brightness table that gives the cell's value;
// so each picture stands whatever was shown before it. The frames between two
// pictures are empty: the picture stays on the screen. A movie's last frame,
// when it is not a picture, copies the picture into that other buffer and
// shows it from there, the movie's only write to it. Luma carries a
// colour's green, U its red and V its blue, as the inverse colour map of
// 8-bit output reads them, so a cell shows exactly its colour when the colour
// is one of the palette's.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tests/support/bytes.h"

// Six-bit DAC values: red, green, blue.
using MovieColour = std::array<std::uint8_t, 3>;

// 40 x 25 cells of 8 x 8 pixels.
class CellPicture {
 public:
  static constexpr int kColumns = 40, kRows = 25;

  explicit CellPicture(MovieColour background);
  // The cells from (x0, y0) up to, not including, (x1, y1).
  CellPicture& box(int x0, int y0, int x1, int y1, MovieColour colour);
  // The cells whose centres lie within `radius` cells of the centre of cell
  // (x, y).
  CellPicture& disc(int x, int y, int radius, MovieColour colour);
  MovieColour at(int x, int y) const { return cells_[y][x]; }

 private:
  std::array<std::array<MovieColour, kColumns>, kRows> cells_;
};

struct MovieScene {
  CellPicture picture;
  // How many frames show it, its own included.
  std::uint32_t frames;
};

struct SyntheticMovie {
  // The colours that the first frame loads into the palette range that the
  // player gives the movie (the player's fixed colours come with the image).
  std::vector<MovieColour> range;
  std::vector<MovieScene> scenes;
  double tone_hertz;
  std::uint32_t tone_frames;
  // A grey movie: no chroma planes, no palette range (`range` left empty).
  bool grey = false;
};

Bytes synthetic_movie_file(const SyntheticMovie& movie);
