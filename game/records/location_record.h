// `LocationRecord` (236 bytes): where the player is. Exactly one exists from
// the object manager's start-up to its shutdown; it is reached through the
// word at kCurrentLocation, read afresh at every use.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_memory.h"

inline constexpr std::uint32_t kCurrentLocation = 0x6115B8;

inline std::uint32_t current_location() { return rd32(kCurrentLocation); }

inline constexpr std::uint32_t kLocationRecordBytes = 236;
// Byte: the end of an object action rebuilds the current scene.
inline constexpr std::uint32_t kLocationRebuildPending = 0;
inline constexpr std::uint32_t kLocationSecondActor = 4;  // ObjectRef, -1 none
inline constexpr std::uint32_t kLocationActor = 8;        // ObjectRef, -1 none
inline constexpr std::uint32_t kLocationSecondActorRecord = 12;
inline constexpr std::uint32_t kLocationActorRecord = 16;
// The `NumberTable` (a count, then that many object ids), 0 until loaded.
inline constexpr std::uint32_t kLocationNumberTable = 20;
inline constexpr std::uint32_t kLocationLevel = 24;  // 0 to 3
inline constexpr std::uint32_t kLocationValue28 = 28;
// The current scene, which the main loop reads as the next game mode.
inline constexpr std::uint32_t kLocationScene = 32;
// The current location; 0 or 95: none entered, -1 until the main loop runs.
inline constexpr std::uint32_t kLocationNumber = 36;
inline std::int32_t current_location_number() {
  return rds32(current_location() + kLocationNumber);
}
// Whether a location screen runs in location `number`: not in 0 (none
// entered yet) nor in 95 (the one that stands for having left).
inline bool location_has_screen(std::int32_t number) { return number != 0 && number != 95; }
// Low 4 bits the spot variant, bit 0x80 lets placed objects walk.
inline constexpr std::uint32_t kLocationArrivalVariant = 40;
inline constexpr std::uint32_t kLocationValue44 = 44;
inline constexpr std::uint32_t kLocationDestinationScene = 48;
inline constexpr std::uint32_t kLocationDestination = 52;
inline constexpr std::uint32_t kLocationDestinationVariant = 56;
// A copy of the current scene's 36-byte `LocationPlacement`.
inline constexpr std::uint32_t kLocationPlacement = 60;
inline constexpr std::uint32_t kLocationPlacementBytes = 36;
inline constexpr std::uint32_t kLocationByte96 = 96;
inline constexpr std::uint32_t kLocationValue100 = 100;
inline constexpr std::uint32_t kLocationValues104 = 104;  // three i32
// Seventeen object lists at +116 + 4 n.
inline constexpr std::uint32_t kLocationObjectLists = 116;
inline constexpr std::uint32_t kLocationObjectListCount = 17;
inline constexpr std::uint32_t kLocationByte184 = 184;
inline constexpr std::uint32_t kLocationObject188 = 188;  // ObjectRecord, saved as its id
inline constexpr std::uint32_t kLocationValue192 = 192;
inline constexpr std::uint32_t kLocationValue196 = 196;
inline constexpr std::uint32_t kLocationValues200 = 200;  // two i32
// The location's resources: spot table, walk areas, the list of area-flag
// records, the text block and its size.
inline constexpr std::uint32_t kLocationSpots = 208;
inline constexpr std::uint32_t kLocationAreas = 212;
inline constexpr std::uint32_t kLocationAreaFlags = 216;
inline constexpr std::uint32_t kLocationTexts = 220;
inline constexpr std::uint32_t kLocationTextBytes = 224;
inline constexpr std::uint32_t kLocationTextValue = 228;
// List of the conversation texts recorded in the scene.
inline constexpr std::uint32_t kLocationConversationTexts = 232;

// The object lists by index.
enum class LocationList : std::uint32_t {
  global = 0,          // scene 0 of location 0
  waiting = 1,         // to be brought into the scene
  placed = 2,          // placed in the scene, the acting object among them
  carried = 3,         // flag 0x40, shown on the panel
  scene_112 = 4,       // scene 112 of location 0
  area_objects = 5,    // kind 3, by walk area
  accompanying = 6,    // flag 0x8000
  boxed = 7,           // present, with width and height
  talk_95 = 8,         // present, +56 is 95
  deactivated = 9,     // removed by the deactivation
  sprites = 10,        // present kind-0 objects with a sprite number
  walkers = 11,        // present kind 1
  every_scene = 12,    // placed with every scene, keeping their scene stamp
  timed = 13,          // timed objects
  deactivated_2 = 14,  // removed by the deactivation
  added = 15,          // added by location_list_add_object
  spare_16 = 16,
};

constexpr std::uint32_t location_list(LocationList list) {
  return kLocationObjectLists + 4 * static_cast<std::uint32_t>(list);
}
