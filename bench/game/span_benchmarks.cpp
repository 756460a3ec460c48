// The span routines, each filling a triangle of equal spans through the
// guest-to-host map as the scan set-up calls them, beside a memset of the
// same window bytes. Every span routine benchmark reports its span group and
// kind, the span width in pixels (a 2 x 2 block counts as one), the time per
// pixel and its time over the memset's; the ratios are printed at the end,
// with the geometric mean of the time per pixel over every span routine
// benchmark at 640 and at 2560 pixels, for comparing one build with another.
//
//   span/group<g>/kind<k>/<width>     memset/<single or doubled>/<width>
//
// The textured kinds 1 to 18 run in groups 2, 3, 4 and 8; the flat kinds 19
// to 25 in groups 3, 4, 6 and 8, and also 64 pixels wide, the fills of the
// opaque groups without the depth test being the memset's closest kin.
//
// A switch routine runs with mode word 3 on the texture steps of the others,
// and with mode word 0 on a texture that moves by whole texels, where its
// case body is timed against the general stepping of mode word 3 on the same
// texture (`x_general`):
//
//   span/group<g>/kind<k>/mode3/<width>
//   span/group<g>/kind<k>/mode0/<width>
//   span/group<g>/kind<k>/mode0_general/<width>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/guest_machine.h"
#include "bench/support/ratio_main.h"
#include "game/binding/game_function.h"
#include "game/render3d/camera.h"
#include "game/render3d/colour_tables.h"
#include "game/records/render_window.h"
#include "game/render3d/span_state.h"
#include "game/spans/span_entries.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kWindow = 0x01000000;
constexpr std::uint32_t kWindowPitch = 8192;
constexpr std::uint32_t kDepthBuffer = 0x01400000;
constexpr std::uint32_t kDepthPitch = 4096;
constexpr std::uint32_t kTexture = 0x02000000;
constexpr std::uint32_t kLightRows = 0x02400000;
constexpr std::uint32_t kFogRows = 0x02800000;
constexpr std::uint32_t kRunBytes = 0x200000;

constexpr unsigned kTexturedGroups[] = {2, 3, 4, 8};
constexpr unsigned kFlatGroups[] = {3, 4, 6, 8};
constexpr unsigned kFirstFlatKind = 19;
constexpr std::int32_t kTexturedWidths[] = {8, 640, 2560};
constexpr std::int32_t kFlatWidths[] = {8, 64, 640, 2560};
// The widths over which the geometric means are taken.
constexpr std::int32_t kMeanWidths[] = {640, 2560};
// A 15-bit colour code for the flat kinds.
constexpr std::uint32_t kFlatColourCode = 0x2D6B;

// How the texture moves along a row, and the mode word that the routine
// finds.
struct Texturing {
  const char* name;  // empty for a routine that does not switch
  std::uint32_t u_fraction_step;
  std::uint32_t v_fraction_step;
  std::int32_t texel_step;
  std::uint32_t mode;
};

// 3/4 of a texel and 1/10 of a texel row per pixel along a texture 256
// texels wide, and the same texture moved by one whole texel per pixel.
constexpr Texturing kSlanted = {"", 0xC0000000, 0x1999999A, 0, 3};
constexpr Texturing kSwitchedSlanted = {"mode3", 0xC0000000, 0x1999999A, 0, 3};
constexpr Texturing kWholeTexels = {"mode0", 0, 0, 1, 0};
constexpr Texturing kWholeTexelsGeneral = {"mode0_general", 0, 0, 1, 3};

// Scanlines per triangle: enough pixels that the call through the map is
// shared out, few enough that the rows stay in the cache.
constexpr std::uint32_t scanlines_of(std::int32_t width) {
  return width <= 8 ? 64 : width <= 64 ? 32 : width <= 640 ? 16 : 4;
}

std::uint32_t g_scanlines_left = 0;

std::uint32_t advance_to_the_next_scanline() { return --g_scanlines_left != 0 ? 1 : 0; }

void fill_random(std::uint32_t address, std::uint32_t bytes, bool without_zero) {
  std::mt19937 random(address);
  for (std::uint32_t at = 0; at < bytes; ++at) {
    const auto byte = static_cast<std::uint8_t>(random());
    wr8(address + at, without_zero && byte == 0 ? 1 : byte);
  }
}

