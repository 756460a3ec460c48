/*
 * Calls the monochrome routines of the debug monitor and checks what they leave on the ports, in
 * the rate buffer and on the text page. A test sets kDebugFlag, prepares the ports or the screen,
 * makes its calls and reads the results back. The probe is judged by its answer and its port
 * writes, the two status routines by the characters and attributes in the top row.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/debug/debug_console.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/io_ports.h"
#include "tests/game/debug/monitor_test.h"
#include "tests/game/debug/port_devices.h"
#include "tests/support/port_trace.h"

namespace {

using MonochromeAdapter = MonitorTest;

constexpr std::uint16_t kCrtIndex = 0x3B4;
constexpr std::uint16_t kCrtData = 0x3B5;
constexpr std::uint32_t kRateBuffer = 0x60FC44;
constexpr std::uint32_t kRateFormat = 0x4F3360;

}  // namespace

// The probe selects register 0Fh, writes 2Ah and answers 1 only when that byte reads back.
// Otherwise it writes back what the port answered: FFh for the runtime's ports, 11h for the fixed
// device. An adapter that keeps the mark gets no second write, so 2Ah stays in its register.
TEST_F(MonochromeAdapter, TheProbeFindsOnlyAnAdapterThatKeepsTheMarkAndPutsBackTheOldValue) {
  struct Case {
    const char* what;
    std::uint32_t flag;
    UnmodelledPortDevice* device;
    std::uint8_t answer;
    std::vector<std::uint8_t> index_writes, data_writes;
  };
  KeepingCrtDevice keeping(0x33);
  AnsweringPortDevice answering(kCrtData, 0x11);
  const Case cases[] = {
      {"the flag off: no port is touched", 0, &keeping, 0, {}, {}},
      {"the runtime's own ports read all ones", 1, nullptr, 0, {0x0F}, {0x2A, 0xFF}},
      {"an adapter that keeps the mark", 1, &keeping, 1, {0x0F}, {0x2A}},
      {"an adapter that answers something else", 1, &answering, 0, {0x0F}, {0x2A, 0x11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    wr32(kDebugFlag, c.flag);
    // Detaches at the end of each round, so no case sees the device of the one before; a null
    // device leaves the ports to the runtime.
    ScopedPortDevice attached(c.device);
    PortTrace trace;
    EXPECT_EQ(game_call<GameFn::debug_monitor_probe_adapter>() & 0xFF, c.answer);
    EXPECT_EQ(trace.written_to(kCrtIndex), c.index_writes);
    EXPECT_EQ(trace.written_to(kCrtData), c.data_writes);
    if (c.flag == 0) {
      EXPECT_TRUE(trace.accesses().empty());
    }
  }
  EXPECT_EQ(keeping.cursor_location_low(), 0x2A);
}

// The number is 291 divided by the elapsed units, rounded down: 97 gives 3. Zero units show 0,
// while 292 and -1 write nothing. The text is cut to seven characters and a NUL, so "rate 291 a
// second" becomes "rate 29"; the screen then takes the buffer's first six bytes, even those after
// a NUL.
TEST_F(MonochromeAdapter, TheRateTextFillsSixCellsFromItsBoundedBufferForZeroTo291Units) {
  struct Case {
    const char* format;
    std::int32_t elapsed;
    std::string buffer;  // 8 bytes after the call; "" when nothing was written
    std::string cells;
  };
  using namespace std::string_literals;
  const Case cases[] = {
      {"%d fps", 0, "0 fps\0GH"s, "0 fps\0"s},
      {"%d fps", 1, "291 fps\0"s, "291 fp"},
      {"%d fps", 291, "1 fps\0GH"s, "1 fps\0"s},
      {"%d", 97, "3\0CDEFGH"s, "3\0CDEF"s},
      {"rate %d a second", 1, "rate 29\0"s, "rate 2"},
      {"%d fps", 292, "", ""},
      {"%d fps", -1, "", ""},
  };
  wr32(kDebugFlag, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << " with " << c.elapsed);
    poke_text(kRateFormat, c.format);
    poke_bytes(kRateBuffer, {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 0xEE});
    fill_screen('.', 0x07);
    game_call<GameFn::debug_status_text>(c.elapsed);
    const std::vector<std::uint8_t> buffer = peek_bytes(kRateBuffer, 9);
    if (c.buffer.empty()) {
      EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 8), "ABCDEFGH");
      EXPECT_EQ(screen_text(0, 0, 6), "......");
    } else {
      EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 8), c.buffer);
      EXPECT_EQ(screen_text(0, 0, 6), c.cells);
    }
    EXPECT_EQ(buffer[8], 0xEE) << "nothing past the buffer";
    EXPECT_EQ(screen_text(0, 0, 7).back(), '.');
    for (std::uint32_t i = 0; i < 6; ++i) EXPECT_EQ(rd8(kMonochromeTextPage + 2 * i + 1), 0x07);
  }
}

// Of fifty characters, forty arrive with attribute 07h; columns 40 to 79 keep the fill's 70h.
TEST_F(MonochromeAdapter, TheStatusLineWritesAtMostFortyCellsOfTheTopRow) {
  const std::uint32_t fifty = guest_text(std::string(50, 's'));
  const std::uint32_t empty = guest_text("");
  fill_screen('.', 0x70);
  game_call<GameFn::debug_status_line>(fifty);
  game_call<GameFn::debug_status_text>(1);
  EXPECT_EQ(screen_text(0, 0, 80), std::string(80, '.')) << "the flag off";

  wr32(kDebugFlag, 1);
  game_call<GameFn::debug_status_line>(empty);
  EXPECT_EQ(screen_text(0, 0, 80), std::string(80, '.'));
  game_call<GameFn::debug_status_line>(fifty);
  EXPECT_EQ(screen_text(0, 0, 80), std::string(40, 's') + std::string(40, '.'));
  for (std::uint32_t i = 0; i < 80; ++i)
    EXPECT_EQ(rd8(kMonochromeTextPage + 2 * i + 1), i < 40 ? 0x07 : 0x70) << "column " << i;
}
