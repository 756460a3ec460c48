// The synthetic install's check that the sprite drawing draws every frame
// of a sprite file: frames keyed on colour 13, coded in runs at any size or
// raw up to the drawing's copy; a raw frame without the key, or too large
// for the copy, is one the drawing leaves out.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/pictures/sprite_files.h"
#include "tests/game/pictures/sprite_scripts.h"
#include "tools/synthetic_install/pictures.h"

namespace {

// A file of one script showing raw frames, each of `width` x `height`
// pixels of colour 40 behind `key`.
Bytes raw_frames_file(std::int32_t width, std::int32_t height, const std::vector<std::uint8_t>& keys,
                      const std::vector<std::uint32_t>& sequence_offsets = {}) {
  SpriteScriptBuilder script;
  for (const std::uint8_t key : keys) {
    ScriptBytes picture = {key, 0, 4, 0};
    picture.resize(picture.size() + static_cast<std::size_t>(width * height), 40);
    script.command("COMP", {width, height}, picture);
  }
  script.command("EXAT", {});
  const Bytes bytes(script.bytes().begin(), script.bytes().end());
  if (sequence_offsets.empty()) return sprite_file(std::nullopt, bytes);
  return sprite_file(sequence_offsets, bytes);
}

struct FrameCase {
  std::string what;
  Bytes file;
  bool drawn;
};

TEST(SpriteFrameCheck, TellsTheFilesWhoseFramesTheDrawingLeavesOut) {
  const Bytes small(16 * 8, 40), screen_sized(640 * 380, 40);
  Bytes cut = placed_sprite_file(8, 8, 16, 8, {small});
  cut.resize(cut.size() - 3);
  const std::vector<FrameCase> cases = {
      {"runs, small", placed_sprite_file(8, 8, 16, 8, {small}), true},
      {"runs, as large as the screen", standing_sprite_file(640, 380, {screen_sized}), true},
      {"runs, in sequences", standing_sprite_file(16, 8, {small, small}, {1, 0, 1}), true},
      {"raw keyed on 13", one_frame_sprite_file(16, 8, 40), true},
      {"raw keyed on 13, too large for the copy", one_frame_sprite_file(640, 380, 40), false},
      {"raw keyed on 0", raw_frames_file(16, 8, {0}), false},
      {"raw, the second frame keyed on 0", raw_frames_file(16, 8, {13, 0}), false},
      {"raw keyed on 0 behind a list of sequences", raw_frames_file(16, 8, {0}, {16}), false},
      {"a command cut short", cut, false},
  };
  for (const FrameCase& c : cases) EXPECT_EQ(sprite_frames_drawn(c.file), c.drawn) << c.what;
}

}  // namespace
