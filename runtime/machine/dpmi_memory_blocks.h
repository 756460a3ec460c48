// The linear memory blocks that DPMI functions 0501h to 0503h hand out from
// the guest heap, known to the program by their handles.
#pragma once

#include <cstdint>

#include "runtime/machine/dpmi.h"

inline constexpr unsigned kDpmiBlockSlots = 1024;
inline constexpr std::uint16_t kDpmiFirstHandle = 256;  // the handle of slot 0

// The error is `none` on success; the handle only comes with an allocation.
struct DpmiBlockAnswer {
  DpmiError error;
  std::uint32_t address;
  std::uint16_t handle;
};

DpmiBlockAnswer dpmi_allocate_block(std::uint32_t size);
DpmiError dpmi_release_block(std::uint16_t handle);
// A block that grows past its pages moves, taking its bytes along; one that
// fits stays where it is.
DpmiBlockAnswer dpmi_resize_block(std::uint16_t handle, std::uint32_t size);

unsigned dpmi_used_block_count();
void reset_dpmi_memory_blocks();
