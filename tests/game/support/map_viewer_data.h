// The game's data that the small map viewer and the globe renderer read,
// poked for tests and benchmarks: the quarter-wave cosine table, the
// viewer's three constants, and the globe's sphere constants.
#pragma once

// The cosine table, the perspective constant K and the offset's two factors.
void poke_map_viewer_data(float perspective, float offset_factor_z, float offset_factor_y);

// The globe's sphere constants for a disc of radius 60 sampled at the pixels'
// centres, with angles in degrees: the longitude spread over 360 degrees of
// the surface's width, the latitude over 180 degrees of its height.
void poke_globe_disc_constants();