// Guest memory as a triangle of the game finds it: texels without the
// transparent 0, colour rows and tables of random bytes, translucency codes
// that stay within the inverse table, and every row's depth entries cleared.
void prepare_scene() {
  prepare_guest_machine();
  rt_bind_guest_map();
  fill_random(kTexture, kRunBytes, true);
  fill_random(kLightRows, kRunBytes, false);
  fill_random(kFogRows, kRunBytes, false);
  fill_random(kInverseColourTable, kInverseColourTableBytes, false);
  for (std::uint32_t at = 0; at < 64 * 256; ++at) wr16(kTranslucencyTable + 2 * at, at & 0x3FFF);
  for (std::uint32_t row = 0; row < 64; ++row) wr8(RowFlags::kBase + row, 1);
  kRenderWindow.pitch().set(kWindowPitch);
  kCamera.depth_pitch().set(kDepthPitch);
  kCamera.buffer_width().set(kDepthPitch);
  SpanState::edge_record.set(kEdgeRecord.address());
  SpanState::edge_advance.set(guest_address_of(GameFn::advance_edges_right));
  // The mode tables of the switch routines, as the game's image has them.
  for (const SpanEntry& entry : kSpanEntries) {
    if (!is_switch_routine(entry)) continue;
    const std::uint32_t mode_table = guest_address_of(entry.function) - kModeTableBytes;
    for (std::uint32_t mode = 0; mode < kModeCount; ++mode)
      wr32(mode_table + 4 * mode, guest_address_of(case_body_of(entry, mode).function));
  }
  // The colour rows move by a row every few dozen pixels.
  SpanState::v_carry_step.set(256);
  SpanState::light_step_x_rows.set(0);
  SpanState::light_step_x_fraction.set(0x05000000);
  SpanState::fog_step_x_rows.set(0);
  SpanState::fog_step_x_fraction.set(0x07000000);
  kEdgeRecord.colour().set(kFlatColourCode);
  kEdgeRecord.xl().set(0);
  kEdgeRecord.depth_step_x().set(0);
  kEdgeRecord.light().row().set(kLightRows + kRunBytes / 2);
  kEdgeRecord.fog().row().set(kFogRows + kRunBytes / 2);
  kEdgeRecord.texel().set(kTexture);
  kEdgeRecord.translucency_row_on_screen().set(kTranslucencyTable + kTranslucencyRowBytes * 16);
  kEdgeRecord.translucency_row_new().set(kTranslucencyTable + kTranslucencyRowBytes * 48);
}

void SpanRoutine(benchmark::State& state, const SpanEntry& entry, std::int32_t width,
                 Texturing texturing) {
  prepare_scene();
  SpanState::u_step_x_fraction.set(texturing.u_fraction_step);
  SpanState::v_step_x_fraction.set(texturing.v_fraction_step);
  SpanState::texel_step_x.set(texturing.texel_step);
  SpanState::texture_stepping.set(texturing.mode);
  const ScopedGameFunction edge_advance(GameFn::advance_edges_right,
                                        &game_function<&advance_to_the_next_scanline>);
  const bool doubled = span_group(entry.group).doubled;
  const std::uint32_t scanlines = scanlines_of(width);
  kCamera.line_pitch().set(static_cast<std::int32_t>(doubled ? 2 * kWindowPitch : kWindowPitch));
  kEdgeRecord.xr().set(width << 16);
  const std::uint32_t routine = guest_address_of(entry.function);
  // Each triangle lies nearer than the one before, so every pixel passes the
  // depth test.
  std::uint32_t depth = 0;
  for (auto _ : state) {
    SpanState::screen_row.set(kWindow);
    SpanState::depth_row.set(kDepthBuffer);
    SpanState::row_flag.set(RowFlags::kBase);
    SpanState::row_budget.set(static_cast<std::int32_t>(scanlines));
    kEdgeRecord.depth().set(++depth);
    g_scanlines_left = scanlines;
    game_call_address(routine);
  }
  state.counters["group"] = entry.group;
  state.counters["kind"] = entry.kind;
  state.counters["pixels"] = width;
}

// The window bytes that a routine of `width` pixels writes, set by memset.
void Memset(benchmark::State& state, bool doubled, std::int32_t width) {
  prepare_scene();
  const std::uint32_t scanlines = scanlines_of(width);
  const std::size_t bytes = static_cast<std::size_t>(doubled ? 2 * width : width);
  std::uint8_t colour = 0;
  for (auto _ : state) {
    ++colour;
    for (std::uint32_t line = 0; line < scanlines; ++line) {
      const std::uint32_t row = kWindow + line * (doubled ? 2 * kWindowPitch : kWindowPitch);
      std::memset(guest_ptr(row), colour, bytes);
      if (doubled) std::memset(guest_ptr(row + kWindowPitch), colour, bytes);
    }
    benchmark::ClobberMemory();
  }
  state.counters["pixels"] = width;
}

