// Fakes put over entries of the function table for the object's lifetime;
// the newest is taken back first, so an entry faked twice ends as it began.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "runtime/machine/function_table.h"

class GameFunctionFakes {
 public:
  GameFunctionFakes() = default;
  ~GameFunctionFakes() { clear(); }
  GameFunctionFakes(const GameFunctionFakes&) = delete;
  GameFunctionFakes& operator=(const GameFunctionFakes&) = delete;

  void install(GameFn function, HostFunction fake) {
    fakes_.push_back(std::make_unique<ScopedGameFunction>(function, fake));
  }
  void install(std::span<const GameBinding> fakes) {
    for (const GameBinding& fake : fakes) install(fake.function, fake.host);
  }
  void clear() {
    while (!fakes_.empty()) fakes_.pop_back();
  }

 private:
  std::vector<std::unique_ptr<ScopedGameFunction>> fakes_;
};
