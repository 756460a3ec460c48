// A guest machine for the world screen of game mode 4: a started world
// database and the entry tables of one cell (two systems with a base record,
// a feature and an object) over the guarded heap. With faked neighbours the
// tables are linked in place, the screen's picture array and sound entries
// are set, the neighbours that draw, play and refresh are faked (recording
// their calls) and a handler entry added to a control is recorded, not
// kept; with real neighbours the tables are served as the entry resource
// and nothing is faked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/registry/registry.h"
#include "tests/game/starmap/database/world_database_test.h"

// One handler entry added to a control.
struct AddedEntry {
  std::uint32_t control;
  std::uint8_t kind;
  std::uint32_t value;
  std::uint32_t routine;
  friend bool operator==(const AddedEntry&, const AddedEntry&) = default;
};

enum class ScreenNeighbours { faked, real };

class WorldScreenTest : public WorldDatabaseTest {
 protected:
  explicit WorldScreenTest(ScreenNeighbours neighbours = ScreenNeighbours::faked)
      : neighbours_(neighbours) {}

  void SetUp() override;
  void TearDown() override;

  // The cell of the tables, and its places: 0 and 1 its systems, 2 its
  // object, 3 its base.
  static constexpr std::int16_t kCell = 10;
  // Item n of the picture array is kPictureBase + n.
  static constexpr std::uint32_t kPictureArray = 0x00312000;
  static constexpr std::uint32_t kPictureBase = 0x00700000;
  static constexpr std::uint32_t kClick = 0x00310010;
  static constexpr std::uint32_t kConfirm = 0x00310020;
  static constexpr std::uint32_t kVolume = 77;
  // The text that the faked `world_text_line` answers, and the names that
  // the faked planet and moon name lookups answer.
  static constexpr std::uint32_t kCellLine = 0x00313000;
  static constexpr std::uint32_t kPlanetName = 0x00313100;
  static constexpr std::uint32_t kMoonName = 0x00313200;

  // Fakes `world_refresh_highest_speed`: it writes kHighestSpeed into the
  // settings.
  static constexpr std::int32_t kHighestSpeed = 870;
  void fake_highest_speed();

  // Fakes each function, answering 0.
  void fake_all(std::initializer_list<GameFn> functions);
  // A control block from the heap with its absolute rectangle set and its
  // flags at 0.
  static std::uint32_t heap_control(std::int32_t x0, std::int32_t y0, std::int32_t x1,
                                    std::int32_t y1);
  // The first `count` argument words of a recorded call (the words past a
  // callee's arguments are whatever the stack held).
  static std::vector<std::uint32_t> words(const NeighbourCall& call, std::size_t count) {
    return {call.arguments.begin(), call.arguments.begin() + static_cast<std::ptrdiff_t>(count)};
  }
  // The current place's words and object id.
  static PlaceWords current_place();
  // The sound entries played, oldest first.
  std::vector<std::uint32_t> played_sounds() const;
  // Handler entries added since the test began.
  std::vector<AddedEntry> added_entries;

 private:
  ScreenNeighbours neighbours_;
};
