#include "game/debug/monochrome_adapter.h"

#include "game/binding/game_function.h"
#include "game/debug/debug_console.h"
#include "game/debug/monitor_records.h"
#include "game/shell/guest_format.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The CRT controller of the monochrome adapter: its index and data ports,
// and the register (the low byte of the cursor location) that the probe
// writes a mark into and reads back.
constexpr std::uint32_t kCrtIndexPort = 0x3B4;
constexpr std::uint32_t kCrtDataPort = 0x3B5;
constexpr std::uint32_t kCursorLocationLow = 0x0F;
constexpr std::uint32_t kProbeMark = 0x2A;

// One second of the game clock.
constexpr std::int32_t kClockUnitsPerSecond = 291;
// The frame-rate text: its buffer, its format (game data), and how many of
// its bytes go into the first cells of the top row.
constexpr std::uint32_t kRateBuffer = 0x60FC44;
constexpr std::uint32_t kRateBufferBytes = 8;
constexpr std::uint32_t kRateFormat = 0x4F3360;
constexpr std::uint32_t kRateCells = 6;

constexpr std::uint32_t kStatusLineColumns = 40;

bool adapter_debug_on() { return rd32(kDebugFlag) != 0; }

}  // namespace

std::uint8_t debug_monitor_probe_adapter() {
  if (!adapter_debug_on()) return 0;
  game_call<GameFn::outp>(kCrtIndexPort, kCursorLocationLow);
  const std::uint32_t old_value = game_call<GameFn::inp>(kCrtDataPort) & 0xFF;
  game_call<GameFn::outp>(kCrtDataPort, kProbeMark);
  if ((game_call<GameFn::inp>(kCrtDataPort) & 0xFF) == kProbeMark) return 1;
  game_call<GameFn::outp>(kCrtDataPort, old_value);
  return 0;
}

// Frames a second from the clock units a frame took; the text is kept to
// its buffer whatever the format makes of the rate, and six of the buffer's
// bytes (what follows a short text's NUL included) become characters.
void debug_status_text(std::int32_t elapsed) {
  if (!adapter_debug_on() || elapsed < 0 || elapsed > kClockUnitsPerSecond) return;
  const std::int32_t rate = elapsed == 0 ? 0 : kClockUnitsPerSecond / elapsed;
  format_guest_words_into(kRateBuffer, kRateBufferBytes, kRateFormat, rate);
  for (std::uint32_t i = 0; i < kRateCells; ++i)
    wr8(kMonochromeTextPage + i * kTextCellBytes, rd8(kRateBuffer + i));
}

void debug_status_line(std::uint32_t text) {
  if (!adapter_debug_on()) return;
  for (std::uint32_t column = 0; column < kStatusLineColumns && rd8(text + column) != 0; ++column) {
    wr8(kMonochromeTextPage + column * kTextCellBytes, rd8(text + column));
    wr8(kMonochromeTextPage + column * kTextCellBytes + 1, kNormalVideo);
  }
}
