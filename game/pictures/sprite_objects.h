// Sprites as objects: made in the caller's memory with their sprite file,
// kept in the sprite list, hidden, deleted, and the small queries of them.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Makes a sprite in `memory` (184 bytes, zeroed by the caller) under the
// screen root, with the sprite file of resource `name` (0: none) and the
// control flag of `create_control`; runs the first step of its script, then
// puts the script back at its start. A file that does not load, has not the
// sprite file's tag or whose sequence table runs past its end ends the game.
std::uint32_t sprite_create(std::uint32_t memory, std::uint32_t name, std::uint32_t control_flag);
// Gives the sprite a loaded sprite file (the caller keeps it): its tag is
// checked and its sequence table and script start read.
void sprite_attach_file(std::uint32_t sprite, std::uint32_t file);
// The sprite runs `source`'s file and script from where `source` stands.
void sprite_share_animation(std::uint32_t sprite, std::uint32_t source);
void sprite_hide(std::uint32_t sprite);
// Takes the sprite out of the list and releases its path, sound, file (when
// it owns it) and decode buffer, then destroys its control; the record itself
// stays the caller's to free. Answers the sprite; `flag` is not read. A
// sprite that is not in the list ends the game.
std::uint32_t sprite_delete(std::uint32_t sprite, std::uint32_t flag);
// Releases the sound of every sprite of the list.
void sprites_release_sounds();
// Writes the sprite's anchor (and, when the record tracks it, its shown
// size) into its linked record; answers the record, 0 without one, -1 when
// the record tracks neither its size nor its height.
std::int32_t sprite_sync_record(std::uint32_t sprite);

std::int32_t sprite_get_sequence(std::uint32_t sprite);
std::int32_t sprite_get_scale(std::uint32_t sprite);
std::int32_t sprite_get_height(std::uint32_t sprite);
std::int32_t sprite_get_width(std::uint32_t sprite);

// Four routines of the module that do nothing; eax stays as it was.
void sprite_module_noop_1();
void sprite_module_noop_2();
void sprite_module_noop_3();
void sprite_module_noop_4();
