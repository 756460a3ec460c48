#include "runtime/host/host_services.h"

#include "runtime/host/video_state.h"
#include "runtime/machine/video_bios.h"

void install_host_services() {
  g_video_bios_screen.set_video_mode = &rt_set_video_mode;
}
