// Ship part pictures: the damage pictures of a ship, one per face of its
// model. Ships of one kind share one model and so one array of faces (its
// texture entries, whose +4 is the colour value that carries the fade level
// and +12 the face's picture); each ship puts its attached damage pictures
// and its fade level into the shared faces right before it is drawn and
// takes them out right after.
//
// The part-picture file, read through the picture library's stream: u32 S,
// the size of the data block; u32 N, the number of face records; u16 not
// used; the data block of S bytes from offset 30, whose first N x 36 bytes
// are face records laid out as texture entries, of which only the name at
// +16 is read (empty: the face has no damage picture).
#pragma once

#include <cstdint>

// The `ShipPartPictureSet` of the file `name`, its damage pictures loaded;
// 0 when the file does not open or its records do not fit its data block.
std::uint32_t ship_load_model_data(std::uint32_t name);
// Puts the faces' own pictures back and frees the set and its pictures;
// nothing for 0. A non-zero low byte of `trace` writes a debug line.
void ship_free_model_data(std::uint32_t set, std::uint32_t trace);
// Marks face `n` of a ship that shows damage pictures as damaged, once: the
// face's own picture is kept and the damage picture is shown from the
// ship's next drawing on.
void ship_attach_damage_picture(std::uint32_t ship, std::int32_t n);
void ship_attach_all_part_pictures(std::uint32_t ship);
// Before the ship is drawn: its attached damage pictures and its fade level
// into the shared faces.
void ship_apply_face_state(std::uint32_t ship);
// After the ship is drawn: the faces' own pictures back, colour values 0.
void ship_restore_face_state(std::uint32_t ship);

// Every face of the ship's model (the ship's face count of them) takes
// `value` as its colour value; nothing when the model has no face array.
void set_ship_face_values(std::uint32_t ship, std::int32_t value);
