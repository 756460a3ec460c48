// The slider of the location panel: a strip of sixteen cells along the
// panel's top right whose knob marks the slider value; the value's band (four
// cells each) goes to the location record and names the label line's text.
// The knob exists only while the item row holds the slider's item.
#pragma once

#include <cstdint>

// Game functions: UI handlers (control, handler entry, event record); both
// answer -1.

// The knob's draw handler: the next of the knob's three pictures, drawn at
// the knob's place.
std::int32_t draw_slider_knob(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
// The strip's press and held handler, and the runner's call with no event:
// with an event, the pointer's cell becomes the slider value (clamped to the
// strip's ends) and sets band and label; without one the knob is placed at
// the stored value alone. Nothing happens without a knob.
std::int32_t update_slider_knob(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
