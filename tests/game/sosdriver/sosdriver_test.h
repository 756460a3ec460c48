// A guest machine for the sound-driver library: the game's flat code and
// data segments loaded, out variables that show what a routine stored, and
// helpers for the far pointers it follows and the
// far pointers it answers.
#pragma once

#include <cstdint>

#include "runtime/machine/cpu_state.h"
#include "tests/support/guest_machine_test.h"

inline constexpr std::uint16_t kSosTestCodeSelector = 0x10;
inline constexpr std::uint16_t kSosTestDataSelector = 0x18;

// Out variables in the data segment, 16 bytes apart, each filled with
// kSosUnwritten before every test.
inline constexpr std::uint32_t kSosUnwritten = 0xEEEEEEEE;
inline constexpr std::uint32_t kSosOutFirst = 0x500000;
inline constexpr std::uint32_t kSosOutSecond = 0x500010;
inline constexpr std::uint32_t kSosOutThird = 0x500020;

struct AnsweredFarPointer {
  std::uint32_t offset;
  std::uint32_t selector;  // all of edx
  friend bool operator==(const AnsweredFarPointer&, const AnsweredFarPointer&) = default;
};

class SosDriverTest : public GuestMachineTest {
 protected:
  void SetUp() override;

  // The far pointer a routine left in eax (offset) and edx (selector).
  static AnsweredFarPointer answered_far_pointer();
};

// A 6-byte far pointer in guest memory.
void poke_far_pointer(std::uint32_t address, std::uint32_t offset, std::uint16_t selector);
