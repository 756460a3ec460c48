// The space test bench for the player's space commands, the debug key
// window and the warps: a player's ship, the game's constants of the command
// handler, its table of actions with the default assignment, every command
// bound to a key, and a keyboard that hands out scripted key events.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "game/space/command/command_records.h"
#include "tests/game/support/space_test.h"

// The commands of the default assignment, by command index.
enum class Command : std::uint32_t {
  pitch_down,
  pitch_up,
  heading_down,
  heading_up,
  bank_down,
  bank_up,
  throttle_up,
  throttle_down,
  full_stop,
  fire_beams,
  fire_projectile,
  zoom_in,
  zoom_out,
  show_view,
  next_camera_subject,
  select_ship,
};
inline constexpr std::uint32_t kCommands = 16;

// The key code bound to a command: the keypad block and beyond, clear of the
// fixed keys and of the debug window's keys.
inline constexpr std::uint32_t key_of(Command command) {
  return (0x47u + static_cast<std::uint32_t>(command)) << 8;
}

// Steps and divisors the bench gives the game's constants.
inline constexpr double kPitchDownStep = 4.0, kPitchUpStep = 8.0, kHeadingUpStep = 16.0,
                        kHeadingDownStep = 32.0, kBankDownStep = 1.0, kBankUpStep = 2.0,
                        kThrottleUpStep = 64.0, kThrottleDownStep = 128.0;
inline constexpr float kThrottleHoldDivisor = 50.0F, kPitchHoldDivisor = 100.0F,
                       kHeadingHoldDivisor = 200.0F, kBankHoldDivisor = 400.0F;
inline constexpr float kPitchReleaseDivisor = 100.0F, kHeadingReleaseDivisor = 200.0F,
                       kBankReleaseDivisor = 400.0F;
inline constexpr double kLowClamp = -99.5, kHighClamp = 99.5;
inline constexpr float kOrbitForwardStep = 3.0F, kOrbitBackStep = 5.0F;

// Fixed keys and debug-window keys.
inline constexpr std::uint32_t kEscKey = 0x0100;
inline constexpr std::uint32_t kF1Key = 0x3B00;
inline constexpr std::uint32_t kWarpKey = 0x1100;
inline constexpr std::uint32_t kSpeedKey = 0x1F00;

class CommandTest : public SpaceTest {
 protected:
  void SetUp() override;

  // One call of the handler with these keys waiting, the key record's shift
  // flags as given.
  void run_pass(const std::vector<std::uint32_t>& keys, std::uint32_t shift_flags = 0);

  // Makes `key_poll_record` and `key_event_next` hand out the keys of
  // `run_pass` (SetUp does; again after fakes that replace them).
  void fake_key_events();

  // Types the code word that arms the debug key window, as the key polls
  // feed it to the matcher.
  static void arm_debug_window();

  ShipRecord player_{0};
  ShipControls controls_{0};

 private:
  std::deque<std::uint32_t> keys_;
};
