// The built game functions of the screen and input layer.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

// The timer interrupt, region locks, vector hooks, critical-error handler and
// the movie output calls.
std::span<const GameBinding> interrupt_bindings();

// The frame, its dirty rows and flush, the banked VESA driver, the video
// modes and the VGA palette.
std::span<const GameBinding> video_bindings();

// The mouse driver calls, the mouse event handler and the software cursor;
// the keyboard handler and the reading of keys.
std::span<const GameBinding> input_bindings();

// Drawing into the frame: the picture blits, the run fills with the frame
// remap, and the 2D primitives.
std::span<const GameBinding> drawing_bindings();

// Fonts and text drawing, with the cursor-pixel and high-nibble conversions
// beside them.
std::span<const GameBinding> text_bindings();

// The data decoders: compressed pictures into memory and onto the frame,
// with their loop heads, and the 4-bit ADPCM sound decoders.
std::span<const GameBinding> decoder_bindings();
