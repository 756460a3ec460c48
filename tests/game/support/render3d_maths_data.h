// The tables and constants of the game's data that the 3D maths reads, as a
// test writes them: the quarter-wave sine table computed here and the
// conversion factors, so that the built 3D engine gives true angles and
// directions.
#pragma once

// The data's factor of `scale_int_to_float` as poked.
inline constexpr double kTestIntToFloatScale = 360.0 / 16384.0;

void poke_render3d_maths_data();

// The three projection constants of the data as poked.
inline constexpr double kTestProjectionConstant1 = 0.5;
inline constexpr double kTestProjectionConstant2 = 1000.0;
inline constexpr double kTestProjectionConstant3 = 0.5;

void poke_projection_constants();
