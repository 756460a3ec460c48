// The driver library's DMA buffer: got from the Virtual DMA Services under
// the enhanced mode of Windows, else from DOS memory that crosses no 64 KB
// boundary, and given back through the Virtual DMA Services.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// The library's copy of the VDS DMA descriptor (guest 0x611824).
class VdsDmaDescriptor : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;
  static constexpr std::uint32_t kBytes = 16;
  GuestField<std::uint32_t> region_size() const { return field<std::uint32_t>(0); }
  GuestField<std::uint32_t> offset() const { return field<std::uint32_t>(4); }
  GuestField<std::uint16_t> selector() const { return field<std::uint16_t>(8); }
  GuestField<std::uint16_t> buffer_id() const { return field<std::uint16_t>(10); }
  GuestField<std::uint32_t> physical_address() const { return field<std::uint32_t>(12); }
};
inline constexpr VdsDmaDescriptor kSosVdsDmaDescriptor{0x611824};

// The answer of `vds_alloc_dma_buffer` when VDS refused the buffer.
inline constexpr std::uint32_t kSosVdsRefused = 5;

// A buffer of `size` bytes: answers its far pointer (selector in edx, offset
// 0 in eax) and stores its linear address (the physical one under VDS) at
// `linear`; under VDS also the second value at `second`. The null far
// pointer when VDS refused or DOS memory ran out.
std::uint32_t alloc_dma_buffer(std::uint32_t size, std::uint32_t linear, std::uint32_t second);

// Asks VDS for a buffer through a 512-byte DOS block holding the request:
// fills the far pointer (6 bytes), the second value (0) and the physical
// address, rounded down to 4 KB, and answers 0; answers 5 when VDS refused
// and 0 with null outputs when the DOS block could not be had.
std::uint32_t vds_alloc_dma_buffer(std::uint32_t far_pointer, std::uint32_t second,
                                   std::uint32_t physical);

// Frees the buffer's selector and releases the VDS buffer of the kept
// descriptor, whichever way the buffer was got; answers ax = 0.
std::uint32_t free_dma_buffer(std::uint32_t selector);
