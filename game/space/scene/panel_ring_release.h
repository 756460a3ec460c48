// A radio group of a space panel: after a click on one member, the others
// that are on go off.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Walks the ring from the element after `element` back to it. Each member
// plays its click sound unless that still sounds; a toggle, indicator or
// slot button that is on has its time cleared and is clicked again by its
// own routine, which takes it off. A member of any other kind ends the walk
// with two debug lines.
void panel_ring_release_others(std::uint32_t element);
