// Stand-ins of the resource layer's stream entries (`resource_open`,
// `resource_read`, `resource_seek`, `resource_close`) over members held in
// host memory, answering as the resource interface promises: a slot number
// or -1, reads of at most what is left (0 at the end), seeks from the start,
// the position or the end. They record what they are asked, and a test can
// make reads fail.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runtime/machine/function_table.h"
#include "tests/support/bytes.h"

struct MemoryResources {
  std::map<std::string, Bytes> members;
  // A read that would deliver the byte at this position answers -1.
  std::optional<std::int64_t> fail_reads_at;

  struct Slot {
    std::string name;
    std::int64_t position = 0;
    bool open = false;
  };
  std::vector<Slot> slots;
  // What was asked: the name of each open (also of one that failed), the
  // count of each read, and the slot of each close (also of a slot that was
  // not open).
  std::vector<std::string> opens;
  std::vector<std::int32_t> reads;
  std::vector<std::int32_t> closes;
};

extern MemoryResources g_memory_resources;

// The four stand-ins, to install over the function table.
std::span<const GameBinding> memory_resource_bindings();
