// The space test bench for the running mode-9 screen: five panels of
// zeroed elements and the screen's item tables, the loop's neighbours
// faked. Each frame reads the pointer and the Esc key a test scripted for
// it; the flush advances the clock by a set step, and the sound service,
// the last call of a frame's drawing, sets the leave flag after the frames
// a run asks for. The rests of the loops are counted, not slept.
#pragma once

#include <cstdint>
#include <map>

#include "game/space/scene/panel_records.h"
#include "tests/game/support/space_test.h"

// Stand-ins for the routines an element carries.
inline constexpr GameFn kMode9HoverRoutine = GameFn::mode7_fire_beams_button;
inline constexpr GameFn kMode9ClickRoutine = GameFn::mode7_fire_projectile_button;
inline constexpr GameFn kMode9AfterClickRoutine = GameFn::mode7_fire_all_button;
inline constexpr GameFn kMode9LastClickRoutine = GameFn::mode7_camera_cycle_button;

class Mode9LoopTest : public SpaceTest {
 protected:
  static constexpr std::uint32_t kElementsPerPanel = 12;

  struct Pointer {
    std::int32_t x, y;
    bool click = false;
  };

  void SetUp() override;
  void TearDown() override;

  // Runs the loop until the leave flag after `frames` frames (or the loop's
  // own end): the next game mode.
  std::int32_t run(int frames);

  // Element `index` of panel `panel`: active, of `kind`, over the
  // rectangle, with an item of its own and the three click routines.
  PanelElement place(std::uint32_t panel, std::uint32_t index, PanelKind kind, std::int32_t left,
                     std::int32_t top, std::int32_t right, std::int32_t bottom) const;
  // The panel's element `index`, as the loop sees it.
  static PanelElement element(std::uint32_t panel, std::uint32_t index) {
    return panel_element(mode9_screen().panel(panel), index);
  }

  // The timer step of the buttons reports the item of `button` once.
  void release_once(const PanelElement& button);

  std::size_t count(GameFn function) const { return calls_of(function).size(); }
  // The rests the loop took through the pacing's sleeper, which the bench
  // puts in place.
  static int sleeps();
  // The panels drawn, by number.
  std::vector<std::uint32_t> panels_drawn() const;

  std::map<int, Pointer> pointer_script_;
  std::map<int, bool> escape_frames_;
  std::int32_t clock_step_ = 4;
  int frames_ = 1;
  int frames_run_ = 0;
};
