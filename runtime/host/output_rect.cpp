// Where in the window's client area the frame is drawn, by the Aspect option:
// 0 keeps the 4:3 picture (of the rows the band shows), 1 stretches it over
// the whole area, 2 scales it by a whole number.
#include <algorithm>

#include "runtime/host/host_options.h"
#include "runtime/host/video_state.h"
#include "runtime/host/widescreen.h"

namespace {

constexpr double kPictureAspect = 1.3333333333333333;
constexpr int kDefaultWidth = 320;  // sizes used while no mode is set
constexpr int kDefaultHeight = 200;

// Half the room left, as the unsigned shift of a non-negative difference.
int centred(int room, int size) {
  return static_cast<int>(static_cast<unsigned>(room - size) >> 1);
}

void keep_aspect(int cw, int ch, int& x, int& y, int& w, int& h) {
  const double band = static_cast<double>(g_widescreen.bottom_fraction) - g_widescreen.top_fraction;
  const double ratio = kPictureAspect / band;
  if (cw > ch * ratio) {
    w = std::min(static_cast<int>(ch * ratio + 0.5), cw);
    x = centred(cw, w);
  } else {
    h = std::min(static_cast<int>(cw / ratio + 0.5), ch);
    y = centred(ch, h);
  }
}

void integer_multiple(int cw, int ch, int& x, int& y, int& w, int& h) {
  const bool mode_set = g_video.width > 0 && g_video.height > 0;
  const auto width = static_cast<unsigned>(mode_set ? g_video.width : kDefaultWidth);
  const auto height = static_cast<unsigned>(mode_set ? g_video.height : kDefaultHeight);
  const unsigned factor =
      std::max(std::min(static_cast<unsigned>(cw) / width, static_cast<unsigned>(ch) / height), 1u);
  w = std::min(static_cast<int>(width * factor), cw);
  h = std::min(static_cast<int>(height * factor), ch);
  x = centred(cw, w);
  y = centred(ch, h);
}

}  // namespace

void rt_compute_output_rect(int client_width, int client_height, int& x, int& y, int& w, int& h) {
  x = 0;
  y = 0;
  w = client_width;
  h = client_height;
  switch (g_host_options.aspect) {
    case 0: keep_aspect(client_width, client_height, x, y, w, h); break;
    case 2: integer_multiple(client_width, client_height, x, y, w, h); break;
    default: break;  // stretch: the whole area
  }
  w = std::max(w, 1);
  h = std::max(h, 1);
}