std::string memset_name(bool doubled, std::int32_t width) {
  return std::string("memset/") + (doubled ? "doubled/" : "single/") + std::to_string(width);
}

std::string span_name(const SpanEntry& entry, const Texturing& texturing, std::int32_t width) {
  std::string name =
      "span/group" + std::to_string(entry.group) + "/kind" + std::to_string(entry.kind);
  if (texturing.name[0] != '\0') name += std::string("/") + texturing.name;
  return name + "/" + std::to_string(width);
}

// The general stepping on the same texture as a case body of mode 0.
std::string general_of(const std::string& name) {
  const std::size_t mode0 = name.find("/mode0/");
  if (mode0 == std::string::npos) return {};
  return name.substr(0, mode0) + "/" + kWholeTexelsGeneral.name + name.substr(mode0 + 6);
}

// The time per pixel and the time over the memset of the same bytes.
class SpanReporter : public bench_support::RatioReporter {
 public:
  SpanReporter() : RatioReporter(&reference_of_span) {}

 private:
  static std::string reference_of_span(const std::string& name) {
    if (name.rfind("span/", 0) != 0) return {};
    const unsigned group = static_cast<unsigned>(std::stoul(name.substr(name.find("/group") + 6)));
    const std::int32_t width = std::stoi(name.substr(name.rfind('/') + 1));
    return memset_name(span_group(group).doubled, width);
  }

  void add_counters(Run& run) override {
    const auto pixels = run.counters.find("pixels");
    if (pixels == run.counters.end() || run.time_unit != benchmark::kNanosecond) return;
    const auto width = static_cast<std::int32_t>(pixels->second.value);
    const double time = run.GetAdjustedCPUTime();
    run.counters["ns_per_px"] = time / (width * scanlines_of(width));
    const double reference = time_of(reference_of()(run.run_name.str()));
    if (reference > 0) run.counters["x_memset"] = time / reference;
    const double general = time_of(general_of(run.run_name.str()));
    if (general > 0) run.counters["x_general"] = time / general;
    const bool median_or_single =
        run.run_type != Run::RT_Aggregate || run.aggregate_name == "median";
    if (run.run_name.str().rfind("span/", 0) == 0 && median_or_single)
      ns_per_px_[run.run_name.str()] = {width, run.counters["ns_per_px"].value};
  }

  void Finalize() override {
    RatioReporter::Finalize();
    for (const std::int32_t width : kMeanWidths) {
      double log_sum = 0;
      int count = 0;
      for (const auto& [name, measured] : ns_per_px_) {
        if (measured.first != width || measured.second <= 0) continue;
        log_sum += std::log(measured.second);
        ++count;
      }
      if (count > 0)
        std::printf("geometric mean ns_per_px at %d pixels: %.3f over %d span routines\n", width,
                    std::exp(log_sum / count), count);
    }
  }

  // Width and time per pixel of each span routine benchmark.
  std::map<std::string, std::pair<std::int32_t, double>> ns_per_px_;
};

void register_benchmarks() {
  for (const std::int32_t width : kFlatWidths) {
    for (const bool doubled : {false, true})
      benchmark::RegisterBenchmark(memset_name(doubled, width).c_str(), Memset, doubled, width)
          ->Unit(benchmark::kNanosecond);
  }
  for (const unsigned group : kTexturedGroups) {
    for (const SpanEntry& entry : kSpanEntries) {
      if (entry.group != group || is_case_body(entry) || entry.kind >= kFirstFlatKind) continue;
      // The general stepping of a texture first, so that a case body's
      // ratio to it is known when the case body is reported.
      const std::vector<Texturing> texturings =
          is_switch_routine(entry)
              ? std::vector<Texturing>{kSwitchedSlanted, kWholeTexelsGeneral, kWholeTexels}
              : std::vector<Texturing>{kSlanted};
      for (const Texturing& texturing : texturings) {
        for (const std::int32_t width : kTexturedWidths)
          benchmark::RegisterBenchmark(span_name(entry, texturing, width).c_str(), SpanRoutine,
                                       entry, width, texturing)
              ->Unit(benchmark::kNanosecond);
      }
    }
  }
  for (const unsigned group : kFlatGroups) {
    for (const SpanEntry& entry : kSpanEntries) {
      if (entry.group != group || entry.kind < kFirstFlatKind) continue;
      for (const std::int32_t width : kFlatWidths)
        benchmark::RegisterBenchmark(span_name(entry, kSlanted, width).c_str(), SpanRoutine, entry,
                                     width, kSlanted)
            ->Unit(benchmark::kNanosecond);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  register_benchmarks();
  SpanReporter reporter;
  return bench_support::run_with_reporter(argc, argv, reporter);
}
