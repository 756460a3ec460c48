// A guest machine for the interrupt, timer, poll and port tests: the host
// clock is a fake that the test moves, diagnostic variables that the test
// sets are removed afterwards, and two game-function slots can serve as
// interrupt handlers that record what they saw.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/machine/function_table.h"
#include "tests/support/fake_host_clock.h"
#include "tests/support/guest_machine_test.h"

// The guest address of the code that the tests make their port accesses,
// interrupts and polls from.
inline constexpr std::uint32_t kCallSite = 0x410100;

// The fake clock's time of the first poll, and the period of the BIOS timer
// (a PIT count of 0x10000, 18.2 Hz).
inline constexpr std::uint64_t kFirstPoll = 5'000'000;
inline constexpr std::uint64_t kBiosPeriod = 1000 * 0x10000;

// Guest entries of registry functions whose slots the tests lend to handlers.
inline constexpr std::uint32_t kFirstHandler = 0x42B4C5;
inline constexpr std::uint32_t kSecondHandler = 0x42B4FA;

class InterruptTest : public GuestMachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  FakeHostClock clock_;
};

// What the recording handlers saw, in order: "<label>" or "<label> <port 60h>".
extern std::vector<std::string> g_events;

// Points vector n at `handler`, which takes the first slot for the test.
void hook_handler(unsigned n, HostFunction handler);

// Points vector n at a handler that records `label` (kFirstHandler) or
// `label` and the byte that port 60h answers (kSecondHandler). Each slot
// keeps the label given last.
void hook_recording_handler(unsigned n, const char* label);
void hook_scan_code_handler(unsigned n, const char* label);
