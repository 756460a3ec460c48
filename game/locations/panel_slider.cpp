#include "game/locations/panel_slider.h"

#include <algorithm>
#include <array>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/locations/location_screen_redraw.h"
#include "game/records/location_screen_state.h"
#include "game/records/location_record.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::int32_t kSliderGoesOn = -1;

// The knob's three pictures follow one another in the panel bundle; each is
// drawn inset into the knob's rectangle.
constexpr std::int32_t kKnobFrames = 3;
constexpr std::uint32_t kFirstKnobPicture = 3;
constexpr std::int16_t kKnobPictureLeft = 8;
constexpr std::int16_t kKnobPictureTop = 10;

// The strip's cells: the first begins at frame x 414, each is 14 pixels
// wide; the knob sits in its cell from x + 2 to x + 17 and from y 2 to 21
// of the strip.
constexpr std::int32_t kFirstCellX = 414;
constexpr std::int32_t kCellWidth = 14;
constexpr std::int32_t kLastCell = 15;
constexpr std::int32_t kKnobLeft = 2;
constexpr std::int32_t kKnobRight = 17;
constexpr std::int16_t kKnobTop = 2;
constexpr std::int16_t kKnobBottom = 21;
constexpr std::uint32_t kKnobMarks = kControlRedraw | kControlErase | kControlMoved;

// Four cells to a band; the label texts of bands 1 to 3 (band 0 leaves the
// label as it was).
constexpr std::int32_t kCellsPerBand = 4;
constexpr std::array<std::uint32_t, 3> kBandLabels = {0x4F3F3C, 0x4F3F52, 0x4F3F6B};

std::int32_t on_strip(std::int64_t cell) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(cell, 0, kLastCell));
}

// The cell under frame x, clamped to the strip's ends (the division
// truncates toward zero, so the few pixels left of the first cell belong to
// it).
std::int32_t cell_at(std::int32_t x) { return on_strip((std::int64_t{x} - kFirstCellX) / kCellWidth); }

void place_knob(UiControl knob, std::int32_t cell) {
  const std::array<std::int16_t, 4> rectangle = {
      static_cast<std::int16_t>(cell * kCellWidth + kKnobLeft), kKnobTop,
      static_cast<std::int16_t>(cell * kCellWidth + kKnobRight), kKnobBottom};
  for (std::uint32_t i = 0; i < rectangle.size(); ++i) {
    wr16(knob.placement() + 2 * i, static_cast<std::uint16_t>(rectangle[i]));
    wr16(knob.absolute_rectangle() + 2 * i, static_cast<std::uint16_t>(rectangle[i]));
  }
  knob.add_flags(kKnobMarks);
}

void set_band(std::int32_t cell) {
  const std::int32_t band = cell / kCellsPerBand;
  wr32(current_location() + kLocationLevel, static_cast<std::uint32_t>(band));
  if (band > 0) kLocationSliderLabel.set(kBandLabels[static_cast<std::size_t>(band - 1)]);
  if (const std::uint32_t label_line = kLocationLabelLine.get(); label_line != 0)
    UiControl(label_line).add_flags(kControlRedraw);
}

}  // namespace

std::int32_t draw_slider_knob(std::uint32_t control, std::uint32_t, std::uint32_t) {
  const auto frame = static_cast<std::int32_t>(
      (static_cast<std::uint32_t>(kLocationKnobFrame.get()) + 1) %
      static_cast<std::uint32_t>(kKnobFrames));
  kLocationKnobFrame.set(frame);
  const std::uint32_t picture =
      panel_picture(kFirstKnobPicture + static_cast<std::uint32_t>(frame));
  const UiControl knob(control);
  game_call<GameFn::draw_picture_clipped>(
      static_cast<std::int16_t>(knob.left().get() + kKnobPictureLeft),
      static_cast<std::int16_t>(knob.top().get() + kKnobPictureTop), picture);
  return kSliderGoesOn;
}

std::int32_t update_slider_knob(std::uint32_t, std::uint32_t, std::uint32_t event) {
  const std::uint32_t knob = kLocationSliderKnob.get();
  if (knob == 0) return kSliderGoesOn;
  const std::int32_t cell =
      event != 0 ? cell_at(UiEvent(event).mouse_x().get())
                 : on_strip(static_cast<std::int32_t>(kLocationSliderValue.get()));
  kLocationSliderValue.set(static_cast<std::uint32_t>(cell));
  place_knob(UiControl(knob), cell);
  if (event != 0) set_band(cell);
  return kSliderGoesOn;
}
