/*
 * Chooses which rows of a frame the window shows when it is wider than the 4:3 picture. Each step
 * finds the rows that are not dark, works out how many rows fill the client area, and places a
 * band of rows by the zoom or the fill mode. The band is shifted into the frame and then adopted
 * at once or made to wait, and the state's fractions follow the adopted band. The state carries
 * the band, the waiting band, the focus row and the previous frame from one step to the next.
 */
#include <algorithm>
#include <cstring>

#include "runtime/host/host_options.h"
#include "runtime/host/presenter.h"
#include "runtime/host/video_state.h"
#include "runtime/host/widescreen.h"

WidescreenState g_widescreen;

namespace {

constexpr int kContentPixelsPerRow = 3;
constexpr unsigned kContentBrightness = 36;  // red + green + blue above this is content
constexpr std::uint64_t kShrinkDelayMs = 400;
constexpr int kMotionWidth = 320;
constexpr int kMotionMaxHeight = 240;
constexpr int kMotionMinChanges = 40;
constexpr int kMotionRowsPerChange = 120;
constexpr double kFocusFollow = 0.06;

struct Band {
  int top;
  int bottom;
  bool operator==(const Band&) const = default;
};

// The sum of the three channels, 0 to 765; the top byte is ignored.
unsigned brightness(std::uint32_t colour) {
  return ((colour >> 16) & 0xFF) + ((colour >> 8) & 0xFF) + (colour & 0xFF);
}

bool is_content_row(const BandInput& input, int y) {
  const std::uint8_t* row = input.frame + static_cast<std::size_t>(y) * input.width;
  int bright = 0;
  // Only every second pixel is looked at, and the scan stops at the third bright one, so one or
  // two stray bright samples do not make a row content.
  for (int x = 0; x < input.width; x += 2) {
    if (brightness((*input.palette)[row[x]]) > kContentBrightness &&
        ++bright >= kContentPixelsPerRow) {
      return true;
    }
  }
  return false;
}

// The rows that hold the picture; `content` gets one flag per row.
Band content_rows(const BandInput& input, const Band& current, std::vector<bool>& content) {
  content.assign(static_cast<std::size_t>(input.height), false);
  Band rows{-1, -1};
  for (int y = 0; y < input.height; ++y) {
    if (!is_content_row(input, y)) continue;
    content[static_cast<std::size_t>(y)] = true;
    if (rows.top < 0) rows.top = y;
    // The bottom is exclusive. Dark rows between the first and last content row stay inside the
    // band, though their flags remain false.
    rows.bottom = y + 1;
  }
  // A wholly dark frame has no rows to offer, so the current band stands.
  return rows.top < 0 ? current : rows;
}

// Moves the focus a little toward the rows where the picture changed since
// the previous frame, in the 320-pixel modes.
double follow_motion(WidescreenState& state, const BandInput& input,
                     const std::vector<bool>& content, Band rows, double target) {
  // The height limit also keeps the comparison and the copy below within previous_frame, which
  // holds 320 * 240 bytes.
  if (input.width != kMotionWidth || input.height > kMotionMaxHeight) return target;
  long long changes = 0;
  long long weighted = 0;
  for (int y = 0; y < input.height; ++y) {
    if (!content[static_cast<std::size_t>(y)]) continue;
    const std::size_t row = static_cast<std::size_t>(y) * kMotionWidth;
    int changed = 0;
    for (int x = 0; x < kMotionWidth; x += 2) {
      changed += input.frame[row + x] != state.previous_frame[row + x] ? 1 : 0;
    }
    changes += changed;
    // Each row counts by its number of changed samples, so weighted / changes is the mean row of
    // the motion.
    weighted += static_cast<long long>(y) * changed;
  }
  // The frame is kept even when its motion is then ignored, so that the next step compares
  // neighbouring frames.
  std::memcpy(state.previous_frame.data(), input.frame,
              static_cast<std::size_t>(input.height) * kMotionWidth);
  const long long span = rows.bottom - rows.top;
  // Too few changes are ignored as noise, and so are too many: a row has 160 samples, and an
  // average of 120 or more changed per row is taken as a new picture, not as motion. For 100 rows,
  // 41 to 11999 changes count.
  if (changes > kMotionMinChanges && span * kMotionRowsPerChange > changes) {
    // The focus goes 6% of the way: from row 100 with motion around row 150 it moves to 103.
    return target +
           kFocusFollow * (static_cast<double>(weighted) / static_cast<double>(changes) - target);
  }
  return target;
}

Band zoom_to_picture(Band rows, int needed) {
  // The band never cuts the picture: rows 20 to 180 with 150 needed stay 20 to 180, and with 170
  // needed become 15 to 185.
  const int count = std::max(needed, rows.bottom - rows.top);
  const int start = (rows.top + rows.bottom) / 2 - count / 2;
  return {start, start + count};
}

Band fill_the_screen(WidescreenState& state, const BandInput& input,
                     const std::vector<bool>& content, Band rows, int needed) {
  const double centre = (rows.top + rows.bottom) / 2.0;
  // A focus outside the picture, as the initial -1 is, starts again from the centre.
  const bool focus_inside = state.focus_row >= rows.top && state.focus_row <= rows.bottom;
  const double target = focus_inside ? state.focus_row : centre;
  state.focus_row = follow_motion(state, input, content, rows, target);
  int start = 0;
  if (needed > rows.bottom - rows.top) {
    // The whole picture fits, so it is centred and the focus has no effect. The start can be
    // negative here; clamp_to_frame shifts it back.
    start = static_cast<int>(centre - needed / 2);
  } else {
    // The picture is taller than the band, so the band is centred on the focus and held inside the
    // picture. For rows 20 to 180, 120 needed and focus 170, the start 110 would end at 230, so it
    // becomes 60.
    start = static_cast<int>(state.focus_row - needed / 2 + 0.5);
    start = std::max(start, rows.top);
    if (start + needed > rows.bottom) start = rows.bottom - needed;
  }
  return {start, start + needed};
}

// Shifts the band without changing its row count: in 200 rows, -5 to 165 becomes 0 to 170. The
// count must not exceed the height, or the top would turn negative.
Band clamp_to_frame(Band band, int height) {
  const int count = band.bottom - band.top;
  band.top = std::max(band.top, 0);
  band.bottom = band.top + count;
  if (band.bottom > height) band = {height - count, height};
  return band;
}

void adopt(WidescreenState& state, Band band) {
  state.band_top = band.top;
  state.band_bottom = band.bottom;
  state.pending_top = -1;
  state.pending_bottom = -1;
}

// A larger band is taken at once; a smaller one only once it has been asked
// for unchanged for a while, so that a dark moment does not pump the zoom.
void adopt_or_wait(WidescreenState& state, Band band, bool fill_mode, std::uint64_t now_ms) {
  const Band current{state.band_top, state.band_bottom};
  // Reaching past either edge of the current band counts as larger. Fill mode does not wait, so
  // the band can follow the focus at each step.
  if (band.top < current.top || band.bottom > current.bottom || fill_mode)
    return adopt(state, band);
  // Being asked for the current band again cancels a waiting smaller one.
  if (band == current) {
    state.pending_top = -1;
    state.pending_bottom = -1;
    return;
  }
  if (band == Band{state.pending_top, state.pending_bottom}) {
    if (now_ms - state.pending_since_ms > kShrinkDelayMs) adopt(state, band);
    return;
  }
  // A different smaller band replaces the waiting one and starts the delay afresh.
  state.pending_top = band.top;
  state.pending_bottom = band.bottom;
  state.pending_since_ms = now_ms;
}

// The frame rows that fill the client area at the 4:3 picture's pixel shape:
// height * 4/3 / (client width / client height), rounded up, computed exactly.
std::int64_t rows_filling_client(const BandInput& input) {
  // For 200 rows in a 1920 x 1080 client: 864000 / 5760 = 150 rows. An 800 x 600 client needs all
  // 200.
  const std::int64_t rows = std::int64_t{input.height} * 4 * input.client_height;
  const std::int64_t per_row = std::int64_t{3} * input.client_width;
  return (rows + per_row - 1) / per_row;
}

bool band_applies(const BandInput& input) {
  // The client width must be positive because rows_filling_client divides by it.
  return (input.widescreen == 1 || input.widescreen == 2) && input.aspect == 0 &&
         input.client_width > 0 && input.client_height > 0 && input.width > 0;
}

}  // namespace

