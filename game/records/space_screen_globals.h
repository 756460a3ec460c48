// The globals through which the game's shell starts, runs and ends the space
// screens: the records that live from game start to game end, the frame
// loop's globals and the game mode a space screen returns.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// The records that live from game start to game end.
inline constexpr GuestField<std::uint32_t> kMode9ScreenPointer{0x5896A0};
inline constexpr GuestField<std::uint32_t> kMode7ScreenPointer{0x5896A4};
inline constexpr GuestField<std::uint32_t> kPlayerShipSystemsPointer{0x5896A8};

// `SpaceFrameState`: the frame loop's globals.
struct SpaceFrameState {
  // Set: the running frame loop ends.
  static constexpr GuestField<std::int32_t> leave{0x610DF8};
  static constexpr GuestField<std::int32_t> frame_start{0x610E0C};
  // 1 to 291; 0 at the start of a view pass.
  static constexpr GuestField<std::int32_t> elapsed_ticks{0x610E10};
  // Elapsed ticks over the data's f32 at kTicksPerFrameTime.
  static constexpr GuestField<float> frame_time{0x610E00};
  // A byte: ends the current view pass for a full redraw.
  static constexpr GuestField<std::uint8_t> redraw_request{0x610E04};
  // 0 to 5.
  static constexpr GuestField<std::int32_t> current_view{0x610E18};
};

// The game mode a space screen returns: 7 or 9 to stay in space.
inline constexpr GuestField<std::int32_t> kSpaceNextMode{0x610AE8};
