// The run-time library's character-class table of the data image, which
// game code reads inline: tests poke its white-space class.
#pragma once

// Puts the bytes that the library's isspace knows (space, tab, line feed,
// vertical tab, form feed and carriage return) in the white-space class, and
// nothing else in any class.
void poke_white_space_classes();

// Puts space and the visible ASCII characters in the printable class as
// well, and `extra` (a byte above 127) when it is not 0.
void poke_printable_classes(unsigned char extra = 0);
