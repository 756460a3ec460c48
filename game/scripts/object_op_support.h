// Small steps that the object operations of the scripts share: the object's
// placement record of the object manager, its change bits, its flag word,
// the current location's object lists and the end of a walk.
#pragma once

#include <cstdint>

#include "game/records/location_record.h"

// Bit of the change word: the object changed and is committed.
inline constexpr std::uint32_t kObjectChanged = 0x02;
// Placement state of an object whose sprite is shown in the location.
inline constexpr std::int32_t kObjectShownState = 1;
// The scene key of an object that stands in no scene.
inline constexpr std::uint8_t kObjectInNoScene = 0xFF;

// Sets and clears bits of the object's flag word.
void set_object_flags(std::uint32_t object, std::uint32_t bits);
void clear_object_flags(std::uint32_t object, std::uint32_t bits);

// Marks the object changed, without committing.
void mark_object_changed(std::uint32_t object);
// Marks it changed and commits its changes.
void commit_object_change(std::uint32_t object);

// Drops the placement record of object `id` when it has one.
void drop_placement_record(std::int32_t id);
// The placement record of the object then holds `key` alone.
void replace_placement_record(std::uint32_t object, std::int32_t key);

// Pushes the object on the front of a list of the current location.
void push_location_object(LocationList list, std::uint32_t object);

// A shown object's walk ends: its arrival actions are dropped and its
// sprite's path is freed. Nothing for an object that is not shown.
void stop_object_walk(std::uint32_t object);

// The current scene key of the location.
std::int32_t current_scene_key();
