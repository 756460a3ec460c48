// The sound-driver library's timer state in its locked data: the table of
// sixteen timer events with the PIT divisor that serves them, and the state
// of the library's own interrupt handler on vector 8.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

inline constexpr std::uint32_t kSosTimerSlotCount = 16;
// The slot that start-up gives the event passing interrupts on to the
// handler that held vector 8 before the library's.
inline constexpr std::uint32_t kSosTimerChainSlot = 15;

// The current PIT divisor (0xFFFF at the BIOS rate).
inline constexpr GuestField<std::uint32_t> kSosTimerDivisor{0x58735D};
// The slot's tag that the dispatcher copied last (when it was not 0xFF).
inline constexpr GuestField<std::uint8_t> kSosTimerLastTag{0x587491};
// +1 on every entry of the dispatcher, -1 on a normal exit.
inline constexpr GuestField<std::uint32_t> kSosTimerDispatchDepth{0x587690};
// The dispatcher's slot index while it runs.
inline constexpr GuestField<std::uint32_t> kSosTimerDispatchIndex{0x660548};

// One slot of the event table, whose fields lie in parallel arrays. A slot is
// used when its callback's offset or selector is non-zero.
class SosTimerSlot {
 public:
  explicit constexpr SosTimerSlot(std::uint32_t index) : index_(index) {}

  constexpr GuestField<std::uint32_t> callback_offset() const {
    return GuestField<std::uint32_t>(0x587361 + 6 * index_);
  }
  constexpr GuestField<std::uint16_t> callback_selector() const {
    return GuestField<std::uint16_t>(0x587365 + 6 * index_);
  }
  // Calls per second, or 0xFF00 for the BIOS rate.
  constexpr GuestField<std::uint32_t> rate() const {
    return GuestField<std::uint32_t>(0x5873C1 + 4 * index_);
  }
  // Per interrupt, in 16.16 fixed point: 65536 is one call per interrupt.
  constexpr GuestField<std::uint32_t> increment() const {
    return GuestField<std::uint32_t>(0x587401 + 4 * index_);
  }
  // 16.16; the event is called whenever bit 16 comes up.
  constexpr GuestField<std::uint32_t> accumulator() const {
    return GuestField<std::uint32_t>(0x587441 + 4 * index_);
  }
  // 0xFF for none; values of the game's data that no routine writes.
  constexpr GuestField<std::uint8_t> tag() const {
    return GuestField<std::uint8_t>(0x587481 + index_);
  }

  bool used() const { return callback_offset().get() != 0 || callback_selector().get() != 0; }
  void set_callback(std::uint16_t selector, std::uint32_t offset) const {
    callback_offset().set(offset);
    callback_selector().set(selector);
  }

 private:
  std::uint32_t index_;
};

// The handler that held vector 8 before the library's: offset and selector.
inline constexpr GuestField<std::uint32_t> kSosPreviousTimerOffset{0x587818};
inline constexpr GuestField<std::uint16_t> kSosPreviousTimerSelector{0x58781C};
// The far routine that the handler calls on every interrupt (the dispatcher).
inline constexpr GuestField<std::uint32_t> kSosTimerCallbackOffset{0x587824};
inline constexpr GuestField<std::uint16_t> kSosTimerCallbackSelector{0x587828};
// The library's data selector, stored at installation and read by nothing.
inline constexpr GuestField<std::uint16_t> kSosTimerDataSelector{0x58782C};
// The handler's private stack: its top is a value of the game's data; its
// selector is the data selector, stored at installation.
inline constexpr GuestField<std::uint32_t> kSosTimerStackTop{0x58782E};
inline constexpr GuestField<std::uint16_t> kSosTimerStackSelector{0x587832};
// The interrupted code's stack, saved while the callback runs.
inline constexpr GuestField<std::uint32_t> kSosInterruptedEsp{0x587836};
inline constexpr GuestField<std::uint16_t> kSosInterruptedSs{0x58783A};
// 1 while the handler runs its callback.
inline constexpr GuestField<std::uint16_t> kSosTimerBusy{0x58883E};
// 0 or 1: the library's handler is installed, or being installed.
inline constexpr GuestField<std::uint32_t> kSosTimerHooked{0x588840};
// 0 or 1: vectors are changed through the DPMI host (1) or through DOS (0).
inline constexpr GuestField<std::uint32_t> kSosTimerUsesDpmi{0x588844};

// The library's code runs on the extender's flat code selector.
inline constexpr std::uint16_t kSosCodeSelector = 0x10;
