// A guest machine laid out for the span routines: a window, a depth buffer
// with its row flags, a texture, runs of light and fog rows and the colour
// tables, all filled with bytes from a fixed seed; the camera and window
// pitches; the mode tables of the switch routines as the game's image holds
// them; and a fake edge-advance routine that moves the `EdgeRecord` through
// the scanlines that a test gives and notes the return address on the guest
// stack at each call.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "game/render3d/colour_tables.h"
#include "game/spans/span_entries.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/game/support/span_routing.h"
#include "tests/support/bytes.h"
#include "tests/support/guest_machine_test.h"

// One scanline as the edge-advance routine leaves it in the `EdgeRecord`.
struct Scanline {
  // The polygon's colour word; the flat kinds read it once per call.
  std::uint32_t colour = 0;
  std::int32_t x_left = 0;  // 16.16
  std::int32_t x_right = 0;
  std::uint32_t depth = 1;
  std::uint32_t light_fraction = 0;
  std::uint32_t light_row = 0;
  std::uint32_t fog_fraction = 0;
  std::uint32_t fog_row = 0;
  std::uint32_t u_fraction = 0;
  std::uint32_t v_fraction = 0;
  std::uint32_t texel = 0;
  std::uint32_t translucency_on_screen = 0;
  std::uint32_t translucency_new = 0;
};

// The per-pixel steps that the scan set-up leaves for a triangle.
struct TriangleSteps {
  std::uint32_t depth = 0;
  std::uint32_t u_fraction = 0;
  std::uint32_t v_fraction = 0;
  std::uint32_t texel = 1;
  std::uint32_t v_carry = 64;
  std::uint32_t light_rows = 0;
  std::uint32_t light_fraction = 0;
  std::uint32_t fog_rows = 0;
  std::uint32_t fog_fraction = 0;
};

struct Triangle {
  // The first is in the `EdgeRecord` when the routine is called, the edge
  // advance moves on to the next one each time it reports another scanline.
  std::vector<Scanline> scanlines;
  // The edge advance's results, call by call; when empty, 1 until the last
  // scanline and 0 after it.
  std::vector<std::uint32_t> advances;
  TriangleSteps steps;
  // `SpanState`'s line count at the call; when absent, the scanline count.
  std::int64_t line_count = -1;
  // The texture-step mode word; when absent, the scan set-up's: bit 0 for a
  // u fraction step, bit 1 for a v fraction step.
  std::optional<std::uint32_t> mode;
  // The 3D row of the first scanline.
  std::uint32_t first_row = 0;
};

class SpanTest : public GuestMachineTest {
 public:
  // Window, depth buffer and flags; a doubled group's scanline covers two
  // window rows.
  static constexpr std::uint32_t kWindow = 0x01000000;
  static constexpr std::uint32_t kWindowPitch = 256;
  static constexpr std::uint32_t kWindowBytes = 64 * kWindowPitch;
  static constexpr std::uint32_t kDepthBuffer = 0x01100000;
  static constexpr std::uint32_t kDepthPitch = 128;
  static constexpr std::uint32_t kDepthBytes = 4 * kDepthPitch * 32;
  static constexpr std::uint32_t kRowFlagCount = 32;
  // Texture, and runs of light and fog rows: `kRunBytes` each, walks start in
  // the middle.
  static constexpr std::uint32_t kTexture = 0x01200000;
  static constexpr std::uint32_t kLightRows = 0x01300000;
  static constexpr std::uint32_t kFogRows = 0x01400000;
  static constexpr std::uint32_t kRunBytes = 0x40000;
  // Two translucency rows of the game's table.
  static constexpr std::uint32_t kTranslucencyRowA = kTranslucencyTable + kTranslucencyRowBytes * 20;
  static constexpr std::uint32_t kTranslucencyRowB = kTranslucencyTable + kTranslucencyRowBytes * 44;

 protected:
  void SetUp() override;
  void TearDown() override;

  // A scanline over columns [first, first + width) at depth 1, its rows and
  // texel in the middle of their runs.
  static Scanline scanline(std::int32_t first, std::int32_t width);

  // Puts the triangle into the `EdgeRecord` and `SpanState` as the scan
  // set-up and the polygon driver leave it for a routine of `group`.
  void set_up(const Triangle& triangle, unsigned group);
  // Calls the routine through the guest-to-host map as the scan set-up does.
  void run(const SpanEntry& entry);
  void draw(const SpanEntry& entry, const Triangle& triangle) {
    set_up(triangle, entry.group);
    run(entry);
  }
  // Calls a case body through the guest-to-host map on the frame that its
  // switch routine leaves: `saved` as the saved ebx, esi, edi and ebp, the
  // locals below them and, with the depth test, `depth_step` in the register
  // where the case body looks for it.
  void run_case_body(const SpanEntry& entry, const GeneralRegisters& saved,
                     std::uint32_t depth_step);

  // The return addresses that the edge advance found on the stack, a call
  // each.
  static const std::vector<std::uint32_t>& edge_advance_returns();
  // The fake's work without the guest call, for a model to step the same
  // scanlines; and its script from the first call again.
  static std::uint32_t advance_edges();
  static void restart_edge_advance();

  // The window byte of 3D row `row` and window column `column` in a group of
  // single pixels, the top left window byte of a 3D pixel in `group`, and the
  // depth entry and flag of a 3D row.
  static std::uint32_t window_at(std::uint32_t row, std::uint32_t column) {
    return kWindow + row * kWindowPitch + column;
  }
  static std::uint32_t pixel_at(unsigned group, std::uint32_t row, std::uint32_t column) {
    return span_group(group).doubled ? window_at(2 * row, 2 * column) : window_at(row, column);
  }
  static std::uint32_t depth_at(std::uint32_t row, std::uint32_t column) {
    return kDepthBuffer + 4 * (row * kDepthPitch + column);
  }
  static std::uint32_t flag_at(std::uint32_t row);

  // Fills guest memory with bytes of the fixture's generator, which starts
  // from the same seed in every test.
  void fill_random(std::uint32_t address, std::uint32_t bytes);
  std::mt19937 random_{53};

 private:
  GameFunctionFakes fakes_;
};

// A triangle of these scanlines from 3D row `first_row` on, whose edge
// advance reports each further scanline and then the end.
Triangle triangle_of(std::vector<Scanline> scanlines, std::uint32_t first_row = 1);

// Names the routine in test output.
void PrintTo(const SpanEntry& entry, std::ostream* out);

// Every routine that the scan set-up calls: all but the case bodies.
std::vector<SpanEntry> span_routines();

// The game function's name of an entry.
std::string name_of(const SpanEntry& entry);

// What a span routine may write: the window, the depth buffer, the row flags,
// and the stretch of guest memory that holds the `EdgeRecord` and
// `SpanState`, a copy of each.
using Snapshot = std::vector<Bytes>;
Snapshot take_snapshot();
void restore(const Snapshot& snapshot);
// Where two snapshots first differ, or empty.
std::string first_difference(const Snapshot& actual, const Snapshot& expected);

// Expects ebx, esi, edi, ebp and esp as they were `before` a routine ran.
void expect_registers_kept(const GuestCpuState& before, const std::string& what);

// A 16.16 edge of a whole column.
constexpr std::int32_t column_edge(std::int32_t column) { return column * 0x10000; }
