// Stand-ins for the mouse layer's software cursor and event handler, built
// from what the mouse layer promises: the handler records every event's
// position and draws the cursor anew only while the video-busy flag is
// clear, else it marks the move pending; removing and drawing set and clear
// the drawn flag (and change every register, as they may). What they did
// goes into one log beside what the tests' own fakes record.
#pragma once

#include <string>
#include <vector>

#include "tests/game/support/game_function_fakes.h"

// "event <x>,<y>", "pending", "remove", "draw <x>,<y>", and the tests' own.
std::vector<std::string>& screen_log();

class CursorFakes {
 public:
  // Installs the three fakes, and the handler through int 33h function 0Ch
  // for movements; the cursor is drawn at (20, 30) and shown. After the
  // guest machine was set up.
  void install();

  // Moves the host pointer to (x, y) of a 640x480 screen, which the mouse
  // driver answers as the same driver units, and asks for a poll: the next
  // polled point of game code delivers the movement.
  static void move_pointer(int x, int y);

 private:
  GameFunctionFakes fakes_;
};
