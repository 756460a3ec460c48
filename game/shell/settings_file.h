// The game's settings file: key and value lines, one for each entry of the
// key table, in the installation's root (drive C:). Both routines end the
// game on any error.
#pragma once

// Sets the settings variables from the file (written first from the current
// values when there is none) and hands the installation directory to the
// resource layer.
void read_config_file();

// Writes the whole file under its plain name from the current values; the
// earlier file is replaced only by a complete one.
void write_config_file();
