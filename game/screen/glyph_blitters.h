// The two glyph blitters that draw a string into the frame: one for 1-bit
// fonts, whose set bits take the colour of the pass, and one for 8-bit
// fonts, whose glyphs carry their own pixels.
//
// Both take registers: al the colour of the pass, ebx the pen x (16 bits),
// edi the frame row of the glyphs' top row, esi the string, ebp the font;
// every register comes back as it was. The string ends at a 0 byte; 0xFF
// draws nothing and does not move the pen. What falls outside the frame's
// rows and columns is not drawn, and a font of 0 draws nothing.
#pragma once

// Codes below the font's first code, compared as signed bytes, move the pen
// right by the difference and draw nothing.
void blit_glyphs_1bit();
// Codes below the font's first code are skipped without moving the pen; a
// glyph row that would start at or past the end of the 640 x 480 frame ends
// the glyph.
void blit_glyphs_8bit();
