// The sound driver's entry points, written natively over the mixer's voices.
// The game calls them as game functions bound at the driver's guest entry
// addresses; a far pointer argument takes two stack words (offset, then the
// selector in the low 16 bits). A voice handle is the voice index 0..31.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kSosBadHandle = 10;
inline constexpr std::uint32_t kSosNoFreeVoice = 0xFFFFFFFF;

std::uint32_t rt_sos_start_sample(std::uint32_t driver, std::uint32_t record_offset,
                                  std::uint32_t record_selector);
std::uint32_t rt_sos_continue_sample(std::uint32_t driver, std::uint32_t handle,
                                     std::uint32_t record_offset, std::uint32_t record_selector);
std::uint32_t rt_sos_stop_sample(std::uint32_t driver, std::uint32_t handle);
std::uint32_t rt_sos_sample_done(std::uint32_t driver, std::uint32_t handle);
std::uint32_t rt_sos_get_sample_position(std::uint32_t driver, std::uint32_t handle);
std::uint32_t rt_sos_set_sample_volume(std::uint32_t driver, std::uint32_t handle,
                                       std::uint32_t volume);
std::uint32_t rt_sos_set_master_volume(std::uint32_t driver, std::uint32_t volume);
std::uint32_t rt_sos_noop_a();
std::uint32_t rt_sos_noop_b();
std::uint32_t rt_sos_init_driver(std::uint32_t driver_id, std::uint32_t hardware_offset,
                                 std::uint32_t hardware_selector, std::uint32_t init_offset,
                                 std::uint32_t init_selector, std::uint32_t handle_offset,
                                 std::uint32_t handle_selector);
std::uint32_t rt_sos_uninit_driver();
std::uint32_t rt_sos_get_capabilities(std::uint32_t driver, std::uint32_t record_offset,
                                      std::uint32_t record_selector);

// The driver's timer routine, reached when the game's timer chain calls the
// far pointer that the driver initialisation handed out: tells each voice's
// sample callback what happened to it since the last run.
void rt_sos_run_sample_callbacks();

// MX_SOSLOG asks for a log line at every voice start and stop and every
// report to a sample callback.
bool sound_log_enabled();

// What the service tells a sample callback.
enum class SosAction : std::uint32_t {
  buffer_running_out = 0,  // the only queued buffer has less than 0.16 s left
  looped = 1,
  finished = 2,  // the voice is free again
};
