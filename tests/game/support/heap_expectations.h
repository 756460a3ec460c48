// Expectations over the shell heap fakes, for tests (the fuzz targets share
// the fakes but not the test framework).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ios>

#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"
#include "tests/support/guest_machine_test.h"

// Runs `run` with the nth allocation (counting from 1) of `size` bytes from
// now on failing, and expects the game to end through one fatal error, that
// of the missing memory with exit code 1. The fatal errors seen before are
// forgotten; afterwards every allocation succeeds again and esp is as before.
inline void expect_out_of_memory_end(std::uint32_t size, int nth,
                                     const std::function<void()>& run) {
  SCOPED_TRACE(testing::Message() << "allocation " << nth << " of " << size << " bytes fails");
  g_service_fakes.fatals.clear();
  int seen = 0;
  g_shell_fakes.alloc_fails_for = [&](std::uint32_t bytes) { return bytes == size && ++seen == nth; };
  expect_game_end(run);
  g_shell_fakes.alloc_fails_for = nullptr;
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 1u);
  EXPECT_EQ(peek_text(g_service_fakes.fatals[0].message), "Out of memory");
}

// Adds a test failure for each overrun block of a guarded heap, naming it.
inline void expect_no_heap_overruns() {
  for (const HeapBlock& block : overrun_heap_blocks())
    ADD_FAILURE() << "a write outside the block of " << block.size << " bytes at " << std::hex
                  << block.address;
}
