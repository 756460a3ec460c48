/*
 * Fills the machine's tables of host callbacks with the host's functions, so that the machine can
 * reach audio, window, mouse and video without including them. The entries are matched by
 * position, so their order must follow the members of each table.
 */
#include "runtime/host/host_services.h"

#include "runtime/host/cd_audio.h"
#include "runtime/host/event_pump.h"
#include "runtime/host/host_options.h"
#include "runtime/host/mixer.h"
#include "runtime/host/presenter.h"
#include "runtime/host/video_state.h"
#include "runtime/host/widescreen.h"
#include "runtime/machine/host_window.h"
#include "runtime/machine/mouse_driver.h"
#include "runtime/machine/sound_card.h"
#include "runtime/machine/video_bios.h"

namespace {

// Installed as a callback, so each call reads the current options and later menu changes are seen.
MouseOptions mouse_options() {
  return {g_host_options.mouse_sensitivity, g_host_options.invert_mouse_y != 0};
}

}  // namespace

void install_host_services() {
  g_cd_audio_player = {&rt_cd_load_toc,    &rt_cd_tracks,       &rt_cd_audio_play,
                       &rt_cd_audio_stop,  &rt_cd_audio_resume, &rt_cd_audio_playing,
                       &rt_cd_audio_status, &rt_cd_set_volume,  &rt_cd_volume};
  g_host_window = {&rt_pump_events,     &reset_event_pump,   &rt_present_frame,
                   &rt_present_due_ms, &rt_wait_for_events, &rt_window};
  g_mouse_host = {&mouse_options, &rt_warp_host_cursor};
  g_sound_card = {&rt_count_active_voices, &rt_sound_reset};
  // Sets one member and leaves the rest of this table alone, whereas the others are assigned
  // whole.
  g_video_bios_screen.set_video_mode = &rt_set_video_mode;
}
