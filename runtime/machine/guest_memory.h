// Guest memory: guest address A is the host byte at g_guest_base + A.
//
// Accessors go through memcpy since many guest values sit unaligned; addresses
// are 32-bit and wrap. An access that starts just below 4 GB ends in the guard
// above the reservation, so no 32-bit address can reach outside it.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "runtime/platform/guest_address_space.h"

// The host address of guest address 0. The guest space is reserved (without
// access) as the program starts and never moves, so the base is a constant:
// the compiler keeps it in a register across guest stores and calls instead
// of loading it again after each, which every guest access of the game
// feels. Null when the host refused the reservation.
extern std::uint8_t* const g_guest_base;

inline constexpr std::uint32_t kGuestStartCommit = 0x10000000;  // committed at start
inline constexpr std::uint32_t kLinearFrameBuffer = 0xE0000000;
inline constexpr std::uint32_t kLinearFrameBufferSize = 0x400000;
inline constexpr std::uint32_t kGuestCommitBlock = 0x10000;  // committed on first touch

inline std::uint8_t* guest_ptr(std::uint32_t address) { return g_guest_base + address; }

template <typename T>
inline T guest_read(std::uint32_t address) {
  T value;
  std::memcpy(&value, guest_ptr(address), sizeof value);
  return value;
}

template <typename T>
inline void guest_write(std::uint32_t address, T value) {
  std::memcpy(guest_ptr(address), &value, sizeof value);
}

inline std::uint8_t rd8(std::uint32_t a) { return guest_read<std::uint8_t>(a); }
inline std::uint16_t rd16(std::uint32_t a) { return guest_read<std::uint16_t>(a); }
inline std::uint32_t rd32(std::uint32_t a) { return guest_read<std::uint32_t>(a); }
inline std::int8_t rds8(std::uint32_t a) { return guest_read<std::int8_t>(a); }
inline std::int16_t rds16(std::uint32_t a) { return guest_read<std::int16_t>(a); }
inline std::int32_t rds32(std::uint32_t a) { return guest_read<std::int32_t>(a); }
inline float rdf32(std::uint32_t a) { return guest_read<float>(a); }
inline double rdf64(std::uint32_t a) { return guest_read<double>(a); }

inline void wr8(std::uint32_t a, std::uint8_t v) { guest_write(a, v); }
inline void wr16(std::uint32_t a, std::uint16_t v) { guest_write(a, v); }
inline void wr32(std::uint32_t a, std::uint32_t v) { guest_write(a, v); }
inline void wrf32(std::uint32_t a, float v) { guest_write(a, v); }
inline void wrf64(std::uint32_t a, double v) { guest_write(a, v); }

// Commits the first 256 MB of the guest space, which the program reserved
// (4 GB and its guard) as it started. False when the space could not be
// reserved or cannot be committed.
bool guest_memory_reserve();

// Whether guest memory can be read: reserved and its first 256 MB committed.
bool guest_memory_ready();

// Drops every guest page, then commits the first 256 MB again and the linear
// frame buffer: all guest memory reads as zero afterwards. False when the
// first 256 MB cannot be committed.
bool guest_memory_reset();

// The part of `length` bytes from `address` that lies inside the guest space.
inline std::uint64_t guest_length_within(std::uint32_t address, std::uint64_t length) {
  const std::uint64_t room = kGuestSpaceSize - address;
  return length < room ? length : room;
}

// Commits every block that [address, address + length) touches, clamped to
// the guest space. Done before a system call reads or writes guest memory,
// since the kernel reports an untouched page as an error instead of faulting.
bool guest_commit_range(std::uint32_t address, std::uint64_t length);

// Whether [address, address + length) lies inside the guest space, committed
// so that a system call may read or write it. Host I/O with a count and an
// address that the guest gave checks this first.
bool guest_range_ready_for_io(std::uint32_t address, std::uint64_t length);

// Zeroes a guest range, clamped to the guest space. Whole blocks are dropped
// and committed afresh rather than written, so room that the game has not used
// yet costs no host memory. False when the host refuses.
bool guest_zero_range(std::uint32_t address, std::uint64_t length);

// Guest bytes to and from host memory, for host code that moves whole ranges.
// The range is clamped to the end of the guest space; the copied count is
// returned; an empty range touches neither side (either may be null then).
std::uint64_t guest_copy_in(std::uint32_t address, const void* source, std::uint64_t length);
std::uint64_t guest_copy_out(void* destination, std::uint32_t address, std::uint64_t length);
