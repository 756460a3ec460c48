// Fakes of the software cursor's drawing and removing, for tests of the
// routines around them: they set and clear the drawn flag, log what they did
// and change every register, as they may; the real mouse event handler is
// installed through int 33h function 0Ch for movements, and the poll
// delivers host pointer moves to it. What the fakes did goes into one log
// beside what the tests' own fakes record.
#pragma once

#include <string>
#include <vector>

#include "tests/game/support/game_function_fakes.h"

// "remove", "draw <x>,<y>", and the tests' own.
std::vector<std::string>& screen_log();

class CursorFakes {
 public:
  // Installs the two fakes and the handler (with the data selector it loads
  // in place); the cursor is drawn at (20, 30) and shown. After the guest
  // machine was set up.
  void install();

  // Moves the host pointer to (x, y) of a 640x480 screen, which the mouse
  // driver, its ranges left at their start, answers as the same driver units
  // (eighths of a game pixel), and asks for a poll: the next polled point of
  // game code delivers the movement.
  static void move_pointer(int x, int y);

 private:
  GameFunctionFakes fakes_;
};
