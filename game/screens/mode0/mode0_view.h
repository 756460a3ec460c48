// The view of the mode-0 screen: three view sprites over the upper part of
// the screen, the third showing a picture chosen by the journey and the
// current place. While it is open the first ten hot spots take no input,
// the two scene sprites are hidden and the view button shows its second
// pair of pictures.
#pragma once

#include <cstdint>

// Whether the view is open: its first sprite exists and is shown.
bool mode0_view_is_open();
// Opens or closes the view as a call through a handler record of `kind`:
// kind 3 (a click) with the click sound and the fade, any other at once.
void mode0_toggle_view(std::uint8_t kind);

// Game functions (arguments and results as the guest sees them).

// The view button's action: opens the view when it is closed, else closes
// it. Only the kind byte of `entry` is read. With a non-zero `value` (a
// click's mouse record) the closing palette leaves the frame as it is, and
// one dialog pass over the view follows. Answers -5.
std::int32_t mode0_view_toggle(std::uint32_t button, std::uint32_t entry, std::uint32_t value);
// Makes hot spots 0 to 9 inactive (non-zero `lock`) or active again; hot
// spot 10 stays as it is.
void mode0_hotspots_lock(std::int32_t lock);
// Shows the picture that the journey object's picture word names (783 for
// none) in the open view's third sprite, made anew when the picture
// changed; nothing while the view is closed or without the object.
void mode0_sprite_animation_start();
// The sprite's loaded sprite file.
std::uint32_t sprite_get_file(std::uint32_t sprite);
