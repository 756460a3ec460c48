/*
 * Wraps a neighbour's fake so that the text behind one argument is copied into `names_` before the
 * given action runs.
 */
#include "tests/game/space/ships/ship_test.h"

#include "tests/support/guest_machine_test.h"

void ShipTest::fake_named(GameFn function, std::uint32_t name_argument,
                          GameCallRecorder::Action action) {
  fake_neighbour(function, [this, function, name_argument, action](const RecordedCall& call) {
    names_[function].push_back(peek_text(call.arguments[name_argument]));
    return action ? action(call) : 0u;
  });
}

void ShipTest::forget_calls() {
  clear_neighbour_calls();
  names_.clear();
}

std::vector<std::string> ShipTest::names_of(GameFn function) const {
  // Looked up with find, so asking about a function never called gives an empty list and adds no
  // entry.
  const auto found = names_.find(function);
  return found == names_.end() ? std::vector<std::string>{} : found->second;
}
