// Commands to the keyboard through the keyboard controller's ports, and the
// lock keys that the game turns off while its keyboard handler is installed
// and puts back afterwards. Register routines: each keeps every register it
// does not answer in.
#pragma once

// Reads the controller's status port until its input buffer is empty, at
// most 65536 times. Answers ecx = the reads left and ZF set when the buffer
// is empty.
void kbc_wait_ready();
// al = a byte for the keyboard: sent through the data port, and again while
// the keyboard does not acknowledge it within two BIOS ticks (a polled
// wait), three times in all; then the transmit-error bit is set in the
// keyboard status. Answers ah = al = the byte.
void keyboard_send_byte();
// When any lock key (Scroll, Num, Caps) is on: records and clears the lock
// and LED bits and turns the keyboard's LEDs off.
void keyboard_locks_off();
// When keyboard_locks_off turned the locks off: puts back the lock and LED
// bits and the keyboard's LEDs.
void keyboard_locks_restore();
