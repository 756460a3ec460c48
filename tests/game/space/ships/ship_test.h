// The space scene of SpaceTest for the ships' own game functions: texts and
// buffers in scratch memory, and neighbours faked so that the names they
// are handed are kept as they read at the call (a name built on the guest
// stack is gone after it).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/game/crt/guest_scratch.h"
#include "tests/game/support/space_test.h"

class ShipTest : public SpaceTest, protected GuestScratch {
 protected:
  ShipTest() : GuestScratch(0x30000) {}

  // Fakes `function`, keeping the text its argument `name_argument` points
  // to at each call; `action` gives the result.
  void fake_named(GameFn function, std::uint32_t name_argument,
                  GameCallRecorder::Action action = {});
  // Forgets the recorded calls and names; the fakes stay.
  void forget_calls();
  // The names handed to `function`, oldest first.
  std::vector<std::string> names_of(GameFn function) const;

 private:
  std::map<GameFn, std::vector<std::string>> names_;
};
