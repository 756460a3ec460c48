/*
 * Switches the adapter's mode, replaces the converted frame with a zeroed one, empty for
 * non-positive sizes, and forces a present.
 */
#include "runtime/host/video_state.h"

#include "runtime/host/presenter.h"

VideoFrame g_video_frame;

void rt_set_video_mode(int width, int height, int bits) {
  set_adapter_video_mode(width, height, bits);
  g_video_frame.frame32 = {};
  if (width > 0 && height > 0)
    g_video_frame.frame32.resize(static_cast<std::size_t>(width) *
                                 static_cast<std::size_t>(height));
  rt_present_frame(true);
}
