// A guest machine with a space scene, for the game functions of the space
// screens, the scene and its camera, the ship systems, the ship AI and space
// combat.
//
// On top of WorldTest (the shell's heap and service fakes, neighbours faked
// with recorded calls, checks of the game's end on a failed check) it holds
// the 3D engine's tables of the game's data, the player's ship-system set at
// its pointer, the mode-7 screen set up and the mode-9 screen not, the camera
// with its shot table, and an empty ShipList; ships join the list with
// `add_ship`. Every record comes from the game's `mem_alloc`, zeroed, as the
// game's own code makes them; those allocations are not among the calls the
// heap fake records for the test.
//
// The game's data holds constants, texts and tables at fixed addresses
// (f32 and f64 at any alignment among them); a test writes the values it
// chooses there with the views of the records' header, `wrf32`, `wrf64`,
// `poke_text`, `poke_words` and `poke_floats`.
#pragma once

#include <array>
#include <cstdint>
#include <cstddef>
#include <deque>
#include <initializer_list>
#include <utility>
#include <vector>

#include "game/space/scene/space_scene_records.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/world_test.h"

// A ship as `add_ship` makes it.
struct ShipPlan {
  std::uint8_t kind = 0;
  // World axes; its 3D object stands at the same point in view axes.
  Vec3fValue position{};
  // Kept as given; its 3D object takes them masked to 14 bits.
  std::array<std::uint32_t, 3> angles{};
  // The flags word, bytes +40 to +43.
  std::uint32_t flags = 0;
  std::int32_t fade_level = 0;
};

class SpaceTest : public WorldTest {
 protected:
  void SetUp() override;

  // Set before SetUp: the heap is the guarded one, which fills the blocks
  // given back (shell_heap_fakes.h).
  bool guarded_heap_ = false;

  // A ship in the next slot of the list: its scene index is that slot, its
  // selection state 4 for the player's ship (kind 2), which the list also
  // names as the player's, and 1 for any other. It has its 3D object, a
  // picture object with its own 3D object, and a system set: the player's
  // set for the player's ship, else a set of its own with 20 systems, all
  // zero. A ninth ship is refused with std::length_error, the list
  // unchanged.
  ShipRecord add_ship(const ShipPlan& plan);

  static ShipList ship_list() { return ShipList(kShipListPointer.get()); }
  static ShipSystemSet player_systems() { return ShipSystemSet(kPlayerShipSystemsPointer.get()); }
  static Mode7Screen mode7_screen() { return Mode7Screen(kMode7ScreenPointer.get()); }
  static Mode9Screen mode9_screen() { return Mode9Screen(kMode9ScreenPointer.get()); }
  static SpaceCamera camera() { return SpaceCamera(kSpaceCameraPointer.get()); }
  static CameraShot camera_shot(std::uint32_t entry) {
    return CameraShot(kCameraShotTable.get() + CameraShot::kBytes * entry);
  }

  // Plants the two shot tables of the game's data: shot kind k records kind
  // k and names the routine of `shot_routine`(k), a recorded fake unless
  // the camera's own routines are asked for.
  enum class ShotRoutines { faked, real };
  void plant_shot_tables(ShotRoutines routines = ShotRoutines::faked);
  static GameFn shot_routine(std::uint32_t kind);

  // `random_range` answers these draws, after any scripted before, in
  // order; its calls are recorded (`calls_of(GameFn::random_range)`). A
  // call with no draw left, or a draw above its n, fails the test.
  void script_random_draws(const std::vector<std::uint32_t>& draws);

  static void set_game_clock(std::uint32_t time);

  // The recorded calls of the functions, oldest first, each with only as
  // many argument words as its function takes.
  std::vector<NeighbourCall> calls_taking(
      std::initializer_list<std::pair<GameFn, std::size_t>> arities) const;

  // A zeroed block of the game's `mem_alloc`.
  static std::uint32_t allocate(std::uint32_t bytes);
  // A screen's bitmap bundle at `bundle_pointer` (kPanelBitmapBundle,
  // kMode9BitmapBundle) holding `count` items, as far as the panels look at
  // it: the count that bounds the items of the screen's picture table.
  static void serve_bitmap_bundle(const GuestField<std::uint32_t>& bundle_pointer,
                                  std::uint32_t count);
  // Gives the ship's 3D object a model list of one entry (drawing flags
  // `draw_flags`) and a model of `count` faces, each with colour value
  // `value`; the ship's face count becomes `count`. Returns the face array.
  static std::uint32_t give_faces(const ShipRecord& ship, std::int32_t count, std::int32_t value,
                                  std::uint32_t draw_flags = 0);
  // A picture object with its own 3D object.
  static SpacePictureObject make_picture_object();
  // A system set of `count` zeroed systems, of kind `kind`, without owner.
  static ShipSystemSet make_system_set(std::int32_t kind, std::int32_t count);

 private:

  std::deque<std::uint32_t> draws_;
  bool random_scripted_ = false;
};
