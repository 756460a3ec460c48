// A space scene started the way a visit starts it: `space_location_setup`
// and `space_mode_startup` run for real over the scenes that the space
// location's `location_load` gives, with world objects that `object_resolve`
// finds by id and ships made by a stand-in for `ship_create`.
//
// The stand-in makes what the scene's code reads of a ship: the record, its
// 3D object with a `DetailLevel` list whose model the ships of one kind share
// (palette and extents set), a picture object and a hit effect, each with a
// list and a model of its own, and a system set (the player's for kind 2,
// else one of its own with 20 zeroed systems). It makes no weapons, so the
// ship's flags lack the two weapon bits, unless `armed_ships_` is set: then
// the game's own functions make the projectile graphics and beam mounts that
// the flags ask for, from the sprite files kShotSpritesName and
// kBeamSpritesName (which the test serves). A ship given a tactics program's
// name loads it through the game's own loader. Every model has a face array of
// kModelFaces faces, the count the ship record keeps. `model_load` and
// `model_release` stand for the model cache: a name loads one model, given
// again to each later user while it is loaded, and a model's blocks (its
// own face array among them) are freed when its last user gives it back.
// Every block comes from the game's `mem_alloc`, so a guarded heap sees
// them.
//
// The class names of the game's data are poked (kSceneClassNames), the AI
// name table is empty, and the mode-7 screen's system-profile selector has
// its five items. `ship_find_target` and `ship_set_parts_value` are recorded
// fakes.
//
//   start_duel();   // the player's ship in slot 0, one opponent in slot 1
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/game/support/space_test.h"

// The names of the classes, in the order of their texts in the game's data:
// ship kinds 0, 1, 2, 3, 9, 4, 5, 6, 7, 8, then the special classes 0x10000,
// 0x20000 and 0x40000.
inline constexpr std::array<const char*, 13> kSceneClassNames = {
    "scout", "raider", "playership", "hauler", "wreck", "base", "heavy",
    "buoy",  "escort", "gate",       "arrv",   "warp",  "strt"};
inline constexpr const char* kPlayerClassName = "playership";
inline constexpr const char* kOpponentClassName = "raider";
inline constexpr std::uint8_t kOpponentKind = 1;
inline constexpr std::int32_t kModelFaces = 4;

// A world object of a scene.
struct SceneObjectPlan {
  std::int32_t id = 0;
  // Its name, which gives its class.
  std::string name{};
  std::array<std::int32_t, 3> position{};
  std::int16_t heading = -1;
  // Seconds; 0 and -1 for none.
  std::int16_t appearance_delay = 0;
  // 1 to 5, or none.
  std::int8_t system_profile = 0;
  bool present = true;
  std::string text{};
  // An `ObjectCompanion` (0 for none) and a `ListNode` chain of items.
  std::uint32_t companion = 0;
  std::uint32_t items = 0;
};

class SpaceSceneTest : public SpaceTest {
 protected:
  static constexpr std::int32_t kDuelScene = 8;
  static constexpr std::int32_t kPlayerObject = 0x100101;
  static constexpr std::int32_t kOpponentObject = 0x100102;

  void SetUp() override;

  // A world object that `object_resolve` finds by its id (any other id
  // resolves to 0).
  std::uint32_t add_scene_object(const SceneObjectPlan& plan);
  // A scene of the space location, served by `location_load` after the
  // scenes added before it.
  void add_scene(std::int32_t number, const std::vector<std::int32_t>& ids);
  // `space_location_setup`, then `space_mode_startup` with `number`.
  static void start_scene(std::int32_t number);
  // Scene kDuelScene with the player's ship and one opponent of
  // kOpponentKind, started.
  void start_duel();

  static constexpr const char* kShotSpritesName = "SHOTS.SPR";
  static constexpr const char* kBeamSpritesName = "BEAMS.SPR";
  bool armed_ships_ = false;

  // The model that the ships of `kind` share, 0 before the first of them.
  std::uint32_t kind_model(std::uint8_t kind) const;
  // The users of `model` that `model_release` has not yet seen go.
  int model_users(std::uint32_t model) const;
  // The names `model_load` was asked for, in order.
  const std::vector<std::string>& loaded_model_names() const { return loaded_names_; }

 private:
  ShipRecord create_ship(std::int32_t kind, std::uint32_t flags, std::uint32_t ai_name);
  void arm(const ShipRecord& ship, std::uint32_t flags) const;
  std::uint32_t make_model(const std::array<float, 3>& extents);
  std::uint32_t load_model(const std::string& name);
  std::uint32_t detail_levels(std::uint32_t model);
  std::uint32_t make_picture(std::uint32_t model);
  void release_model(std::uint32_t model);

  std::map<std::int32_t, std::uint32_t> objects_;
  std::vector<std::uint32_t> scenes_;
  std::map<std::uint8_t, std::uint32_t> kind_models_;
  std::map<std::uint32_t, int> model_users_;
  // A model's own face array, which its release frees.
  std::map<std::uint32_t, std::uint32_t> model_faces_;
  std::map<std::string, std::uint32_t> named_models_;
  std::vector<std::string> loaded_names_;
  std::uint32_t shot_sprites_name_ = 0, beam_sprites_name_ = 0;
};
