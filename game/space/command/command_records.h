// The steering block that the player's keyboard commands write, and the
// globals of the commands, the debug key window and the warps.
#pragma once

#include <cstdint>

#include "game/space/scene/space_scene_records.h"

// A bit of a ship's flags word (byte +42, bit 0x10): the ship cannot warp.
inline constexpr std::uint32_t kShipNoWarp = 0x00100000;

// The three turn axes of a ship, in the order the command handler treats
// their released keys.
enum class TurnAxis : std::uint32_t { pitch = 0, heading = 1, bank = 2 };
inline constexpr TurnAxis kTurnAxes[] = {TurnAxis::pitch, TurnAxis::heading, TurnAxis::bank};

// `ShipControls`: the steering block of a ShipRecord, which the flight model
// reads. Key times are game-clock values, 0 for none.
class ShipControls : public GuestRecord {
 public:
  static constexpr std::uint32_t kShipOffset = 348;
  using GuestRecord::GuestRecord;

  // Heading (+4), pitch (+8) and bank (+12) commands.
  constexpr GuestField<float> turn(TurnAxis axis) const {
    constexpr std::uint32_t kOffsets[] = {8, 4, 12};
    return field<float>(kOffsets[static_cast<std::uint32_t>(axis)]);
  }
  constexpr GuestField<float> throttle() const { return field<float>(16); }
  // 1 after a full stop: the flight model runs the throttle down to 0.
  constexpr GuestField<std::int32_t> throttle_release() const { return field<std::int32_t>(20); }
  constexpr GuestField<std::int32_t> reset_word() const { return field<std::int32_t>(24); }
  // The last key code the previous call of the handler read.
  constexpr GuestField<std::uint32_t> last_key() const { return field<std::uint32_t>(28); }
  constexpr GuestField<std::int32_t> throttle_key_time() const { return field<std::int32_t>(32); }
  // The clock of the last call in which a command of the axis ran.
  constexpr GuestField<std::int32_t> key_time(TurnAxis axis) const {
    constexpr std::uint32_t kOffsets[] = {36, 40, 44};
    return field<std::int32_t>(kOffsets[static_cast<std::uint32_t>(axis)]);
  }
};

// The earliest clock at which each timed command runs again.
struct CommandCooldowns {
  static constexpr GuestField<std::int32_t> fire_beams{0x611298};
  static constexpr GuestField<std::int32_t> fire_projectile{0x61129C};
  static constexpr GuestField<std::int32_t> zoom_in{0x6112A0};
  static constexpr GuestField<std::int32_t> zoom_out{0x6112A4};
  static constexpr GuestField<std::int32_t> show_view{0x6112A8};
};

// When the keys of an axis were released, 0 while none is.
inline constexpr GuestField<std::int32_t> turn_release_time(TurnAxis axis) {
  constexpr std::uint32_t kAddresses[] = {0x6112BC, 0x6112B8, 0x6112C0};
  return GuestField<std::int32_t>(kAddresses[static_cast<std::uint32_t>(axis)]);
}

// The debug key window beside the code-word matcher's armed word and
// deadline: the earliest clock at which it takes a key, and whether its panel
// is on the screen (a byte).
struct DebugKeyWindowState {
  static constexpr GuestField<std::int32_t> key_beat{0x6112C4};
  static constexpr GuestField<std::uint8_t> panel_shown{0x6112B4};
};
