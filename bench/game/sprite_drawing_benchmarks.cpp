// The sprite draw handler, which the interface runs for every shown sprite
// on every redraw, on a frame whose decoded copy the sprite keeps: keyed at
// full size and scaled to half. Beside each, the drawing routine that the
// handler ends in, called straight with the same bitmap: the ratio is what
// the handler adds to the blit.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/support/ratio_main.h"
#include "bench/support/video_machine.h"
#include "game/binding/game_function.h"
#include "game/records/sprite_record.h"
#include "runtime/machine/guest_memory.h"
#include "tests/support/video_fixture.h"

namespace {

constexpr std::int16_t kSide = 64;
constexpr std::int32_t kHalfScale = 128;
constexpr std::uint32_t kBenchSprite = 0x00600000;
constexpr std::uint32_t kBenchEntry = 0x00600100;
constexpr std::uint32_t kBenchFrame = 0x00601000;  // the packed frame: only its first byte is read
constexpr std::uint32_t kBenchBuffer = 0x00610000;
constexpr std::uint8_t kBenchKeyColour = 0x0D;
constexpr std::int32_t kBenchBorder = 8;

// The sprite stands with its 64 x 64 frame's top-left corner at 100, 100;
// its decode buffer holds the frame, a quarter of it transparent.
void start_sprite(std::uint32_t flags) {
  start_video_machine();
  VideoFixture::poke_drawing_image();
  const DecodedFrameBuffer buffer(kBenchBuffer);
  buffer.capacity().set(kSide * kSide + 15);
  buffer.width().set(kSide);
  buffer.height().set(kSide);
  for (std::int32_t j = 0; j < kSide; ++j)
    for (std::int32_t i = 0; i < kSide; ++i) {
      const bool border = i < kBenchBorder || i >= kSide - kBenchBorder;
      wr8(buffer.bitmap() + 4 + static_cast<std::uint32_t>(j * kSide + i),
          border ? kBenchKeyColour : static_cast<std::uint8_t>(0x20 + i + j));
    }
  wr8(kBenchFrame, kBenchKeyColour);

  const Sprite sprite(kBenchSprite);
  sprite.flags().set(Sprite::kShown | flags);
  sprite.scale().set(kHalfScale);
  sprite.frame().set(kBenchFrame);
  sprite.frame_width().set(kSide);
  sprite.frame_height().set(kSide);
  sprite.shown_width().set(static_cast<std::int16_t>(sprite.scaled(kSide)));
  sprite.shown_height().set(static_cast<std::int16_t>(sprite.scaled(kSide)));
  sprite.x().set(static_cast<std::int16_t>(100 + sprite.shown_width().get() / 2));
  sprite.y().set(static_cast<std::int16_t>(100 + sprite.shown_height().get()));
  sprite.decode_buffer().set(kBenchBuffer);
  sprite.decoded_frame().set(kBenchFrame);
  const UiHandler entry(kBenchEntry);
  entry.kind().set(kDrawHandler);
  entry.caller_value().set(kBenchSprite);
}

void DrawBitmapKeyedStraight(benchmark::State& state) {
  start_sprite(0);
  const std::uint32_t bitmap = DecodedFrameBuffer(kBenchBuffer).bitmap();
  for (auto _ : state) game_call<GameFn::draw_bitmap_keyed>(100, 100, bitmap);
}
BENCHMARK(DrawBitmapKeyedStraight);

void SpriteKeptKeyedFrame(benchmark::State& state) {
  start_sprite(0);
  for (auto _ : state)
    benchmark::DoNotOptimize(game_call<GameFn::sprite_draw_handler>(0u, kBenchEntry));
}
BENCHMARK(SpriteKeptKeyedFrame);

void DrawPictureScaledStraight(benchmark::State& state) {
  start_sprite(Sprite::kScaled);
  const std::uint32_t bitmap = DecodedFrameBuffer(kBenchBuffer).bitmap();
  for (auto _ : state)
    game_call<GameFn::draw_picture_scaled>(100, 100, bitmap, 0u, kHalfScale, 0, 0);
}
BENCHMARK(DrawPictureScaledStraight);

void SpriteKeptScaledFrame(benchmark::State& state) {
  start_sprite(Sprite::kScaled);
  for (auto _ : state)
    benchmark::DoNotOptimize(game_call<GameFn::sprite_draw_handler>(0u, kBenchEntry));
}
BENCHMARK(SpriteKeptScaledFrame);

std::string reference_of(const std::string& name) {
  if (name == "SpriteKeptKeyedFrame") return "DrawBitmapKeyedStraight";
  if (name == "SpriteKeptScaledFrame") return "DrawPictureScaledStraight";
  return {};
}

}  // namespace

int main(int argc, char** argv) { return bench_support::run_with_ratios(argc, argv, reference_of); }
