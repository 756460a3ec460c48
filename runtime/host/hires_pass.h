// The high-resolution 3D pass of the space scenes and the pacing of space
// frames.
//
// The game draws its 3D view into a window of its 640 x 480 frame. While a
// pass is open the runtime redirects that window, the camera's viewport and
// the depth buffer into a render target at two to four times the resolution;
// closing the pass puts the game's values back, folds the large picture into
// the frame and keeps it, and the presenter lays it over the frame where the
// 3D view is still visible.
#pragma once

#include <cstdint>
#include <optional>

struct HiresPicture {
  const std::uint8_t* pixels = nullptr;  // palette indexes, width * height
  const std::uint8_t* mask = nullptr;    // 0 where the frame shows through
  int width = 0;
  int height = 0;
};

// The replacements bound at the game's start and end of a 3D pass and its
// frame flush. The start opens a pass when called from the space frame loop
// and the options and the game's window allow it; the end closes an open
// pass; the flush closes a pass left open and paces the space frames. Each
// then continues into the game's own function.
void rt_hook_hr_begin();
void rt_hook_hr_end();
void rt_hook_hr_flush();

// Closes the pass when one is open; game code that leaves the space frame
// loop with a pass open calls it too.
void rt_close_hires_pass();

// The row table that the game's 3D pass start and its scan set-up use in
// place of their own: 0x34000000 while a pass is open, else 0.
std::uint32_t rt_hires_row_table();

// True with a picture to lay over the last presented frame.
bool rt_compose_hires_overlay(HiresPicture& picture);
// The number of the last closed pass while it is recent enough to be laid
// over the last presented frame; none otherwise. The overlay changes only
// with it and with the frame.
std::optional<std::uint64_t> rt_hires_overlay_pass();

// Made when the renderer starts, at the pass scale that the RenderScale
// option gives a 640 x 480 frame, for the first space frame not to wait for
// them: the large picture and its mask, the guest room of the render
// target, its depth buffer and row table. Answers the scale, none when
// the option asks for no pass.
std::optional<int> rt_prepare_hires_pass();
// Writes the pass's screenshot when one is due (MX_HRSHOT).
void rt_save_hires_shot();

// The pacing wait sleeps a millisecond at a time through this function; a
// test puts its own in place (null puts the real one back).
void set_pacing_sleeper(void (*sleeper)());
// One millisecond's rest through that same function: for the game's loops
// that the pacing does not reach and that would otherwise spin while the
// game clock stands.
void rt_pacing_sleep();
