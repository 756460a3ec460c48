// A guest machine for the world screen's map views: a loaded world database
// and entry tables of one cell with two systems, an object and a feature,
// the screen's pictures loaded as a bundle, the working settings of a fresh
// world screen, and helpers that lay out map items and record what the views
// draw.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <vector>

#include "game/starmap/database/map_items.h"
#include "tests/game/starmap/database/world_database_test.h"

struct MapItemPlan {
  PlaceWords place;
  std::int16_t colour = 0;
  std::uint16_t flags = 0;
};

// A text drawn by `draw_text` or `draw_text_centred`.
struct DrawnText {
  GameFn function;
  std::int32_t x, y;
  std::string text;
  friend bool operator==(const DrawnText&, const DrawnText&) = default;
};
void PrintTo(const DrawnText& text, std::ostream* out);

class WorldViewTest : public WorldDatabaseTest {
 protected:
  void SetUp() override;

  // The cell of the world: x 5 of the grid's bottom row. Its systems are
  // places 0 and 1, its object place 2 and its feature place 3.
  static constexpr std::int16_t kCell = 5;
  static constexpr std::int32_t kPictureCount = 100;

  // Makes the bundle hold `count` pictures (the array stays as it is).
  static void set_picture_count(std::int16_t count);
  // The address of picture `index`, a 2 x 2 picture of that colour.
  static std::uint32_t picture(std::int32_t index);
  // Lays out the map item list.
  static void set_items(const std::vector<MapItemPlan>& items);

  // Fakes each of the functions, recording its calls.
  void fake_all(std::initializer_list<GameFn> functions);
  // Fakes `draw_text` and `draw_text_centred`, keeping what they drew.
  void record_texts();
  // The recorded calls of any of the functions, each with only the argument
  // words that its function takes.
  std::vector<NeighbourCall> calls_taken(std::initializer_list<GameFn> functions) const;
  // Fakes `map3d_project`: the point (x, y, z) lands at (x + z, y + z).
  void fake_projection();

  std::vector<DrawnText> texts_;
};
