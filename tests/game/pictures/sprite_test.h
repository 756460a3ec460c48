// A guest machine for the sprite module: the world tests' fakes (the game's
// allocation, the debug print and fatal error, resources served by name) and
// recording fakes of every neighbour of the module that the tests do not run
// for real: the control framework, the layer, the script step and the path,
// the sound entries, the picture decoder (which writes what it promises) and
// the drawing routines.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/game/support/world_test.h"

// A handler entry as `control_add_handler` was handed it.
struct AddedHandler {
  std::uint32_t control, kind, caller_value, routine;
  friend bool operator==(const AddedHandler&, const AddedHandler&) = default;
};

class SpriteTest : public WorldTest {
 protected:
  void SetUp() override;

  // Places of sprite records in guest memory (zeroed by the machine).
  static constexpr std::uint32_t kSprite = 0x00A00000;
  static constexpr std::uint32_t kOtherSprite = 0x00A01000;
  static constexpr std::uint32_t kThirdSprite = 0x00A02000;
  // Frames (packed pictures) and other records the tests point sprites at.
  static constexpr std::uint32_t kKeyedFrame = 0x00A10000;
  static constexpr std::uint32_t kOtherKeyedFrame = 0x00A10100;
  static constexpr std::uint32_t kOpaqueFrame = 0x00A10200;
  static constexpr std::uint32_t kMarkedFrame = 0x00A10300;
  static constexpr std::uint32_t kRecord = 0x00A20000;
  static constexpr std::uint32_t kBackground = 0x00A30000;

  // Makes a sprite at `memory` from resource `name` ("" for none) served
  // with `file`.
  static std::uint32_t create(std::uint32_t memory, const std::string& name, const Bytes& file,
                              std::uint32_t control_flag = 0);
  static std::uint32_t create_without_file(std::uint32_t memory, std::uint32_t control_flag = 0);

  // The control flag that the last `create_control` was passed, and the
  // handlers added so far.
  std::uint32_t created_control_flag_ = 0;
  std::vector<AddedHandler> handlers_;
  // What the faked script step and dialog pass do to the sprite.
  std::function<void(std::uint32_t sprite)> on_script_step_;
  std::function<void()> on_dialog_pass_;

  // The first `count` argument words of a recorded call.
  static std::vector<std::uint32_t> first_words(const RecordedCall& call, std::size_t count) {
    return {call.arguments.begin(), call.arguments.begin() + static_cast<std::ptrdiff_t>(count)};
  }
  // The calls of the drawing routines and the decoder, in order, each with
  // the argument words it takes.
  std::vector<RecordedCall> drawing_calls() const;
  // The kind-8 handler of `sprite` run as the framework runs it.
  static std::int32_t draw(std::uint32_t sprite);
};

// The names of the game's texts that the module reads, poked by SetUp.
inline constexpr std::uint32_t kNameListText = 0x4F1C78;
