#include "game/space/destruction/self_destruct_countdown.h"

#include <array>
#include <bit>
#include <cstdint>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/shell/guest_format.h"
#include "game/space/destruction/debris_records.h"
#include "game/space/scene/display_view.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace {

// Data of the game: the divisor from clock units to the shown value, the
// threshold between the two formats, the expiry format and the bounds of
// the three warning windows.
constexpr std::uint32_t kValueDivisor = 0x4F9AF7;
constexpr std::uint32_t kFormatThreshold = 0x4F9AFF;
constexpr std::uint32_t kLongFormat = 0x4F9B07;
constexpr std::uint32_t kShortFormat = 0x4F9B0F;
constexpr std::uint32_t kExpiredFormat = 0x4F9B18;

struct WarningWindow {
  std::uint32_t lower, upper;
  std::int32_t effect;
  bool scheduled;
};
constexpr std::array kWarnings = {WarningWindow{0x4F9B21, 0x4F9B1D, 88, true},
                                  WarningWindow{0x4F9B29, 0x4F9B25, 87, false},
                                  WarningWindow{0x4F9B31, 0x4F9B2D, 89, false}};
constexpr std::int32_t kWarningDelay = 291;

// The digits: eight positions, drawn with the mode-7 screen's pictures,
// items 115 to 124 of its bundle for 0 to 9 and item 128 for any other
// character.
constexpr std::uint32_t kCountdownTextBytes = 16;
constexpr std::uint32_t kDrawnCharacters = 8;
constexpr std::uint32_t kDigitPictures = 115;
constexpr std::uint32_t kOtherPicture = 128;
constexpr std::int32_t kDigitsX = 150;
constexpr std::int32_t kDigitWidth = 14;
constexpr std::int16_t kDigitsY = 439;
constexpr std::int32_t kCountdownView = 3;

// The text replaces the whole buffer, cleared first, so that the places
// after a short text show blanks, never digits of an earlier text.
template <typename... Words>
void write_countdown_text(std::uint32_t buffer, std::uint32_t format, Words... words) {
  for (std::uint32_t i = 0; i < kCountdownTextBytes; i += 4) wr32(buffer + i, 0);
  format_guest_words_into(buffer, kCountdownTextBytes, format, words...);
}

void format_countdown_value(std::uint32_t buffer, std::uint32_t format, float value) {
  const auto bits = std::bit_cast<std::uint64_t>(static_cast<double>(value));
  write_countdown_text(buffer, format, static_cast<std::uint32_t>(bits),
                       static_cast<std::uint32_t>(bits >> 32));
}

void expire(std::uint32_t buffer) {
  const std::uint32_t player = ShipList(kShipListPointer.get()).player().get();
  mark_blast_hits_target(ShipRecord(player));
  game_call<GameFn::ship_destroy>(player);
  kSpaceLeaveRequest.set(0);
  write_countdown_text(buffer, kExpiredFormat, 0u);
}

void sound_warnings(float value) {
  for (const WarningWindow& window : kWarnings) {
    if (!(rdf32(window.lower) < value && value < rdf32(window.upper))) continue;
    if (window.scheduled)
      game_call<GameFn::sound_schedule_effect>(window.effect, kWarningDelay, std::uint8_t{0});
    else
      game_call<GameFn::sound_play_effect>(window.effect, std::uint8_t{0});
  }
}

void draw_digits(std::uint32_t buffer) {
  for (std::uint32_t i = 0; i < kDrawnCharacters; ++i) {
    const auto digit = static_cast<std::int8_t>(rd8(buffer + i) - '0');
    wr8(buffer + i, static_cast<std::uint8_t>(digit));
    const std::uint32_t picture =
        digit >= 0 && digit <= 9
            ? mode7_picture(kDigitPictures + static_cast<std::uint32_t>(digit))
            : mode7_picture(kOtherPicture);
    game_call<GameFn::draw_picture_clipped>(
        static_cast<std::int16_t>(kDigitsX + kDigitWidth * static_cast<std::int32_t>(i)), kDigitsY,
        picture);
    rt_poll_if_requested();
  }
  game_call<GameFn::mark_rect_dirty>(145, 426, 255, 446);
}

}  // namespace

// The countdown's end time is the clock time kept in kSpaceLeaveRequest.
void space_draw_hud_texts() {
  const std::int32_t end = kSpaceLeaveRequest.get();
  const float value =
      static_cast<float>(static_cast<float>(game_clock_until(end)) / rdf64(kValueDivisor));
  const GuestFrame text(kCountdownTextBytes);
  format_countdown_value(text.address(), value < rdf64(kFormatThreshold) ? kShortFormat : kLongFormat,
               value);
  if (game_clock_passed(end)) expire(text.address());
  sound_warnings(value);
  if (SpaceFrameState::current_view.get() == kCountdownView &&
      kCurrentSpaceScreen.get() == kMode7SpaceScreen)
    draw_digits(text.address());
}
