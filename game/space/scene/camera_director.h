// The camera's per-frame step and the placements beside it: the director
// runs the current shot's routine, cancels the shot when it has put the
// camera inside a ship while the computer controls the player's ship, and
// lets the upkeep choose the shot of the next frame. The other operations
// place the camera when a space screen starts, push it out of a ship, and
// turn it toward its subject.
#pragma once

#include <cstdint>

// The game's own function behind the named entry point `N_dbg_camera`: one
// frame of the director. Without computer control the current shot stays
// current, its routine running every frame, and a frame without a shot turns
// the camera toward the world origin.
void camera_direct_frame();
// The first ship in list order whose centre lies nearer to the camera than
// its size over the game's divisor (or whose distance does not compare), or
// 0. Removed ships count as well.
std::uint32_t camera_find_ship_too_close();
// One step out of a ship that holds the camera, along the look direction by
// that ship's size; the camera may still be inside afterwards.
void camera_push_out_of_ship();
// Keeps the camera where it stands and turns it toward the current shot's
// subject, or toward the world origin without a shot; a look direction of
// (nearly) zero length becomes the second view axis.
void camera_default_view();
// Places the camera below the selected ship (the player's when none is
// selected) by its size times the zoom factor, pushes it out of any ship and
// hands position and angles to the 3D camera.
void camera_follow_selected_ship();
