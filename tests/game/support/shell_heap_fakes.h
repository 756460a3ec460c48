// The game's allocation faked by a bump heap: `mem_alloc` (and its further
// entries `mem_alloc_2` and `mem_alloc_3`) hands out zeroed blocks one after
// the other (or fails when told to) and records its calls, `mem_free` and
// `mem_release` record their calls and free nothing.
//
// A guarded heap places each block between guard bytes instead and keeps
// which blocks are live, so that a test sees a write past a block, a block
// left allocated and a release of something that was no live block; told
// to, it fills every block given back with kReleasedBlockPattern, so that a
// later use of the block shows; or, told to, it hands the places of released
// blocks out again.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <vector>

#include "runtime/machine/function_table.h"
#include "tests/game/support/game_function_fakes.h"

struct AllocCall {
  std::uint32_t size, kind, file, line;
  friend bool operator==(const AllocCall&, const AllocCall&) = default;
};

struct FreeCall {
  std::uint32_t block, file, line;
  friend bool operator==(const FreeCall&, const FreeCall&) = default;
};

struct HeapBlock {
  std::uint32_t address, size;
  bool freed = false;
};

// What the fakes saw and how they behave.
struct ShellFakes {
  std::uint32_t heap_top = 0;
  bool alloc_fails = false;
  // When set, an allocation of a size for which it answers true fails too.
  std::function<bool(std::uint32_t size)> alloc_fails_for;
  std::vector<AllocCall> allocs;
  std::vector<FreeCall> frees;
  // Blocks handed to `mem_release`, in order.
  std::vector<std::uint32_t> releases;

  // Guarded heap only: every block handed out, and the releases of an
  // address that was no live block.
  bool guarded = false;
  bool fill_released = false;
  std::vector<HeapBlock> blocks;
  std::vector<std::uint32_t> bad_frees;
  // Guarded heap only, for a test that allocates far more than the heap
  // holds: a released block (its guards checked then) leaves `blocks`, and
  // its place is handed out again for a block of the same rounded size.
  bool reuse_released = false;
  std::map<std::uint32_t, std::vector<std::uint32_t>> released_places;
  std::vector<HeapBlock> overrun_released;
};

extern ShellFakes g_shell_fakes;

// Where the fake heap starts; blocks follow each other, rounded to 16 bytes.
// Its blocks end below kFakeHeapLimit; a larger request fails as an exhausted
// heap does.
inline constexpr std::uint32_t kFakeHeapBase = 0x01000000;
inline constexpr std::uint32_t kFakeHeapLimit = 0x04000000;
inline constexpr std::uint8_t kReleasedBlockPattern = 0xDB;

// Forgets the calls and starts the heap again at kFakeHeapBase.
void reset_shell_heap_fakes(bool guarded = false);

// The fakes of the allocation entries, `mem_free` and `mem_release`.
std::span<const GameBinding> shell_heap_fake_bindings();

// Starts the heap fakes and the shell service fakes afresh and installs both.
void install_shell_fakes(GameFunctionFakes& fakes);

// Of a guarded heap: the blocks not released, and the blocks (released or
// not) whose guard bytes before or after them changed.
std::vector<HeapBlock> live_heap_blocks();
// The addresses of the live blocks, in the order they were handed out.
std::vector<std::uint32_t> live_heap_addresses();
std::vector<HeapBlock> overrun_heap_blocks();
// Of a guarded heap that fills released blocks: the released blocks that no
// longer hold the fill, because something wrote to them after their release.
std::vector<HeapBlock> written_released_heap_blocks();