void show_whole_frame(WidescreenState& state, int height) {
  state.top_fraction = 0.0f;
  state.bottom_fraction = 1.0f;
  state.band_top = 0;
  state.band_bottom = height;
}

void widescreen_band_update(WidescreenState& state, const BandInput& input) {
  if (!band_applies(input)) return show_whole_frame(state, input.height);
  // A band that does not fit this frame, as after a change to a lower mode, is replaced by the
  // whole frame before it serves as the current band.
  if (state.band_bottom > input.height || state.band_top < 0 ||
      state.band_bottom <= state.band_top) {
    state.band_top = 0;
    state.band_bottom = input.height;
  }
  const std::int64_t rows_needed = rows_filling_client(input);
  if (rows_needed >= input.height) return show_whole_frame(state, input.height);
  const int needed = static_cast<int>(rows_needed);

  std::vector<bool> content;
  const Band rows = content_rows(input, {state.band_top, state.band_bottom}, content);
  const bool fill_mode = input.widescreen == 2;
  const Band wanted = fill_mode ? fill_the_screen(state, input, content, rows, needed)
                                : zoom_to_picture(rows, needed);
  adopt_or_wait(state, clamp_to_frame(wanted, input.height), fill_mode, input.now_ms);
  // Taken from the adopted band, not the wanted one, so the view stays put while a smaller band
  // waits.
  state.top_fraction = static_cast<float>(state.band_top) / static_cast<float>(input.height);
  state.bottom_fraction = static_cast<float>(state.band_bottom) / static_cast<float>(input.height);
}

void rt_widescreen_band_step(const std::uint8_t* frame, std::uint64_t now_ms) {
  GameArea area{};  // stays empty without a window: the band does not apply
  rt_game_area(area);
  widescreen_band_update(g_widescreen,
                         {frame, g_video.width, g_video.height, &g_video_frame.palette32,
                          area.width, area.height, g_host_options.widescreen,
                          g_host_options.aspect, now_ms});
}
