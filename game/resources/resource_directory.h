// Filling the game's resource set at start-up: the archive's members, then
// the loose files of the CD and installation directories and their
// subfolders, which take the place of members of the same name; and closing
// it at shutdown.
#pragma once

#include <cstdint>

// Registers the plain files of a folder (the directory text) that are not
// empty, under the location code. A directory text of 0 ends the game.
void add_directory_files(std::uint32_t directory, std::uint32_t code);
// name 0: starts the set afresh with the installation directory's files;
// otherwise registers the named file of the CD directory when it exists.
void add_resource_file(std::uint32_t name);
// Opens the archive (ending the game when it cannot) and scans the 32
// folders of loose files.
void open_resource_archive(std::uint32_t callback);
void close_resource_set();
