// A guest machine for the screen layer: cs, ds and es hold the extender's
// flat selectors, the host clock is a fake that the test moves, and the data
// image's values that the interrupt-time routines start from are in place
// (timer not installed, chain counter 0, no int 24h handler installed).
#pragma once

#include <cstdint>

#include "game/registry/registry.h"
#include "runtime/machine/cpu_state.h"
#include "tests/support/fake_host_clock.h"
#include "tests/support/guest_machine_test.h"
#include "tests/support/video_fixture.h"

// The video fixture's frame and its size, for the tests and their helpers.
inline constexpr std::uint32_t kVideoFrame = VideoFixture::kFrame;
inline constexpr std::uint32_t kVideoWidth = VideoFixture::kWidth;
inline constexpr std::uint32_t kVideoHeight = VideoFixture::kHeight;

class ScreenTest : public GuestMachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // One poll of the real runtime, with the fake clock's counter at `counter`;
  // the host's events and the picture are left out.
  void poll_at(std::uint64_t counter);

  // One case of a register routine: the registers going in and coming back,
  // and the carry flag afterwards (it is set going in).
  struct RegisterCase {
    const char* what;
    GameFn routine;
    GeneralRegisters in, out;
    std::uint32_t carry;
  };
  // Enters the routine through the map on the case's registers, and expects
  // its answers, ds and es flat and esp where it was.
  static void expect_register_routine(const RegisterCase& c);

  FakeHostClock clock_;
};

// What every screen fixture starts from, for fixtures over another base:
// the flat selectors, `clock` as the host clock (put back with
// `set_host_clock(nullptr)`) and the data image's interrupt-time values.
void start_screen_machine(FakeHostClock& clock);

// Enters the interrupt handler at `handler` through the map on a frame as the
// processor builds it (the flags, cs and a return into the runtime). Unlike a
// delivery by the runtime nothing is put back afterwards, so the test sees
// what the handler leaves.
void enter_interrupt_handler(std::uint32_t handler);

// What a fake routine or handler sees when it is entered: the CPU record and
// the three dwords at esp (the return address first).
struct EntryView {
  GuestCpuState cpu;
  std::uint32_t stack[3];
};
EntryView entry_view();
