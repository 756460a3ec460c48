// The record pool: a bump allocator in guest memory from which the object
// world carves the records of what happened to objects (pool_records.h), and
// the list of those records, in the order they were appended.
//
// Blocks are never given back one by one: a record taken off the list keeps
// its bytes until the whole pool is freed.
#pragma once

#include <cstdint>

#include "game/location_objects/pool_records.h"

// Head of the record list (0: empty) and head of the `ListNode` chain of the
// pool's blocks, the newest first.
inline constexpr std::uint32_t kPoolRecords = 0x6115D8;
inline constexpr std::uint32_t kPoolBlocks = 0x6115DC;

// `RecordPoolBlock`: its capacity, the bytes handed out, the address of its
// data area (always the block's own + 12), then the data area.
inline constexpr std::uint32_t kPoolBlockCapacity = 0;
inline constexpr std::uint32_t kPoolBlockUsed = 4;
inline constexpr std::uint32_t kPoolBlockData = 8;
inline constexpr std::uint32_t kPoolBlockHeaderBytes = 12;
inline constexpr std::uint32_t kPoolBlockDataBytes = 0x5000;

// The walk of `object_ext8_next` over the record list: where the next search
// starts (0: at the head), and a byte that is 1 when the last call returned
// the list's last record. Freeing the pool starts the walk afresh.
inline constexpr std::uint32_t kExt8Cursor = 0x6115D0;
inline constexpr std::uint32_t kExt8WalkEnded = 0x6115D4;

// Game functions (arguments and results as the guest sees them).

// `size` zero bytes carved from the head block, or from a new block when
// the head block has no room for them and 4 more; never 0. `name` names the
// caller's kind and is not read.
std::uint32_t record_pool_alloc(std::uint32_t size, std::uint32_t name);
// Links `record` behind the last listed record.
void record_pool_append(std::uint32_t record);
// Takes `record` off the list; a record that is not listed is reported and
// nothing changes.
void record_pool_unlink(std::uint32_t record);
// The first listed record of `owner` and `kind` (of the current location for
// the location-bound kinds), 0 when there is none.
std::uint32_t record_pool_find(std::int32_t owner, std::int32_t kind);
// Frees every block and empties both lists, unless no record is listed.
void object_pools_free();

// What the pool's users share (native helpers over the game functions).

// `record_pool_find` of `owner` and `kind`.
std::uint32_t find_pool_record(std::int32_t owner, PoolKind kind);
// A new record of `kind` for `owner` from `record_pool_alloc` (handed the
// caller's `name` text), appended to the list.
std::uint32_t new_pool_record(std::int32_t owner, PoolKind kind, std::uint32_t name);
// The record of `owner` and `kind`, new when there is none.
std::uint32_t pool_record_of(std::int32_t owner, PoolKind kind, std::uint32_t name);
