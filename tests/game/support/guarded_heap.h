// Stand-ins of the game's allocation (`mem_alloc` and its two copies,
// `mem_free`) that show what game code does with its blocks. Each block is
// zeroed guest memory of its own between guard bytes, never handed out
// again; a release names a block that was handed out and not released
// before. A test can make allocations fail.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "game/binding/function_table.h"

struct HeapBlock {
  std::uint32_t address, size;
  std::uint32_t kind, file, line;  // the labels the caller passed
  bool freed = false;
};

struct ReleaseCall {
  std::uint32_t block, file, line;
  friend bool operator==(const ReleaseCall&, const ReleaseCall&) = default;
};

struct GuardedHeap {
  std::vector<HeapBlock> blocks;
  std::vector<ReleaseCall> releases;
  // Releases of an address that was no live block.
  std::vector<std::uint32_t> bad_releases;
  // When set, an allocation of a size for which it answers true gives 0.
  std::function<bool(std::uint32_t size)> fails;

  // Blocks handed out and not released.
  std::vector<HeapBlock> live() const;
  // Blocks (released or not) whose guard bytes before or after them changed.
  std::vector<HeapBlock> overrun() const;
};

extern GuardedHeap g_guarded_heap;

// Empties the heap; its blocks lie from guest `base` below `limit` (larger
// requests fail as an exhausted heap does).
void reset_guarded_heap(std::uint32_t base = 0x01000000, std::uint32_t limit = 0x04000000);

// The stand-ins, to install over the function table.
std::span<const GameBinding> guarded_heap_bindings();
