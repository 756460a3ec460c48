// What the party screen does once a choice is confirmed or the screen is
// left: the walkers' parting scene, the strip's closing animation, the chosen
// items handed to the location panel, and the pool sprites released from the
// list nodes that held them.
#pragma once

#include <cstdint>

// Game functions (arguments as the guest sees them).
// One dialog pass, then the dissolve scene over the sprites of the slots
// that hold a walker.
void mode1_run_slot_scene();
// The strip slides up over the scene area, one row of three pictures per
// clock advance, while the closing sound plays.
void mode1_exit_animation();
// Deletes the sprite in the second word of every node of the list and
// clears the word.
void release_list_sprites(std::uint32_t list);
// Adds every chosen item to the location panel, then appends the panel-only
// item to the chosen list.
void mode1_add_items_to_panel();
