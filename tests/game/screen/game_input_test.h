// A guest machine for the game's keyboard and mouse layer: the screen
// layer's machine with the data image's keyboard and mouse values poked, a
// host clock that moves on by one timer period at each poll, and on vector 8
// a stand-in for the host timer that keeps asking for polls, counts the BIOS
// tick and, when the test wants it, plays a keyboard that acknowledges every
// command. Scan codes go to the game's handler through the runtime's own
// delivery, which answers port 60h with the code being delivered.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "tests/game/screen/screen_test.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/support/fake_host_clock.h"

class GameInputTest : public ScreenTest {
 protected:
  void SetUp() override;

  // Whether the keyboard acknowledges the commands sent to it: the stand-in
  // on vector 8 sets the acknowledge bit at every timer interrupt.
  static void keyboard_acknowledges(bool acknowledges);
  // Timer interrupts since the test began.
  static unsigned timer_interrupts();

  // Delivers the bytes to vector 9, one interrupt each.
  static void deliver(std::initializer_list<std::uint8_t> bytes);
  // The key words waiting in the BIOS ring, taken out with read_key.
  static std::vector<std::uint16_t> take_key_words();

 private:
  OnePeriodPerLook clock_;
  GameFunctionFakes host_timer_;
};
