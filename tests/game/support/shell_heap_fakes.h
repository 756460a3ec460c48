// The game's allocation faked by a bump heap: `mem_alloc` hands out zeroed
// blocks one after the other (or fails when told to) and records its calls,
// `mem_free` records its calls and frees nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "game/binding/function_table.h"
#include "tests/game/support/game_function_fakes.h"

struct AllocCall {
  std::uint32_t size, kind, file, line;
  friend bool operator==(const AllocCall&, const AllocCall&) = default;
};

struct FreeCall {
  std::uint32_t block, file, line;
  friend bool operator==(const FreeCall&, const FreeCall&) = default;
};

// What the fakes saw and how they behave.
struct ShellFakes {
  std::uint32_t heap_top = 0;
  bool alloc_fails = false;
  // When set, only allocations of this size fail.
  std::optional<std::uint32_t> failing_size;
  std::vector<AllocCall> allocs;
  std::vector<FreeCall> frees;
};

extern ShellFakes g_shell_fakes;

// Where the fake heap starts; blocks follow each other, rounded to 16 bytes.
inline constexpr std::uint32_t kFakeHeapBase = 0x01000000;

// Forgets the calls and starts the heap again at kFakeHeapBase.
void reset_shell_heap_fakes();

// The fakes of `mem_alloc` and `mem_free`.
std::span<const GameBinding> shell_heap_fake_bindings();

// Starts the heap fakes and the shell service fakes afresh and installs both.
void install_shell_fakes(GameFunctionFakes& fakes);
