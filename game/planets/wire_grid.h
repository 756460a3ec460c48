// The layout that the map's wire grids share: six families of parallel grid
// lines, each a block of 2 x (n + 1) `MapPoint3` in one point buffer (line k
// from point [start + k] to point [start + n + 1 + k]), projected together
// into a screen buffer of as many `Point2D` and drawn as clipped lines.
//
// The buffers hold a 16-bit count of entries, 4 x (nx + ny + nz) + 12; cell
// numbers that make the blocks outrun it (negative or very large ones) lose
// the points and lines that would lie outside.
#pragma once

#include <array>
#include <cstdint>

#include "game/registry/registry.h"

// Where one family's block starts and how many lines it holds.
struct GridFamily {
  std::int32_t start, lines;
};

// The families F1 to F6 for nx, ny, nz cells: ny + 1, nx + 1, ny + 1, nz + 1,
// nz + 1 and nx + 1 lines, each block right after the previous one.
std::array<GridFamily, 6> grid_families(std::int16_t nx, std::int16_t ny, std::int16_t nz);

// The number of entries of both buffers, as a 16-bit value.
std::int16_t grid_entry_count(std::int16_t nx, std::int16_t ny, std::int16_t nz);

using MapCoordinates = std::array<std::int32_t, 3>;

// Point and screen buffers of a grid, allocated with `mem_alloc_3` by the
// game function `owner` (the screen points constructed as `Point2D`s) for
// `count` entries, or `minimum` when the count is positive but smaller (a
// negative count asks for more memory than there is). A failed allocation ends
// the game with exit code 6 and the message given for that buffer.
class WireGridBuffers {
 public:
  struct Allocation {
    std::uint32_t source_line, failure_message;
  };

  WireGridBuffers(GameFn owner, std::int16_t count, std::int32_t minimum, Allocation points,
                  Allocation screen);
  WireGridBuffers(const WireGridBuffers&) = delete;
  WireGridBuffers& operator=(const WireGridBuffers&) = delete;

  std::int32_t count() const { return count_; }
  std::uint32_t points() const { return points_; }
  std::uint32_t screen() const { return screen_; }

  // Writes point `index`; an index outside the buffer writes nothing.
  void set_point(std::int32_t index, const MapCoordinates& point) const;

  // Writes a family's lines: line k runs from from_to(c).first to
  // from_to(c).second, where the stepping coordinate c starts at `first` and
  // grows by `step` per line, at 16 bits.
  template <typename FromTo>
  void write_family(const GridFamily& family, std::int16_t first, std::int16_t step,
                    FromTo from_to) const {
    std::int16_t stepping = first;
    for (std::int32_t k = 0; k < family.lines; ++k) {
      const auto [from, to] = from_to(stepping);
      set_point(family.start + k, from);
      set_point(family.start + family.lines + k, to);
      stepping = static_cast<std::int16_t>(stepping + step);
    }
  }

  // Projects the first `count` points through the map view and sets the
  // clip rectangle.
  void project_and_clip(std::uint32_t clip) const;

  // Draws a family's lines between its projected points in the palette
  // index.
  void draw_family(const GridFamily& family, std::uint32_t colour) const;

  // Gives the screen points back, then the points.
  void release() const;

 private:
  std::int32_t count_;
  std::int32_t capacity_;
  std::uint32_t points_ = 0;
  std::uint32_t screen_ = 0;
};

// draw_line_in_clip between screen points `from` and `to` of `screen`, when
// both lie among its `entries`.
void draw_screen_line(std::uint32_t screen, std::int32_t entries, std::int32_t from,
                      std::int32_t to, std::uint32_t colour);
