// The script operations that reach movies, sounds, game commands, the
// conversations, the message box, the location's requests and the timed
// events, run as the interpreter runs them: each instruction in a list of
// its own through the game's opcode table, which names the real handlers.
// Their neighbours beyond the scripts are recorders; the event list, the
// objects and the reference parser are real.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/scripts/object_op_test.h"

class RequestOpTest : public ObjectOpTest {
 protected:
  void SetUp() override;

  // A zeroed instruction record of `opcode` (its slot of the opcode table
  // names the real handler) with the stop flag.
  std::uint32_t make_op(std::uint8_t opcode, bool stop = false);
  // Runs the one instruction through `script_run`, for a context of the
  // object kScriptUser (which is made for it).
  std::uint32_t run(std::uint32_t instruction);
  // For runs through `object_do_action`: the whole opcode table names the
  // real handlers, the use action's body is the game's, the busy cursor and
  // the response search are recorders, and the player presses the second
  // button of every box.
  void act_end_to_end();

  // An event record of `kind` and `id` on the event list (behind those made
  // before), with its active flag and its word at +24.
  std::uint32_t make_event(std::uint32_t kind, std::uint32_t id, bool active, std::uint32_t word24);

  // The formats of the debug lines printed in the last run.
  static const std::vector<std::string>& printed();

  // The context of the runs.
  std::uint32_t context = 0;

 private:
  std::vector<std::uint32_t> events_;
};

// The object whose script runs.
inline constexpr std::int32_t kScriptUser = 0x30502;
// The frame's size that the whole-frame marks cover.
inline constexpr std::uint32_t kOpFrameWidth = 640;
inline constexpr std::uint32_t kOpFrameHeight = 480;
