// Loading a resource whole: a loose file read into a block, or an archive
// member extracted into one. The block holds the resource's bytes followed by
// its name as it was asked for and a zero byte.
#pragma once

#include <cstdint>

// Finds `name` in the set and loads it into a new block from `mem_alloc`;
// stores the block through `block_address` and the size through
// `size_address` when that is not 0. 0, or -1 for an unknown name, a file
// that does not open, a block that cannot be had or a failed extraction.
std::int32_t resource_load_member(std::uint32_t set, std::uint32_t name,
                                  std::uint32_t block_address, std::uint32_t size_address);
// The same for the game's one set: the block, or 0.
std::uint32_t load_resource(std::uint32_t name, std::uint32_t size_address);
// Gives a loaded block back; a block of 0 ends the game.
void release_resource(std::uint32_t block);

// The path of a loose resource file (`loose_file_path` into a path buffer on
// the guest stack) opened read-only in binary; -1 when it does not open or
// the path does not fit.
std::int32_t open_loose_file(std::uint32_t set, std::uint32_t name, std::int32_t data_offset);
