/*
 * Keeps the screen running through a wait by repeating whole frames until a clock deadline, and
 * writes two single fields of a sprite record.
 */
#include "game/screens/timed_wait.h"

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/records/sprite_record.h"
#include "game/screens/screen_frames.h"

namespace {

constexpr std::uint32_t kWaitUnitsPerSecond = 291;
constexpr std::int32_t kNoSequence = -1;

}  // namespace

void ui_wait_seconds(std::int32_t seconds) {
  // Multiplied as unsigned, so a huge count wraps without undefined behaviour; 3 seconds make 873
  // units.
  const std::int32_t deadline = game_clock_after(
      static_cast<std::int32_t>(static_cast<std::uint32_t>(seconds) * kWaitUnitsPerSecond));
  while (!game_clock_reached(deadline)) run_screen_frame();
}

std::uint32_t sprite_set_script_value(std::uint32_t sprite, std::uint32_t value) {
  Sprite(sprite).linked_record().set(value);
  return value;
}

void sprite_clear_sequence(std::uint32_t sprite) { Sprite(sprite).sequence().set(kNoSequence); }
