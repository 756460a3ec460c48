// A guest machine for the cursor shapes: the world tests' fakes (the game's
// allocation as a bump heap, the debug print and fatal error, resources served
// by name) and recording fakes of what the cursor module calls: the mouse
// layer's hide, show, removal and visibility, the region locks, the bitmap conversion
// and the frame decoder (both doing what they promise), and the sprite
// accessors and animation step. The pointer set's records hold sizes and hot
// spots as the data image does, and the mouse layer shows its built-in shape.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "game/records/cursor_shape_state.h"
#include "tests/game/support/world_test.h"

// The mouse layer's current shape, or a `CursorShape` widened to it.
struct MouseShape {
  std::int32_t width, height, hot_x, hot_y;
  std::uint32_t image;
  friend bool operator==(const MouseShape&, const MouseShape&) = default;
};
void PrintTo(const MouseShape& shape, std::ostream* out);

class CursorTest : public WorldTest {
 protected:
  void SetUp() override;

  static MouseShape mouse_shape();
  static MouseShape shape_of(CursorShape shape);
  static void set_mouse_shape(const MouseShape& shape);
  // The built-in shape that the mouse layer shows before the sets are loaded.
  static MouseShape built_in_shape();
  // The pointer set's record `index` as the data image holds it (no image).
  static MouseShape pointer_record(std::uint32_t index);

  // Serves the tests' cursor resources and runs `cursor_startup`.
  static void start_cursors();

  // The faked neighbours called so far, in order.
  std::vector<GameFn> called_functions() const;
  // Shows of the mouse cursor so far: each new shape ends with one.
  std::size_t redraws() const { return calls_of(GameFn::show_mouse_cursor).size(); }

  // A sprite record at `address` with frame sides `width` by `height`, the
  // hot-spot words and a frame of raw pixels behind the record (the frame
  // decoder's stand-in copies them).
  static std::uint32_t make_sprite(std::uint32_t address, std::int16_t width, std::int16_t height,
                                   std::int16_t hot_x = 0, std::int16_t hot_y = 0);
  static void set_sprite_sides(std::uint32_t sprite, std::int16_t width, std::int16_t height);
  // The first pixel of the sprite's frame, as the sprite cursor's image holds
  // it.
  static std::uint16_t first_frame_pixel(std::uint32_t sprite);

  // What `mouse_cursor_visible` answers, and what an animation step does.
  bool cursor_visible_ = true;
  std::function<void(std::uint32_t sprite)> on_animate_;
};
