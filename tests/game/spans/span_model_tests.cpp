// Every span routine against the plain model on random triangles: what each
// leaves in the window, the depth buffer, the row flags, the `EdgeRecord` and
// `SpanState`, and the guest registers that it must keep. The switch routines
// get mode words that match the steps, that do not, and that are above 3;
// the flat kinds colour words of any 32 bits, changing from one scanline to
// the next.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/render3d/camera.h"
#include "game/render3d/colour_tables.h"
#include "game/render3d/span_state.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/spans/span_oracle.h"
#include "tests/game/spans/span_test.h"

namespace {

class SpanRoutineAgainstModel : public SpanTest, public ::testing::WithParamInterface<SpanEntry> {
 protected:
  std::uint32_t pick(std::initializer_list<std::uint32_t> values) {
    return *(values.begin() + random_() % values.size());
  }
  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(random_() % n); }
  std::uint32_t word() { return static_cast<std::uint32_t>(random_()); }
  // A fraction or a step: often one that carries at once or never.
  std::uint32_t fraction() { return below(4) == 0 ? pick({0, 0x80000000, 0xFFFFFFFF}) : word(); }

  // A quarter of the texels transparent.
  void fill_texture() {
    for (std::uint32_t at = 0; at < kRunBytes; ++at)
      wr8(kTexture + at, below(4) == 0 ? 0 : static_cast<std::uint8_t>(1 + below(255)));
  }

  // The window bytes, depth entries near the depth values and row flags of
  // the rows that a triangle reaches.
  void fill_rows() {
    fill_random(kWindow, kWindowBytes);
    for (std::uint32_t at = kDepthBuffer; at < kDepthBuffer + kDepthBytes; at += 4)
      wr32(at, below(8) == 0 ? word() : below(8));
    for (std::uint32_t row = 0; row < kRowFlagCount; ++row) wr8(flag_at(row), below(3) == 0 ? 0 : 1);
  }

  Scanline random_scanline() {
    const std::int32_t first = static_cast<std::int32_t>(below(64)) - 3;
    const std::int32_t width = static_cast<std::int32_t>(below(43)) - 2;
    Scanline line;
    // Any word: a colour code with bit 15 or higher bits set too.
    line.colour = word();
    line.x_left = column_edge(first) + static_cast<std::int32_t>(below(0x10000));
    line.x_right = column_edge(first + width) + static_cast<std::int32_t>(below(0x10000));
    line.depth = below(6) == 0 ? word() : below(9);
    line.light_fraction = fraction();
    line.light_row = kLightRows + kRunBytes / 2 + below(16384) - 8192;
    line.fog_fraction = fraction();
    line.fog_row = below(3) == 0 ? kFogTable : kFogRows + kRunBytes / 2 + below(16384) - 8192;
    line.u_fraction = fraction();
    line.v_fraction = fraction();
    line.texel = kTexture + kRunBytes / 2 + below(8192) - 4096;
    line.translucency_on_screen = kTranslucencyRowA + kTranslucencyRowBytes * below(8);
    line.translucency_new = kTranslucencyRowB + kTranslucencyRowBytes * below(8);
    return line;
  }

  Triangle random_triangle() {
    Triangle triangle;
    const std::uint32_t scanlines = 1 + below(5);
    for (std::uint32_t i = 0; i < scanlines; ++i) triangle.scanlines.push_back(random_scanline());
    // The edge advance goes on with any non-zero result and may end early.
    for (std::uint32_t i = 0; i + 1 < scanlines; ++i)
      triangle.advances.push_back(below(8) == 0 ? 0 : pick({1, 1, 2, 0xFFFFFFFF}));
    triangle.advances.push_back(0);
    triangle.line_count = pick({0, 1, 2, scanlines, scanlines + 3});
    triangle.first_row = 1 + below(20);
    TriangleSteps& steps = triangle.steps;
    steps.depth = pick({0, 1, 3, 0xFFFFFFFF, word()});
    steps.u_fraction = below(4) == 0 ? 0 : fraction();
    steps.v_fraction = below(4) == 0 ? 0 : fraction();
    steps.texel = pick({0, 0, 1, 2, 3, 0xFFFFFFFF, 0xFFFFFFFE});
    steps.v_carry = pick({64, 0xFFFFFFC0, 1, 0});
    steps.light_rows = pick({0, 256, 512, 0xFFFFFF00, 1, 7});
    steps.light_fraction = below(4) == 0 ? 0 : fraction();
    steps.fog_rows = pick({0, 256, 512, 0xFFFFFF00, 1, 7});
    steps.fog_fraction = below(4) == 0 ? 0 : fraction();
    // Mostly the scan set-up's mode word, else any of the four or none.
    const std::uint32_t choice = below(8);
    if (choice >= 4) triangle.mode = choice == 7 ? pick({4, 5, 0x80000000, 0xFFFFFFFF}) : below(4);
    return triangle;
  }
};

TEST_P(SpanRoutineAgainstModel, DrawsAndLeavesWhatThePlainModelDoes) {
  const SpanEntry& entry = GetParam();
  fill_texture();
  constexpr int kCases = 250;
  for (int number = 0; number < kCases; ++number) {
    fill_rows();
    kCamera.buffer_width().set(static_cast<std::int32_t>(below(kDepthPitch + 1)));
    set_up(random_triangle(), entry.group);
    const Snapshot before = take_snapshot();

    poison_general_registers();
    const GuestCpuState registers = g_cpu;
    run(entry);
    const std::uint32_t mode = SpanState::texture_stepping.get();
    if (is_switch_routine(entry) && mode > 3) {
      EXPECT_EQ(g_cpu.eax, mode);
      EXPECT_TRUE(edge_advance_returns().empty());
    }
    expect_registers_kept(registers, "case " + std::to_string(number));
    const Snapshot routine = take_snapshot();

    restore(before);
    restart_edge_advance();
    run_span_model(entry.group, entry.kind, &SpanTest::advance_edges);
    const std::string difference = first_difference(routine, take_snapshot());
    ASSERT_EQ(difference, "") << "case " << number;
    if (HasFailure()) return;
  }
}

std::string entry_name(const ::testing::TestParamInfo<SpanEntry>& info) {
  return game_function_info(info.param.function).name;
}

INSTANTIATE_TEST_SUITE_P(EverySpanRoutine, SpanRoutineAgainstModel,
                         ::testing::ValuesIn(span_routines()), entry_name);

}  // namespace
