// The video library's descriptor routines as the movie output uses them,
// faked over the runtime's descriptor table: `alloc_selectors` makes one
// descriptor per `DescriptorEntry` for its buffer (or fails when told to),
// `free_selectors` frees the entries' descriptors and records them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "runtime/machine/function_table.h"

struct DescriptorFakes {
  // The call (counting from 1) of alloc_selectors that fails; 0 = none.
  int failing_call = 0;
  int calls = 0;
  // Selectors freed by free_selectors, in order.
  std::vector<std::uint16_t> freed;
};

extern DescriptorFakes g_descriptor_fakes;

std::span<const GameBinding> movie_descriptor_fake_bindings();
