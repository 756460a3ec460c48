// The doubled movie output made ready for a movie and released after it:
// its code and state locked against paging through DPMI (0006h for the
// segment base, 0600h to lock, 0601h to unlock), its bank table built and
// its frame output routine chosen.
#pragma once

#include <cstdint>

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_record.h"

// A locked linear region: its address (0xFFFFFFFF when none is locked) and
// size.
class OutputLockRecord : public GuestRecord {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint32_t> linear() const { return field<std::uint32_t>(0); }
  constexpr GuestField<std::uint32_t> size() const { return field<std::uint32_t>(4); }
};

inline constexpr OutputLockRecord kLockedOutputCode{0x5595D0};
inline constexpr OutputLockRecord kLockedOutputData{0x5595D8};

// 1: locked, the bank table built and the routine chosen by `bits` (8, a
// positive count, -8, a negative count); 0: a lock failed and nothing is
// locked.
std::uint32_t lock_movie_buffers(std::int32_t bits, std::int32_t first_row, std::uint32_t bank_step,
                                 std::uint32_t frame_buffer);
// 2 x (the code unlock's carry) + the data unlock's carry.
std::uint32_t unlock_movie_buffers();

// Register routines: the carry flag clear when done; every other register
// kept.
void lock_movie_output_code(GuestCpuState& cpu);
void lock_movie_output_data(GuestCpuState& cpu);
// Carry set also when nothing was locked.
void unlock_movie_output_code(GuestCpuState& cpu);
void unlock_movie_output_data(GuestCpuState& cpu);
