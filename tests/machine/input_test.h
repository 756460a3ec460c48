// A guest machine with SDL's event queue (the dummy video driver, no display)
// for the event pump, key queue and multiplex tests: the host clock is a fake
// that the test moves, the game's keyboard interrupt handler records each
// scan code it reads from port 60h, and the presenter's frame size and the
// fullscreen option are put back after the test.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "runtime/host/host_options.h"
#include "runtime/host/video_state.h"
#include "tests/machine/interrupt_test.h"
#include "tests/support/host_events.h"

class InputTest : public InterruptTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Pumps the host events at host millisecond `ms`.
  void pump_at(std::uint64_t ms);

  // The scan codes waiting for interrupt 9, delivered to the game's handler.
  std::vector<std::string> delivered_scan_codes();
  // The BIOS key codes waiting, taken out of the queue.
  static std::vector<std::uint16_t> queued_keys();

  // int 33h function 0Bh: the mickeys counted since the last read.
  static std::pair<std::int16_t, std::int16_t> read_mickeys();

 private:
  int video_width_ = 0;
  int video_height_ = 0;
  int fullscreen_ = 0;
};
