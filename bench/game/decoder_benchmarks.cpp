// The data decoders beside a plain host decoder of the same data (the tests'
// transcription of the formats, on host buffers) in ns per pixel or sample:
// a 256 x 256 kind-1 picture with a sprite's runs decoded into memory and
// drawn onto the frame, the same picture as kind 2 into memory, and 1 MB of
// one-channel and of two-channel ADPCM data decoded to 16-bit samples.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/ratio_main.h"
#include "bench/support/video_machine.h"
#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/screen/adpcm_streams.h"
#include "tests/game/screen/packed_picture_builder.h"
#include "tests/support/video_fixture.h"

namespace {

using packed_test::Bytes;

constexpr std::int32_t kSide = 256;
constexpr std::int64_t kPixels = kSide * kSide;
constexpr std::uint8_t kBase = 0x00;
// The picture covers columns 192 to 447 and rows 112 to 367. The host loop that draws onto the
// frame does no clipping, so the frame must be at least 448 by 368.
constexpr std::int32_t kDrawX = 192;
constexpr std::int32_t kDrawY = 112;
// Nothing checks that these guest blocks stay apart, so larger inputs need their spacing worked
// out again. Each packed picture has 0x40000 bytes before the next block, and the decoded samples
// fill 0x400000 bytes from kAdpcmSamples.
constexpr std::uint32_t kPrefixPicture = 0x00600000;
constexpr std::uint32_t kTwoBitPicture = 0x00640000;
constexpr std::uint32_t kBitmap = 0x00680000;
constexpr std::uint32_t kAdpcmData = 0x01000000;
constexpr std::uint32_t kAdpcmSamples = 0x02000000;
constexpr std::uint32_t kAdpcmState = 0x00700000;
constexpr std::size_t kAdpcmBytes = 1 << 20;

// A sprite: an ellipse on the base colour, shaded in bands of a few colours
// with a speck here and there.
Bytes sprite_image() {
  Bytes pixels;
  for (std::int32_t y = 0; y < kSide; ++y)
    for (std::int32_t x = 0; x < kSide; ++x) {
      const std::int32_t dx = x - kSide / 2;
      const std::int32_t dy = y - kSide / 2;
      // Dividing both sides by 120 * 120 * 9 shows half-axes of 120 across and 90 down, so the
      // sprite lies within columns 9 to 247 and rows 39 to 217.
      const bool inside = dx * dx * 9 + dy * dy * 16 < 120 * 120 * 9;
      const bool speck = (x * 7 + y * 13) % 29 == 0;
      // Bands 11 pixels wide cycle through six shades, and every 40 rows add 8. At x = 128, y =
      // 128 the band is 170 / 11 = 15, 15 % 6 = 3, and the rows add 24, which gives 0x5B. Shades
      // stay below the specks' 0xA0 and neither is ever kBase, so only pixels outside the ellipse
      // count as transparent.
      const auto shade = static_cast<std::uint8_t>(0x40 + (x + y / 3) / 11 % 6 + (y / 40) * 8);
      pixels.push_back(!inside ? kBase : speck ? static_cast<std::uint8_t>(0xA0 + x % 32) : shade);
    }
  return pixels;
}

// Host copies of the encoded inputs, shared by both sides so that each pair of benchmarks decodes
// the same bytes.
struct DecoderData {
  Bytes prefix_picture;
  Bytes two_bit_picture;
  Bytes mono;
  Bytes stereo;
};

// The guest machine with the video side started, the code and step tables,
// the pictures and the ADPCM data; made once.
const DecoderData& decoder_data() {
  static const DecoderData data = [] {
    start_video_machine();
    packed_test::poke_code_tables();
    adpcm_test::poke_adpcm_tables();
    const Bytes image = sprite_image();
    DecoderData made{
        packed_test::packed_picture(1, kBase,
                                    packed_test::encode_prefix_coded(image, kSide, kBase)),
        packed_test::packed_picture(2, kBase, packed_test::encode_two_bit(image, kBase)),
        {},
        {}};
    // The one-channel stream encodes the whole signal; the two-channel stream takes its first half
    // as left and its second half as right. Both therefore hold 2 * kAdpcmBytes samples and their
    // times per sample compare directly.
    const std::vector<std::int32_t> signal = adpcm_test::test_signal(1, 2 * kAdpcmBytes);
    adpcm_test::Channel first;
    adpcm_test::Channel second;
    std::vector<unsigned> codes;
    for (const std::int32_t sample : signal)
      codes.push_back(adpcm_test::encode_sample(first, sample));
    made.mono = adpcm_test::pack_codes(codes);
    std::vector<unsigned> left;
    std::vector<unsigned> right;
    for (std::size_t i = 0; i < kAdpcmBytes; ++i) {
      left.push_back(adpcm_test::encode_sample(first, signal[i]));
      right.push_back(adpcm_test::encode_sample(second, signal[kAdpcmBytes + i]));
    }
    made.stereo = adpcm_test::interleave_channels(adpcm_test::pack_codes(left),
                                                  adpcm_test::pack_codes(right));
    // Only the pictures go into guest memory here; game_adpcm copies in the stream it needs, as
    // both streams use the same address.
    guest_copy_in(kPrefixPicture, made.prefix_picture.data(), made.prefix_picture.size());
    guest_copy_in(kTwoBitPicture, made.two_bit_picture.data(), made.two_bit_picture.size());
    return made;
  }();
  return data;
}

void count_items(benchmark::State& state, std::int64_t per_iteration) {
  state.SetItemsProcessed(state.iterations() * per_iteration);
  // kIsRate divides the item total by the time and kInvert turns that into seconds per item, so
  // 65,536 pixels in 131 microseconds show as about 2n. Call this after the timing loop, when the
  // iteration count is final.
  state.counters["ns_per_item"] =
      benchmark::Counter(static_cast<double>(state.iterations() * per_iteration),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The host decoders.

void host_decode(benchmark::State& state, const Bytes& picture) {
  Bytes bitmap(kPixels);
  for (auto _ : state) {
    std::uint8_t* out = bitmap.data();
    // The bitmap has no gap between rows, so a run that crosses a row end still needs only one
    // memset. The run lengths must add up to no more than kPixels, as nothing here checks the end
    // of the buffer.
    packed_test::for_each_reference_run(
        picture, kPixels, kSide, [&out](std::uint8_t colour, std::int64_t length) {
          std::memset(out, colour, static_cast<std::size_t>(length));
          out += length;
        });
    benchmark::DoNotOptimize(bitmap.data());
    benchmark::ClobberMemory();
  }
  count_items(state, kPixels);
}

void HostPrefixCodedIntoMemory(benchmark::State& state) {
  host_decode(state, decoder_data().prefix_picture);
}
BENCHMARK(HostPrefixCodedIntoMemory);

void HostTwoBitIntoMemory(benchmark::State& state) {
  host_decode(state, decoder_data().two_bit_picture);
}
BENCHMARK(HostTwoBitIntoMemory);

void HostPrefixCodedOntoFrame(benchmark::State& state) {
  const Bytes& picture = decoder_data().prefix_picture;
  Bytes frame(VideoFixture::kWidth * VideoFixture::kHeight);
  for (auto _ : state) {
    std::int64_t at = 0;
    packed_test::for_each_reference_run(
        picture, kPixels, kSide, [&](std::uint8_t colour, std::int64_t length) {
          // Frame rows are wider than the picture, so a run is cut at each picture row end. A run
          // of 300 from pixel 200 writes 56 pixels in row 0, then 244 in row 1.
          for (std::int64_t left = length; left > 0;) {
            const std::int64_t column = at % kSide;
            const std::int64_t count = std::min(left, kSide - column);
            // Base-coloured pieces leave the frame as it was, but the position must still move
            // past them.
            if (colour != kBase)
              std::memset(
                  frame.data() + (kDrawY + at / kSide) * VideoFixture::kWidth + kDrawX + column,
                  colour, static_cast<std::size_t>(count));
            at += count;
            left -= count;
          }
        });
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  count_items(state, kPixels);
}
BENCHMARK(HostPrefixCodedOntoFrame);

void host_adpcm(benchmark::State& state, bool stereo) {
  const DecoderData& data = decoder_data();
  Bytes samples = adpcm_test::sample_room(4 * kAdpcmBytes, true);
  for (auto _ : state) {
    // Each pass hands in fresh channel states, so no pass continues from where the last one ended.
    if (stereo)
      adpcm_test::reference_decode_stereo(data.stereo, {}, {}, true, samples.data());
    else
      adpcm_test::reference_decode_mono(data.mono, {}, true, samples.data());
    benchmark::DoNotOptimize(samples.data());
    benchmark::ClobberMemory();
  }
  count_items(state, 2 * kAdpcmBytes);
}

void HostAdpcmMono(benchmark::State& state) { host_adpcm(state, false); }
BENCHMARK(HostAdpcmMono)->Unit(benchmark::kMillisecond);
void HostAdpcmStereo(benchmark::State& state) { host_adpcm(state, true); }
BENCHMARK(HostAdpcmStereo)->Unit(benchmark::kMillisecond);

// The game's decoders.

void GamePrefixCodedIntoMemory(benchmark::State& state) {
  // Called for its side effects: it starts the machine and puts the tables and pictures in guest
  // memory before timing begins.
  decoder_data();
  for (auto _ : state)
    game_call<GameFn::decode_packed_picture>(kSide, kSide, kPrefixPicture, kBitmap);
  count_items(state, kPixels);
}
BENCHMARK(GamePrefixCodedIntoMemory);

void GameTwoBitIntoMemory(benchmark::State& state) {
  decoder_data();
  for (auto _ : state)
    game_call<GameFn::decode_packed_picture>(kSide, kSide, kTwoBitPicture, kBitmap);
  count_items(state, kPixels);
}
BENCHMARK(GameTwoBitIntoMemory);

void GamePrefixCodedOntoFrame(benchmark::State& state) {
  decoder_data();
  for (auto _ : state)
    game_call<GameFn::draw_packed_picture>(kDrawX, kDrawY, kSide, kSide, kPrefixPicture);
  count_items(state, kPixels);
}
BENCHMARK(GamePrefixCodedOntoFrame);

void game_adpcm(benchmark::State& state, GameFn decoder, const Bytes& data) {
  // The caller's argument has already run decoder_data(), so the machine is up before this copy.
  guest_copy_in(kAdpcmData, data.data(), data.size());
  for (auto _ : state) {
    // The state is written again in every pass so that each decode starts from the same values;
    // these few bytes cost little beside 1 MB of data.
    wr32(kAdpcmState, 0);
    wr16(kAdpcmState + 8, 7);
    wr16(kAdpcmState + 12, 16);
    // This must follow the three writes, as it duplicates the finished 16 bytes into the block
    // after them.
    std::memcpy(guest_ptr(kAdpcmState + 16), guest_ptr(kAdpcmState), 16);
    // The decoder is a run-time value here, so it is called by address instead of through the
    // game_call template. Two 16-bit samples per data byte make the output size four times the
    // input.
    game_call_address(guest_address_of(decoder), kAdpcmData, kAdpcmSamples,
                      static_cast<std::uint32_t>(4 * data.size()), kAdpcmState);
  }
  count_items(state, 2 * kAdpcmBytes);
}

void GameAdpcmMono(benchmark::State& state) {
  game_adpcm(state, GameFn::decode_adpcm_mono, decoder_data().mono);
}
BENCHMARK(GameAdpcmMono)->Unit(benchmark::kMillisecond);
void GameAdpcmStereo(benchmark::State& state) {
  game_adpcm(state, GameFn::decode_adpcm_stereo, decoder_data().stereo);
}
BENCHMARK(GameAdpcmStereo)->Unit(benchmark::kMillisecond);

// Each game decoder's reference is the host decoder of the same data.
std::string reference_of(const std::string& name) {
  // Only a name that starts with Game gets a reference, so GameTwoBitIntoMemory pairs with
  // HostTwoBitIntoMemory. A new game benchmark needs a host one with the same ending.
  if (name.rfind("Game", 0) != 0) return {};
  return "Host" + name.substr(4);
}

}  // namespace

int main(int argc, char** argv) { return bench_support::run_with_ratios(argc, argv, reference_of); }
