// Stand-ins until the GPU device and the filter passes are built.
#include "runtime/host/render_frame.h"
#include "runtime/machine/log.h"

// Each call for the device, its shaders, a frame or a read-back ends in rt_fatal, naming the
// function called.
bool rt_create_gpu_device(SDL_Window*) { rt_fatal("rt_create_gpu_device is not built yet"); }
void rt_create_post_shaders() { rt_fatal("rt_create_post_shaders is not built yet"); }
// Even this query is fatal instead of answering false.
bool rt_device_ready() { rt_fatal("rt_device_ready is not built yet"); }
void rt_render_frame(const std::uint32_t*, int, int, const std::uint32_t*, int, int) {
  rt_fatal("rt_render_frame is not built yet");
}
bool rt_read_back_window(std::vector<std::uint32_t>&, int&, int&) {
  rt_fatal("rt_read_back_window is not built yet");
}
