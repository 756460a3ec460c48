// Tables of the game's executable, written into guest memory as the game
// holds them: those of its code object and data that computed jumps and
// calls go through, and the data tables of its routines. The tests' fixtures
// and the synthetic install share them.
#pragma once

// The case tables of the control event dispatch and of the modal dialog
// loop.
void poke_control_case_tables();

// The sprite script interpreter's table of command words and the handlers
// they lead to (the last one, past the words, takes any other word).
void poke_sprite_script_opcode_table();

// The tables of action bodies by kind and of the pending lists' bodies by
// mode.
void poke_action_tables();

// The video driver's routines and the cases of the mode switch.
void poke_video_driver_tables();

// The beam effect module's static-destructor record as the data image holds
// it: the effect's destructor and the effect it is given at the exit.
void poke_beam_effect_destructor_record();

// The world module's static-destructor record as the data image holds it:
// the current location's dispose, the location, and the record marked as
// constructed, so that the exit disposes of the location.
void poke_world_destructor_record();

// RFC 1951's code-length order, length and distance bases and extra bits
// (the two unused length rows marked invalid, extra bits 99), the bit masks
// and the dynamic root widths of the inflate.
void poke_inflate_tables();

// The cases of the ship systems' level changes by mode (clear, to the
// maximum, raise, lower): of a category's systems and of one system.
void poke_system_level_case_tables();
