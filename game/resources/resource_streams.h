// The 30 stream slots of a resource set: a resource opened for reading chunk
// by chunk. A loose file is read through its own DOS handle, a stored archive
// member straight from the archive handle, and a deflated member from a copy
// loaded whole. The `resource_*` entries act on the game's one set.
#pragma once

#include <cstdint>

// The first free slot opened on `name`, its size stored through
// `size_address`; -1 when every slot is taken, the resource is empty or it
// cannot be opened or loaded.
std::int32_t stream_open_slot(std::uint32_t set, std::uint32_t name, std::uint32_t size_address);
// Frees what the slot owns (a loose file's handle, a loaded copy) and its
// name copy. A slot that is not open is left alone.
void stream_close_slot(std::uint32_t set, std::int32_t slot);
// Origin 0 from the start, 1 from the position, 2 from the end; the position
// never goes below 0. A slot that is not open is left alone.
void stream_seek_slot(std::uint32_t set, std::int32_t slot, std::int32_t offset,
                      std::uint32_t origin);
// At most `n` bytes from the position, never past the end; the bytes read,
// or -1 for a slot that is not open or a failed read.
std::int32_t stream_read_slot(std::uint32_t set, std::int32_t slot, std::uint32_t buffer,
                              std::uint32_t n);

std::int32_t resource_open(std::uint32_t name, std::uint32_t size_address);
std::int32_t resource_read(std::int32_t slot, std::uint32_t buffer, std::uint32_t n);
void resource_seek(std::int32_t slot, std::int32_t offset, std::uint32_t origin);
void resource_close(std::int32_t slot);
