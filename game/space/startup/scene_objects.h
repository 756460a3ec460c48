// The ships and special objects of a space scene, made from the scene's
// world objects one at a time while the scene starts: the object's name
// gives its class, ship classes become ships in the ShipList's slots, the
// special classes are kept in the list's object fields, anything else is
// passed over.
#pragma once

#include <cstdint>

#include "game/records/vector_records.h"

// What the start of one scene carries from one object to the next.
struct SceneStartup {
  // The scene number, as the debug lines show it.
  std::int32_t scene = 0;
  // The ships made so far, and the slot of the ship being set up.
  std::uint32_t ships_made = 0;
  std::uint32_t slot = 0;
  // The heading word of the last object that had a heading.
  std::uint32_t heading = 0;
  // Where the camera starts (world axes) and how far back, from the player's
  // ship.
  Vec3fValue camera_base{};
  float camera_distance = 0.0F;
};

// Makes the ship, or records the special object, of the world object `id`.
// An id that names no object, a second player's ship and a ship beyond the
// list's slots make nothing and count nowhere.
void start_scene_object(SceneStartup& startup, std::int32_t id);

// Game functions (arguments and results as the guest sees them).

// The class of the object name `name`: a ship kind 0 to 9, -2 for the
// special classes, -1 for none. A name longer than 10 characters is cut to
// its first 10 in place. Ship classes add their flags to the word at
// `flag_word`, special classes store theirs, no class leaves it alone.
std::int32_t ship_classify_by_name(std::uint32_t name, std::uint32_t flag_word);
// The name of the AI program of the world object, 0 for none.
std::uint32_t ship_ai_name_for_object(std::uint32_t object);
// The ship's 16 item slots: the non-zero data words of the list from `items`
// on, in order from slot 0; words beyond the sixteenth are left out.
void ship_copy_object_items(std::uint32_t ship, std::uint32_t items);
