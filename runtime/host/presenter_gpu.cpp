/*
 * Keeps one pointer to a table of GPU functions, the real renderer's until set_presenter_gpu swaps
 * it, and hands that table to callers.
 */
#include "runtime/host/presenter_gpu.h"

#include "runtime/host/render_frame.h"

namespace {

const PresenterGpu kRealGpu{&rt_create_gpu_device, &rt_create_post_shaders, &rt_device_ready,
                            &rt_render_frame, &rt_read_back_window};
const PresenterGpu* g_gpu = &kRealGpu;

}  // namespace

const PresenterGpu& presenter_gpu() { return *g_gpu; }

void set_presenter_gpu(const PresenterGpu* gpu) { g_gpu = gpu != nullptr ? gpu : &kRealGpu; }
