// The drawing routines that every screen runs in its inner loops, each beside
// a plain memcpy or memset of the same bytes: the blits of a 64 x 64 picture
// (opaque, centred and clipped, keyed; the keyed ones with a quarter of the
// pixels transparent, a sprite's border of 8 columns on either side), the
// scaled draw at half and double size, the two run fills, and long lines.
// The blits' references copy the same rows into a frame-wide buffer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/ratio_main.h"
#include "bench/support/video_machine.h"
#include "game/binding/game_function.h"
#include "tests/support/video_fixture.h"

namespace {

constexpr std::int32_t kSide = 64;
constexpr std::uint32_t kOpaquePicture = 0x00600000;
constexpr std::uint32_t kSpritePicture = 0x00610000;
constexpr std::uint32_t kRuns = VideoFixture::kFrame + 1;  // runs start off a word boundary
constexpr std::uint8_t kTransparent = 0x0D;
constexpr std::int32_t kSpriteBorder = 8;

void poke_picture(std::uint32_t address, bool sprite) {
  wr16(address, kSide);
  wr16(address + 2, kSide);
  for (std::int32_t j = 0; j < kSide; ++j)
    for (std::int32_t i = 0; i < kSide; ++i) {
      const bool border = i < kSpriteBorder || i >= kSide - kSpriteBorder;
      const auto pixel = static_cast<std::uint8_t>(0x20 + i + j);
      wr8(address + 4 + static_cast<std::uint32_t>(j * kSide + i),
          sprite && border ? kTransparent : pixel);
    }
}

// The video side started, the drawing state of the data image and the two
// pictures; made once.
void start_drawing() {
  static bool started = false;
  if (started) return;
  start_video_machine();
  VideoFixture::poke_drawing_image();
  poke_picture(kOpaquePicture, false);
  poke_picture(kSpritePicture, true);
  started = true;
}

// References.

void MemcpyRows(benchmark::State& state) {
  const auto width = static_cast<std::size_t>(state.range(0));
  const auto rows = static_cast<std::size_t>(state.range(1));
  std::vector<std::uint8_t> picture(width * rows, 0x5A);
  std::vector<std::uint8_t> frame(VideoFixture::kWidth * rows);
  for (auto _ : state) {
    for (std::size_t row = 0; row < rows; ++row)
      std::memcpy(frame.data() + row * VideoFixture::kWidth, picture.data() + row * width, width);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(MemcpyRows)->Args({64, 64})->Args({32, 32})->Args({128, 128});

void Memset(benchmark::State& state) {
  const auto bytes = static_cast<std::size_t>(state.range(0));
  std::vector<std::uint8_t> run(bytes + 8);
  for (auto _ : state) {
    std::memset(run.data() + 1, 0x77, bytes);
    benchmark::DoNotOptimize(run.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Memset)->Arg(1)->Arg(3)->Arg(16)->Arg(64)->Arg(129)->Arg(300)->Arg(480)->Arg(600);

// The game's routines.

void DrawPicture(benchmark::State& state) {
  start_drawing();
  for (auto _ : state) game_call<GameFn::draw_picture>(100, 100, kOpaquePicture);
}
BENCHMARK(DrawPicture);

void DrawPictureClipped(benchmark::State& state) {
  start_drawing();
  for (auto _ : state) game_call<GameFn::draw_picture_clipped>(132, 132, kSpritePicture);
}
BENCHMARK(DrawPictureClipped);

void DrawBitmapKeyed(benchmark::State& state) {
  start_drawing();
  for (auto _ : state) game_call<GameFn::draw_bitmap_keyed>(100, 100, kSpritePicture);
}
BENCHMARK(DrawBitmapKeyed);

void DrawPictureScaled(benchmark::State& state) {
  start_drawing();
  const auto scale = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state)
    game_call<GameFn::draw_picture_scaled>(100, 100, kSpritePicture, 0u, scale, 0, 0);
}
BENCHMARK(DrawPictureScaled)->Arg(128)->Arg(512);

template <GameFn Fill>
void fill_runs(benchmark::State& state) {
  start_drawing();
  const auto bytes = static_cast<std::uint32_t>(state.range(0));
  for (auto _ : state) {
    g_cpu.eax = 0x77777777;
    g_cpu.ecx = bytes;
    g_cpu.edi = kRuns;
    game_call<Fill>();
  }
}
void FillRunWords(benchmark::State& state) { fill_runs<GameFn::fill_run_words>(state); }
void FillRunExact(benchmark::State& state) { fill_runs<GameFn::fill_run_exact>(state); }
BENCHMARK(FillRunWords)->Arg(1)->Arg(3)->Arg(16)->Arg(64)->Arg(129)->Arg(300);
BENCHMARK(FillRunExact)->Arg(1)->Arg(3)->Arg(16)->Arg(64)->Arg(129)->Arg(300);

void LongHorizontalLine(benchmark::State& state) {
  start_drawing();
  for (auto _ : state) game_call<GameFn::draw_line_in_clip>(20, 240, 619, 240, 0x3Cu);
}
BENCHMARK(LongHorizontalLine);

void LongDiagonalLine(benchmark::State& state) {
  start_drawing();
  for (auto _ : state) game_call<GameFn::draw_line_in_clip>(0, 0, 479, 479, 0x3Cu);
}
BENCHMARK(LongDiagonalLine);

// The reference of each benchmark: the same bytes copied or set.
std::string reference_of(const std::string& name) {
  const auto argument = [&name] { return name.substr(name.find('/')); };
  if (name == "DrawPicture" || name == "DrawPictureClipped" || name == "DrawBitmapKeyed")
    return "MemcpyRows/64/64";
  if (name == "DrawPictureScaled/128") return "MemcpyRows/32/32";
  if (name == "DrawPictureScaled/512") return "MemcpyRows/128/128";
  if (name.rfind("FillRun", 0) == 0) return "Memset" + argument();
  if (name == "LongHorizontalLine") return "Memset/600";
  if (name == "LongDiagonalLine") return "Memset/480";
  return {};
}

}  // namespace

int main(int argc, char** argv) { return bench_support::run_with_ratios(argc, argv, reference_of); }
