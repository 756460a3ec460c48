// A closing text screen: a text resource shown page by page on a cleared,
// dark screen while a streamed sound plays, until the text and the sound
// have ended or a key is pressed.
//
// The text is split into lines. A line equal to one of two spacing markers
// moves the pen down, one equal to the page marker shows the page drawn so
// far for a while; an empty line takes no room. Any other line is drawn at
// the pen: a leading ">" indents it, a TAB puts the rest at a second column.
#pragma once

#include <cstdint>

// Game function: both arguments are guest addresses of resource names.
void show_closing_text(std::uint32_t text_name, std::uint32_t sound_name);
