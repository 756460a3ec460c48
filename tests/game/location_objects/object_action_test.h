// Object actions over fixture objects: the game's tables of action bodies
// and pending-list modes poked as the game's data holds them, the
// neighbours that the actions reach faked by recorders, and scripts that
// record the request they ran with and answer a word of their own.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <vector>

#include "tests/game/support/script_test.h"
#include "tools/synthetic_install/image_tables.h"

// The actor and the location of most tests.
inline constexpr std::int32_t kActor = 3;
inline constexpr std::int32_t kActionLocation = 3;

// One run of a recording script: which script, and the request as it stood.
struct ScriptRun {
  std::uint32_t script;
  std::uint8_t kind;
  std::uint32_t object;
  std::int32_t tool, actor, x, y;
  friend bool operator==(const ScriptRun&, const ScriptRun&) = default;
};
void PrintTo(const ScriptRun& run, std::ostream* out);

// The request at `address`, as a run of `script`.
ScriptRun request_at(std::uint32_t address, std::uint32_t script = 0);

class ObjectActionTest : public ScriptTest {
 protected:
  void SetUp() override;

  // An object on the loaded list, without a proxy.
  std::uint32_t make_thing(std::int32_t id, std::int32_t x = 0, std::int32_t y = 0);
  // A companion for `object`, its counter bytes +6, +7 and +9 given.
  std::uint32_t give_companion(std::uint32_t object, std::int8_t start, std::int8_t counter,
                               std::int8_t threshold);
  // A recording script that answers `answer`, as the object's script list
  // of `kind` (or, with object 0, free for a companion's list).
  std::uint32_t give_script(std::uint32_t object, std::uint8_t kind, std::uint32_t answer);
  std::uint32_t recording_script(std::uint32_t answer);
  const std::vector<ScriptRun>& script_runs() const { return script_runs_; }
  // What a recording script does when it runs, before it answers.
  void on_script(std::uint32_t script, std::function<void()> action) {
    script_actions_[script] = std::move(action);
  }

  static std::uint32_t act(std::uint32_t object, std::uint32_t kind, std::int32_t actor = kActor,
                           std::int32_t tool = -1, std::int32_t x = -1, std::int32_t y = -1);

  // The requests on a pending list, newest first.
  static std::vector<ScriptRun> pending(std::uint32_t list);

 private:
  std::vector<ScriptRun> script_runs_;
  std::map<std::uint32_t, std::function<void()>> script_actions_;
};
