// The game's own keyboard interrupt handler on IRQ 1 (vector 9) in place of
// the BIOS one: it takes each byte from the keyboard controller's data port,
// keeps Shift, Ctrl and Alt in the BIOS shift flags, turns each key press
// into the key word of one of the data image's two tables (without and with
// Shift) in the BIOS key ring, or, while keypad tracking is on, keeps the
// keypad keys as a mask of held keys. Beside it a Ctrl-C handler that does
// nothing, so that Ctrl-C and Ctrl-Break never end the game.
#pragma once

// Installs both handlers, after turning the lock keys off when any is on;
// clears the scan history. Does only the latter while either replaced
// handler is recorded (installed already, or half removed). Keeps every
// register.
void install_keyboard();
// Puts back the handlers that the installation replaced, and the lock keys
// as they were; does nothing for a handler that is not installed. Keeps
// every register.
void remove_keyboard();

// Entered on an interrupt frame for one keyboard byte; acknowledges it at
// the keyboard port and the interrupt controller. Keeps every register.
void keyboard_irq_handler();
// Entered on the frame of int 23h; returns at once.
void ctrl_break_handler();
