// The background service of sound and music as the planet surface passes
// call it: what it draws from the library's random generator is undone, so
// that a planet's draws stay exactly those its seed gives.
#pragma once

void serve_background_keeping_random_seed();
