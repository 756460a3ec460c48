// The game's GIF decoding of 640 x 480 pictures, a noisy one and a flat one,
// as a space scene loads its textures: the file is a resource member held in
// memory, opened through the picture stream and decoded by
// `picture_decode_gif` into blocks of the game's heap. Beside it, a plain
// host LZW decode of the same code stream into a host array. After the runs
// it prints, per picture, how many times longer the game's decode takes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/guest_machine.h"
#include "bench/support/ratio_main.h"
#include "game/all_bindings/bind_game_functions.h"
#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/pictures/decoded_image.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/pictures/picture_data.h"
#include "tests/game/pictures/picture_files.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/game/support/memory_resources.h"

namespace {

constexpr std::uint16_t kWidth = 640;
constexpr std::uint16_t kHeight = 480;
constexpr int kCodeSize = 8;
constexpr std::uint32_t kRecord = 0x40000;

struct Sample {
  std::string kind;
  Bytes pixels;
  Bytes file;
  Bytes codes;  // the image's LZW code stream, without its sub-blocks
};

Bytes flat_pixels() {
  // Bands of one colour with a few marks in them, as a hull or a sky.
  Bytes pixels(std::size_t{kWidth} * kHeight);
  for (std::size_t y = 0; y < kHeight; ++y)
    for (std::size_t x = 0; x < kWidth; ++x)
      pixels[y * kWidth + x] = static_cast<std::uint8_t>(x % 97 == 0 ? 200 : y / 40);
  return pixels;
}

Sample sample(const std::string& kind, const Bytes& pixels) {
  return {kind, pixels, build_gif(single_image_gif(kWidth, kHeight, kCodeSize, pixels)),
          lzw_encode(pixels, kCodeSize)};
}

const std::vector<Sample>& samples() {
  static const std::vector<Sample> list = {
      sample("noisy", noisy_pixels(std::size_t{kWidth} * kHeight, 256, 1)),
      sample("flat", flat_pixels())};
  return list;
}

// A plain LZW decoder of a GIF code stream: the reference.
bool host_lzw_decode(const Bytes& codes, int code_size, std::vector<std::uint8_t>& out) {
  constexpr unsigned kDictionarySize = 4096;
  std::vector<std::uint16_t> prefix(kDictionarySize);
  std::vector<std::uint8_t> suffix(kDictionarySize);
  std::vector<std::uint8_t> stack(kDictionarySize);
  const unsigned clear = 1u << code_size;
  const unsigned end = clear + 1;
  unsigned width = static_cast<unsigned>(code_size) + 1;
  unsigned next = clear + 2;
  unsigned old = kDictionarySize;
  unsigned first = 0;
  std::uint32_t bits = 0;
  unsigned held = 0;
  std::size_t at = 0;
  std::size_t written = 0;
  for (;;) {
    while (held < width) {
      if (at == codes.size()) return false;
      bits |= std::uint32_t{codes[at++]} << held;
      held += 8;
    }
    const unsigned code = bits & ((1u << width) - 1);
    bits >>= width;
    held -= width;
    if (code == end) return written == out.size();
    if (code == clear) {
      width = static_cast<unsigned>(code_size) + 1;
      next = clear + 2;
      old = kDictionarySize;
      continue;
    }
    unsigned depth = 0;
    unsigned current = code;
    if (code >= next) {
      stack[depth++] = static_cast<std::uint8_t>(first);
      current = old;
    }
    while (current >= clear) {
      stack[depth++] = suffix[current];
      current = prefix[current];
    }
    first = current;
    const auto put = [&](std::uint8_t c) {
      if (written < out.size()) out[written++] = c;
    };
    put(static_cast<std::uint8_t>(first));
    while (depth > 0) put(stack[--depth]);
    if (old != kDictionarySize && next < kDictionarySize) {
      prefix[next] = static_cast<std::uint16_t>(old);
      suffix[next] = static_cast<std::uint8_t>(first);
      if (++next == 1u << width && width < 12) ++width;
    }
    old = code;
  }
}

void run_host(benchmark::State& state, const Sample& sample) {
  std::vector<std::uint8_t> out(sample.pixels.size());
  for (auto _ : state) {
    if (!host_lzw_decode(sample.codes, kCodeSize, out)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(out.data());
  }
  if (out != sample.pixels) state.SkipWithError("the host decode gave other pixels");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
}

void no_sound_service() {}

// The guest machine with the game's functions bound, the library's heap and
// the picture library's data, and the resource entries served from memory.
void prepare_game() {
  static GameFunctionFakes fakes;
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
  prepare_guest_machine();
  bind_game_functions();
  fakes.install(GameFn::sound_service, &game_function<&no_sound_service>);
  fakes.install(memory_resource_bindings());
  poke_picture_library_data();
}

void run_game(benchmark::State& state, const Sample& sample) {
  prepare_game();
  g_memory_resources.members["TEXTURE.GIF"] = sample.file;
  const std::uint32_t path = 0x30000;
  write_guest_text(path, "D:\\ART\\TEXTURE.GIF");
  Bytes decoded;
  for (auto _ : state) {
    g_memory_resources.reads.clear();
    if (game_call<GameFn::picture_stream_open>(path, kReadModeText) != 1) {
      state.SkipWithError("the member did not open");
      break;
    }
    const std::uint32_t status = game_call<GameFn::picture_decode_gif>(kRecord);
    game_call<GameFn::picture_stream_close>();
    if (status != 0) state.SkipWithError("decode failed");
    const std::uint32_t pixels = rd32(kRecord + kImagePixels);
    if (decoded.empty()) {
      decoded.resize(sample.pixels.size());
      guest_copy_out(decoded.data(), pixels, decoded.size());
    }
    game_call<GameFn::picture_free>(pixels);
    game_call<GameFn::picture_free>(rd32(kRecord + kImagePalette));
  }
  if (decoded != sample.pixels) state.SkipWithError("the game's decode gave other pixels");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sample.pixels.size()));
}

}  // namespace

int main(int argc, char** argv) {
  for (const Sample& sample : samples()) {
    benchmark::RegisterBenchmark(("gif/game/" + sample.kind).c_str(), run_game, sample)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("gif/host/" + sample.kind).c_str(), run_host, sample)
        ->Unit(benchmark::kMillisecond);
  }
  return bench_support::run_with_ratios(argc, argv, [](const std::string& name) {
    const std::size_t at = name.find("/game/");
    if (at == std::string::npos) return std::string();
    return std::string(name).replace(at, 6, "/host/");
  });
}
