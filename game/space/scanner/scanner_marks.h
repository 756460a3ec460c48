// The ship marks of the scanner: a square per ship inside the cube with a
// stalk down to the cube's floor, the selected ship's filled and blinking,
// the others outlined. Marks are drawn straight into the frame and erased in
// the panel colour from the coordinates they were drawn at.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them). `ships`
// is a guest array of `count` ShipRecord pointers; counts are unsigned.

// Gives every ship of the ShipList its kind's colour and an empty mark and
// track, empties the strip table and takes the player's position as the
// grid's.
void scanner_init();
// Sets the ship's colours and clears its mark, its track and its sample
// time; its on-scanner byte stays.
void scanner_init_ship(std::uint32_t ship, std::int32_t box_colour, std::int32_t stalk_colour);
// Each ship's mark position and on-scanner byte; a ship outside the cube
// keeps its old position, a faded-out ship is off the scanner.
void scanner_project_ships(std::uint32_t ships, std::uint32_t count);
// Draws the marks and tracks of the ships on the scanner, samples their
// track histories and steps the blink.
void scanner_draw_marks(std::uint32_t ships, std::uint32_t count);
// Erases the drawn marks of the ships on the scanner.
void scanner_erase_all_marks(std::uint32_t ships, std::uint32_t count);
// Erases one ship's mark while the scanner shows on the mode-7 screen, before
// the ship leaves the scene.
void scanner_erase_ship_marks(std::uint32_t ship);
