/*
 * Fills a table of points in guest memory with random kinds and positions, then shifts, turns and
 * plots them frame by frame. backdrop_points_create allocates and seeds before it calls the fill;
 * backdrop_points_draw then refreshes the camera's turn, passes the table to
 * backdrop_points_move_and_draw and saves the camera for the next frame's comparison. Moved
 * positions go back into the table, so each frame builds on the last.
 */
#include "game/space/flight/backdrop_points.h"

#include "game/binding/game_function.h"
#include "game/render3d/maths_data.h"
#include "game/shell/assertion_end.h"
#include "game/shell/memory.h"
#include "runtime/machine/x87_convert.h"

namespace {

// Of the game's data: the wrap bounds of the point space, view units per
// angle unit of turn, the window width at which a view unit is one pixel,
// and what the wrap adds at each bound.
constexpr GuestField<float> kBackdropWidthBound{0x567748};
constexpr GuestField<float> kBackdropHeightBound{0x56774C};
constexpr GuestField<double> kBackdropUnitsPerAngle{0x4FB9D4};
constexpr GuestField<float> kBackdropUnitWidth{0x4FB9DC};
constexpr GuestField<float> kBackdropWrapXHigh{0x4FB9E0};
constexpr GuestField<float> kBackdropWrapXLow{0x4FB9E4};
constexpr GuestField<float> kBackdropWrapYHigh{0x4FB9E8};
constexpr GuestField<float> kBackdropWrapYLow{0x4FB9EC};

constexpr std::uint32_t kBackdropAllocationLine = 140;
constexpr AssertionFailure kNoMemoryForBackdrop{0x4FB976, 0x4FB953, 0x4FB98D,
                                                0x4FB97A, 145,      0x4FB9B1};

constexpr std::uint32_t kStartRange = 1904;
// Half the side of the box a pattern may cover.
constexpr std::int32_t kPatternReach = 4;

// Palette entries of the patterns.
constexpr std::uint32_t kFaint = 130;
constexpr std::uint32_t kDim = 132;
constexpr std::uint32_t kBright = 135;
constexpr std::uint32_t kReddish = 161;
constexpr std::uint32_t kBluish = 169;
// A twinkling point is bright when `rand` gives at most this.
constexpr std::int32_t kTwinkleDraw = 4095;

// The draw is shifted down by the bound, so a draw of 0 starts at minus the bound. Both axes share
// the same draw range.
float random_start(const GuestField<float>& bound) {
  const auto draw = static_cast<std::int32_t>(game_call<GameFn::random_range>(kStartRange));
  return static_cast<float>(static_cast<long double>(draw) - bound.get());
}

// One wrap at most: from at or above the bound, or from strictly below its
// negative.
float wrapped(float value, const GuestField<float>& bound, const GuestField<float>& high,
              const GuestField<float>& low) {
  const float limit = bound.get();
  if (value >= limit) return x87_float_sum(value, high.get());
  if (value < -limit) return x87_float_sum(value, low.get());
  return value;
}

// Adding as unsigned makes an overflow wrap, where a signed sum would be undefined: 2147483647 + 1
// gives -2147483648.
std::int32_t wrapping_sum(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

struct PixelOffset {
  std::int32_t dx, dy;
  std::uint32_t colour;
};

void put_pattern(std::int32_t x, std::int32_t y, std::initializer_list<PixelOffset> pixels) {
  for (const PixelOffset& p : pixels)
    game_call<GameFn::put_pixel_clipped>(wrapping_sum(x, p.dx), wrapping_sum(y, p.dy), p.colour);
}

}  // namespace

void backdrop_points_create() {
  const std::uint32_t table =
      game_call<GameFn::mem_alloc_3>(kBackdropTableBytes, kNoSourceFile, kBackdropAllocationLine);
  kBackdropPoints.set(table);
  game_call<GameFn::srand>(kBackdropSeed);
  if (table == 0) fail_assertion(GameFn::backdrop_points_create, 0, kNoMemoryForBackdrop);
  game_call<GameFn::backdrop_points_fill>();
}

void backdrop_points_fill() {
  const std::uint32_t table = kBackdropPoints.get();
  for (std::uint32_t index = 0; index < kBackdropPointCount; ++index) {
    // The draws are taken as kind, x, y for one point after another; another order would give a
    // different sky from the same seed.
    const BackdropPoint point = backdrop_point(table, index);
    point.kind().set(static_cast<std::int32_t>(
        game_call<GameFn::random_range>(kBackdropLargestKind)));
    point.x().set(random_start(kBackdropWidthBound));
    point.y().set(random_start(kBackdropHeightBound));
  }
}

void backdrop_points_free() { game_call<GameFn::mem_release>(kBackdropPoints.get()); }

void backdrop_points_draw() {
  const std::uint32_t camera = kSpaceCameraPointer.get();
  if (kBackdropPointsOff.get() != 0 || camera == 0) return;
  // The turn compares the saved camera with the current one, so the copy has to come last: made
  // earlier, it would leave no turn to find. While the points are off the copy is not renewed, and
  // the first frame afterwards takes the whole turn made in between.
  game_call<GameFn::camera_turn_update>(kCameraPrevious.address());
  game_call<GameFn::backdrop_points_move_and_draw>(kBackdropPoints.get());
  game_call<GameFn::memcpy>(kCameraPrevious.address(), camera, SpaceCamera::kBytes);
}

void backdrop_points_move_and_draw(std::uint32_t table) {
  const SpaceCamera camera(kSpaceCameraPointer.get());
  const AngleTriple turn = camera.rotation();
  // Yaw and roll are negated before the mask, pitch is not. A small negative angle becomes a large
  // 14-bit one: -10 turns into 16374.
  const std::int32_t yaw = masked_angle(-static_cast<std::int32_t>(turn.angle(0).get()));
  const std::int32_t pitch = masked_angle(static_cast<std::int32_t>(turn.angle(1).get()));
  const std::int32_t roll = masked_angle(-static_cast<std::int32_t>(turn.angle(2).get()));
  const long double units_per_angle = kBackdropUnitsPerAngle.get();
  const auto du = static_cast<float>(yaw * units_per_angle);
  const auto dv = static_cast<float>(pitch * units_per_angle);

  const SpaceViewLayout window = kSpaceViewLayout;
  const std::int32_t left = window.left().get();
  const std::int32_t top = window.top().get();
  const std::int32_t right = window.right().get();
  const std::int32_t bottom = window.bottom().get();
  const std::int32_t cx = wrapping_sum(left, window.width().get() >> 1);
  const std::int32_t cy = wrapping_sum(top, window.height().get() >> 1);
  const auto scale = static_cast<float>(static_cast<long double>(window.width().get()) /
                                        kBackdropUnitWidth.get());

  float sine = 0.0f;
  float cosine = 1.0f;
  if (roll != 0) {
    // The callee writes through guest addresses, so it gets a guest frame with the sine first and
    // the cosine four bytes on.
    const GuestFrame frame(2 * sizeof(float));
    game_call<GameFn::sin_cos_to_float>(frame.address(), frame.address() + 4, roll);
    sine = GuestField<float>(frame.address()).get();
    cosine = GuestField<float>(frame.address() + 4).get();
  }

  for (std::uint32_t index = 0; index < kBackdropPointCount; ++index) {
    const BackdropPoint point = backdrop_point(table, index);
    // The slide and the wrap come before the roll, and the rolled position is not wrapped again. A
    // point may thus be stored outside the bounds until the next frame wraps it.
    const float u = wrapped(x87_float_sum(point.x().get(), du), kBackdropWidthBound,
                            kBackdropWrapXHigh, kBackdropWrapXLow);
    const float v = wrapped(x87_float_sum(point.y().get(), dv), kBackdropHeightBound,
                            kBackdropWrapYHigh, kBackdropWrapYLow);
    float x = u;
    float y = v;
    if (roll != 0) {
      // Both lines need the unrolled u and v; reusing the new x would spoil y. With sine 1 and
      // cosine 0, (3, 5) becomes (-5, 3).
      x = static_cast<float>(static_cast<long double>(u) * cosine -
                             static_cast<long double>(v) * sine);
      y = static_cast<float>(static_cast<long double>(u) * sine +
                             static_cast<long double>(v) * cosine);
    }
    // Stored in view units, before truncation and scaling, so that fractions of a unit add up and
    // the window's size does not matter.
    point.x().set(x);
    point.y().set(y);

    const auto ix = x87_truncate<std::int32_t>(x);
    const auto iy = x87_truncate<std::int32_t>(y);
    std::int32_t sx = wrapping_sum(ix, cx);
    std::int32_t sy = wrapping_sum(iy, cy);
    if (scale != 1.0f) {
      // The scale is applied to the truncated offset: 3.7 at scale 1.5 with the centre at 320
      // gives 3 * 1.5 + 320 = 324.5, hence 324.
      sx = x87_truncate<std::int32_t>(static_cast<long double>(ix) * scale + cx);
      sy = x87_truncate<std::int32_t>(static_cast<long double>(iy) * scale + cy);
    }
    // Edges count as inside: with left at 0, sx = 4 is drawn and 3 is not, even for a one-pixel
    // pattern. A skipped point has still been moved.
    if (wrapping_sum(sx, -kPatternReach) >= left && wrapping_sum(sx, kPatternReach) <= right &&
        wrapping_sum(sy, -kPatternReach) >= top && wrapping_sum(sy, kPatternReach) <= bottom)
      game_call<GameFn::backdrop_point_plot>(sx, sy, point.kind().get());
  }
}

void backdrop_point_plot(std::int32_t x, std::int32_t y, std::uint32_t kind) {
  switch (kind) {
    case 1:
      put_pattern(x, y,
                  {{0, 0, kBright}, {-1, 0, kDim}, {1, 0, kDim}, {-2, 0, kFaint}, {2, 0, kFaint},
                   {0, 1, kFaint}, {0, -1, kFaint}});
      return;
    case 2: put_pattern(x, y, {{0, 0, kReddish}}); return;
    case 3: put_pattern(x, y, {{0, 0, kBluish}}); return;
    case 4:
      put_pattern(x, y,
                  {{0, 0, kDim}, {-1, -1, kFaint}, {1, -1, kFaint}, {-1, 1, kFaint},
                   {1, 1, kFaint}});
      return;
    case 5:
      put_pattern(x, y,
                  {{0, 0, kDim}, {-1, 0, kFaint}, {1, 0, kFaint}, {0, 1, kFaint}, {0, -1, kFaint}});
      return;
    case 6: put_pattern(x, y, {{0, 0, kDim}, {-1, 0, kFaint}, {1, 0, kFaint}}); return;
    default: {
      // Drawn anew at each plot, which makes the point flicker: 4095 is bright, 4096 dim. Only
      // plotted points use up a number of the generator.
      const auto draw = static_cast<std::int32_t>(game_call<GameFn::rand>());
      put_pattern(x, y, {{0, 0, draw <= kTwinkleDraw ? kBright : kDim}});
    }
  }
}
