#include "game/render3d/polygon_clipper.h"

#include <array>
#include <utility>

#include "game/binding/game_function.h"
#include "game/render3d/clip_volume.h"
#include "game/records/render_object_records.h"
#include "game/records/vector_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"
#include "runtime/machine/x87_convert.h"

namespace {

// One pair of clip arrays; a screen plane uses only the `ScreenVertex` array.
struct ClipArrayPair {
  std::uint32_t screen;
  std::uint32_t view;

  ScreenVertex screen_vertex(std::int32_t index) const {
    return ScreenVertex(screen + ScreenVertex::kBytes * static_cast<std::uint32_t>(index));
  }
  ClipVertex view_vertex(std::int32_t index) const {
    return ClipVertex(view + ClipVertex::kBytes * static_cast<std::uint32_t>(index));
  }
};

void copy_record(std::uint32_t to, std::uint32_t from, std::uint32_t bytes) {
  for (std::uint32_t offset = 0; offset < bytes; offset += 4) {
    wr32(to + offset, rd32(from + offset));
  }
}

// An attribute of a new vertex: the base end's value plus the integer
// difference to the other end times t, truncated.
std::int32_t interpolated(std::int32_t base, std::int32_t other, long double t) {
  return x87_truncate<std::int32_t>(base + static_cast<long double>(wrapping_sub(other, base)) * t);
}

// Gives a new vertex the attribute words its polygon mode makes valid; the
// others are not written.
void interpolate_attributes(std::uint32_t polygon_mode, const ScreenVertex& base,
                            const ScreenVertex& other, const ScreenVertex& made, long double t) {
  const PolygonAttributes valid = polygon_mode_attributes(polygon_mode);
  if (valid.fog) {
    made.fog_level().set(interpolated(base.fog_level().get(), other.fog_level().get(), t));
  }
  if (valid.light) {
    made.light_level().set(interpolated(base.light_level().get(), other.light_level().get(), t));
  }
  if (valid.texture) {
    made.u().set(interpolated(base.u().get(), other.u().get(), t));
    made.v().set(interpolated(base.v().get(), other.v().get(), t));
  }
}

// The coordinate a plane cuts: x, y or z in view space; x or y (sx, sy) on
// the screen.
enum class ClipAxis { x = 0, y = 1, z = 2 };

// Which side of the plane is inside: a lower plane keeps the points at and
// above its coordinate, an upper plane those below it. The base end of a cut
// edge is the end further inside along the axis.
enum class ClipSide { lower, upper };

template <typename Value>
bool inside_bound(ClipSide side, bool on_plane_inside, Value value, Value bound) {
  if (side == ClipSide::lower) return on_plane_inside ? value >= bound : value > bound;
  return on_plane_inside ? value <= bound : value < bound;
}

// Whether the edge's base end is q rather than p; on a tie it is p.
template <typename Value>
bool base_is_q(ClipSide side, Value p, Value q) {
  return side == ClipSide::lower ? q > p : q < p;
}

// A view-space plane: the near plane z = 1 (axis z) or a side plane through
// the eye, axis = z x slope.
struct ViewClipRule {
  ClipAxis axis;
  ClipSide side;
  bool on_plane_inside;
  GuestField<double> slope;
  GameFn finish;  // gives a new vertex its outcode and projection
};

using ViewCoordinates = std::array<long double, 3>;

ViewCoordinates coordinates_of(const ClipVertex& vertex) {
  const Vec3fValue p = vertex.position().get();
  return {p[0], p[1], p[2]};
}

template <const ViewClipRule& kRule>
class ViewClipPlane {
 public:
  ViewClipPlane(std::uint32_t polygon_mode, ClipArrayPair in, ClipArrayPair out)
      : polygon_mode_(polygon_mode),
        in_(in),
        out_(out),
        slope_(near() ? 0.0L : kRule.slope.get()) {}

  bool inside(std::int32_t index) const {
    const ViewCoordinates p = coordinates_of(in_.view_vertex(index));
    return inside_bound<long double>(kRule.side, kRule.on_plane_inside, p[axis()],
                                     near() ? 1.0L : p[2] * slope_);
  }

  static constexpr bool crosses(std::int32_t, std::int32_t) { return true; }

  std::uint32_t keep(std::int32_t index, std::int32_t k) const {
    copy_record(out_.screen_vertex(k).address(), in_.screen_vertex(index).address(),
                ScreenVertex::kBytes);
    copy_record(out_.view_vertex(k).address(), in_.view_vertex(index).address(),
                ClipVertex::kBytes);
    return in_.view_vertex(index).outcode().get();
  }

  std::uint32_t make(std::int32_t p, std::int32_t q, std::int32_t k) const {
    const ViewCoordinates pc = coordinates_of(in_.view_vertex(p));
    const ViewCoordinates qc = coordinates_of(in_.view_vertex(q));
    const bool from_q = base_is_q(kRule.side, pc[axis()], qc[axis()]);
    const ViewCoordinates& b = from_q ? qc : pc;
    const ViewCoordinates& o = from_q ? pc : qc;
    const ClipVertex made = out_.view_vertex(k);
    const long double t = near() ? cut_near(b, o, made) : cut_side(b, o, made);
    const ScreenVertex made_screen = out_.screen_vertex(k);
    game_call<kRule.finish>(made.address(), made_screen.address());
    interpolate_attributes(polygon_mode_, in_.screen_vertex(from_q ? q : p),
                           in_.screen_vertex(from_q ? p : q), made_screen, t);
    return made.outcode().get();
  }

  void close(std::int32_t k) const {
    copy_record(out_.screen_vertex(k).address(), out_.screen_vertex(0).address(),
                ScreenVertex::kBytes);
    copy_record(out_.view_vertex(k).address(), out_.view_vertex(0).address(), ClipVertex::kBytes);
  }

 private:
  static constexpr bool near() { return kRule.axis == ClipAxis::z; }
  static constexpr std::size_t axis() { return static_cast<std::size_t>(kRule.axis); }

  // The vertex at z = 1 on the edge; answers its t.
  static long double cut_near(const ViewCoordinates& b, const ViewCoordinates& o,
                              const ClipVertex& made) {
    const long double t = (1.0L - b[2]) / (o[2] - b[2]);
    made.position().set({static_cast<float>(b[0] + (o[0] - b[0]) * t),
                         static_cast<float>(b[1] + (o[1] - b[1]) * t), 1.0f});
    return t;
  }

  // The vertex where the edge meets the side plane a = z x k; answers its t,
  // taken from the coordinates as stored.
  long double cut_side(const ViewCoordinates& b, const ViewCoordinates& o,
                       const ClipVertex& made) const {
    const std::size_t a = axis();
    const std::size_t other = 1 - a;
    const long double da = o[a] - b[a];
    const long double dz = o[2] - b[2];
    const long double num = b[a] * dz - b[2] * da;
    const long double den = slope_ * dz - da;
    const long double z = den == 0.0L ? num : num / den;
    Vec3fValue position{};
    position[2] = static_cast<float>(z);
    position[a] = static_cast<float>(z * slope_);
    const long double t = dz == 0.0L ? (position[a] - b[a]) / da : (position[2] - b[2]) / dz;
    position[other] = static_cast<float>(b[other] + (o[other] - b[other]) * t);
    made.position().set(position);
    return t;
  }

  std::uint32_t polygon_mode_;
  ClipArrayPair in_, out_;
  long double slope_;
};

// A bound of the view on the screen. The screen clippers keep no outcodes:
// they compute for each vertex they emit the bits of the later screen planes.
struct ScreenClipRule {
  ClipAxis axis;
  ClipSide side;
  std::uint32_t kept_bits;  // of an emitted copy
  std::uint32_t made_bits;  // of a new vertex
};

template <const ScreenClipRule& kRule>
class ScreenClipPlane {
 public:
  ScreenClipPlane(std::uint32_t polygon_mode, ClipArrayPair in, ClipArrayPair out)
      : polygon_mode_(polygon_mode),
        in_(in),
        out_(out),
        view_(ViewBounds::current()),
        bound_(kRule.axis == ClipAxis::x
                   ? (kRule.side == ClipSide::lower ? view_.left : view_.right)
                   : (kRule.side == ClipSide::lower ? view_.top : view_.bottom)) {}

  // A vertex on the bound is inside.
  bool inside(std::int32_t index) const {
    return inside_bound(kRule.side, true, coordinate(in_.screen_vertex(index)), bound_);
  }

  // Only an edge with neither end on the bound is cut.
  bool crosses(std::int32_t p, std::int32_t q) const {
    return coordinate(in_.screen_vertex(p)) != bound_ && coordinate(in_.screen_vertex(q)) != bound_;
  }

  std::uint32_t keep(std::int32_t index, std::int32_t k) const {
    const ScreenVertex kept = out_.screen_vertex(k);
    copy_record(kept.address(), in_.screen_vertex(index).address(), ScreenVertex::kBytes);
    return screen_outcode(kept.sx().get(), kept.sy().get(), view_) & kRule.kept_bits;
  }

  std::uint32_t make(std::int32_t p, std::int32_t q, std::int32_t k) const {
    const ScreenVertex pv = in_.screen_vertex(p);
    const ScreenVertex qv = in_.screen_vertex(q);
    const bool from_q = base_is_q(kRule.side, coordinate(pv), coordinate(qv));
    const ScreenVertex& b = from_q ? qv : pv;
    const ScreenVertex& o = from_q ? pv : qv;
    const std::int32_t base = coordinate(b);
    const long double t =
        static_cast<long double>(wrapping_sub(bound_, base)) / wrapping_sub(coordinate(o), base);
    const ScreenVertex made = out_.screen_vertex(k);
    const bool cuts_x = kRule.axis == ClipAxis::x;
    const std::int32_t sx = cuts_x ? bound_ : interpolated(b.sx().get(), o.sx().get(), t);
    const std::int32_t sy = cuts_x ? interpolated(b.sy().get(), o.sy().get(), t) : bound_;
    made.sx().set(sx);
    made.sy().set(sy);
    made.depth().set(interpolated(b.depth().get(), o.depth().get(), t));
    interpolate_attributes(polygon_mode_, b, o, made, t);
    return screen_outcode(sx, sy, view_) & kRule.made_bits;
  }

  void close(std::int32_t k) const {
    copy_record(out_.screen_vertex(k).address(), out_.screen_vertex(0).address(),
                ScreenVertex::kBytes);
  }

 private:
  static std::int32_t coordinate(const ScreenVertex& vertex) {
    return kRule.axis == ClipAxis::x ? vertex.sx().get() : vertex.sy().get();
  }

  std::uint32_t polygon_mode_;
  ClipArrayPair in_, out_;
  ViewBounds view_;
  std::int32_t bound_;
};

constexpr ViewClipRule kNearClipRule{ClipAxis::z, ClipSide::lower, true, GuestField<double>{0},
                                     GameFn::finish_clip_vertex_near};
constexpr ViewClipRule kLeftClipRule{ClipAxis::x, ClipSide::lower, true,
                                     ProjectionPlanes::left_slope, GameFn::finish_clip_vertex_left};
// The right and bottom planes count a vertex on the plane as outside.
constexpr ViewClipRule kRightClipRule{ClipAxis::x, ClipSide::upper, false,
                                      ProjectionPlanes::right_slope,
                                      GameFn::finish_clip_vertex_right};
constexpr ViewClipRule kTopClipRule{ClipAxis::y, ClipSide::lower, true, ProjectionPlanes::top_slope,
                                    GameFn::finish_clip_vertex_top};
constexpr ViewClipRule kBottomClipRule{ClipAxis::y, ClipSide::upper, false,
                                       ProjectionPlanes::bottom_slope,
                                       GameFn::finish_clip_vertex_bottom};

constexpr ScreenClipRule kScreenLeftClipRule{
    ClipAxis::x, ClipSide::lower, kOutsideScreenRight | kOutsideScreenTop | kOutsideScreenBottom,
    kOutsideScreenTop | kOutsideScreenBottom};
constexpr ScreenClipRule kScreenRightClipRule{ClipAxis::x, ClipSide::upper,
                                              kOutsideScreenTop | kOutsideScreenBottom,
                                              kOutsideScreenTop | kOutsideScreenBottom};
constexpr ScreenClipRule kScreenTopClipRule{ClipAxis::y, ClipSide::lower, kOutsideScreenBottom, 0};
constexpr ScreenClipRule kScreenBottomClipRule{ClipAxis::y, ClipSide::upper, 0, 0};

// Walks the edges from record i to record i + 1 for i = 0 .. n - 1 and emits:
// p when it is inside, and a new vertex on the plane when the edge crosses
// it. Each emitted outcode is ORed into the answer and ANDed into the reject
// word, which an edge wholly inside clears. An output that would not fit the
// arrays with its closing copy comes back with no vertices.
template <typename Plane>
std::uint32_t clip_edges(const Plane& plane, std::uint32_t count) {
  const std::int32_t n = rds32(count);
  std::int32_t k = 0;
  std::uint32_t emitted = 0;
  bool fits = n <= kMostClippedVertices;
  const auto emit = [&](std::uint32_t outcode) {
    emitted |= outcode;
    kClipRejectWord.set(kClipRejectWord.get() & outcode);
    ++k;
  };
  bool p_inside = fits && n > 0 && plane.inside(0);
  for (std::int32_t i = 0; fits && i < n; ++i) {
    const bool q_inside = plane.inside(i + 1);
    if (p_inside && q_inside) kClipRejectWord.set(0);
    if (p_inside) {
      fits = k < kMostClippedVertices;
      if (fits) emit(plane.keep(i, k));
    }
    if (fits && p_inside != q_inside && plane.crosses(i, i + 1)) {
      fits = k < kMostClippedVertices;
      if (fits) emit(plane.make(i, i + 1, k));
    }
    p_inside = q_inside;
  }
  if (!fits) {
    wr32(count, 0);
    return 0;
  }
  plane.close(k);
  wr32(count, static_cast<std::uint32_t>(k));
  return emitted;
}

template <const ViewClipRule& kRule>
std::uint32_t clip_in_view(std::uint32_t polygon_mode, std::uint32_t count, std::uint32_t in_screen,
                           std::uint32_t out_screen, std::uint32_t in_view,
                           std::uint32_t out_view) {
  return clip_edges(
      ViewClipPlane<kRule>(polygon_mode, {in_screen, in_view}, {out_screen, out_view}), count);
}

template <const ScreenClipRule& kRule>
std::uint32_t clip_on_screen(std::uint32_t polygon_mode, std::uint32_t count,
                             std::uint32_t in_screen, std::uint32_t out_screen) {
  return clip_edges(ScreenClipPlane<kRule>(polygon_mode, {in_screen, 0}, {out_screen, 0}), count);
}

// One step of the clip driver: the plane's clipper, reached through the
// function table, and the planes whose common outcode bit drops the polygon
// after it (none for the last plane, whose step is not tested).
struct ClipStep {
  std::uint32_t plane_bit;
  std::uint32_t reject_seed;
  std::uint32_t (*clip)(std::uint32_t polygon_mode, std::uint32_t count, ClipArrayPair in,
                        ClipArrayPair out);
};

template <GameFn kClipper>
std::uint32_t call_view_clipper(std::uint32_t polygon_mode, std::uint32_t count, ClipArrayPair in,
                                ClipArrayPair out) {
  return game_call<kClipper>(polygon_mode, count, in.screen, out.screen, in.view, out.view);
}

template <GameFn kClipper>
std::uint32_t call_screen_clipper(std::uint32_t polygon_mode, std::uint32_t count, ClipArrayPair in,
                                  ClipArrayPair out) {
  return game_call<kClipper>(polygon_mode, count, in.screen, out.screen);
}

constexpr ClipStep kClipSteps[] = {
    {kOutsideNear, 0x01E, &call_view_clipper<GameFn::clip_polygon_near>},
    {kOutsideLeft, 0x01C, &call_view_clipper<GameFn::clip_polygon_left>},
    {kOutsideRight, 0x018, &call_view_clipper<GameFn::clip_polygon_right>},
    {kOutsideTop, 0x010, &call_view_clipper<GameFn::clip_polygon_top>},
    {kOutsideBottom, 0x1E0, &call_view_clipper<GameFn::clip_polygon_bottom>},
    {kOutsideScreenLeft, 0x1C0, &call_screen_clipper<GameFn::clip_polygon_screen_left>},
    {kOutsideScreenRight, 0x180, &call_screen_clipper<GameFn::clip_polygon_screen_right>},
    {kOutsideScreenTop, 0x100, &call_screen_clipper<GameFn::clip_polygon_screen_top>},
    {kOutsideScreenBottom, 0, &call_screen_clipper<GameFn::clip_polygon_screen_bottom>},
};

}  // namespace

std::uint32_t clip_polygon(std::uint32_t mode_word, std::uint32_t count) {
  const std::int32_t n = rds32(count);
  if (n > kMostClipInputVertices) return 0;
  const std::uint32_t mode = polygon_mode(mode_word);
  GuestFrame clip_count(4);
  wr32(clip_count.address(), static_cast<std::uint32_t>(n));
  std::uint32_t mask = kPolygonClipMask.get();
  ClipArrayPair current{kScreenClipArrayA, kViewClipArrayA};
  ClipArrayPair spare{kScreenClipArrayB, kViewClipArrayB};
  for (const ClipStep& step : kClipSteps) {
    if ((mask & step.plane_bit) == 0) continue;
    const bool tested = step.plane_bit != kOutsideScreenBottom;
    if (tested) kClipRejectWord.set(step.reject_seed);
    mask = step.clip(mode, clip_count.address(), current, spare);
    if (rds32(clip_count.address()) < 3) return 0;
    if (tested && kClipRejectWord.get() != 0) return 0;
    std::swap(current, spare);
  }
  wr32(count, rd32(clip_count.address()));
  return current.screen;
}

std::uint32_t clip_polygon_near(std::uint32_t polygon_mode, std::uint32_t count,
                                std::uint32_t in_screen, std::uint32_t out_screen,
                                std::uint32_t in_view, std::uint32_t out_view) {
  return clip_in_view<kNearClipRule>(polygon_mode, count, in_screen, out_screen, in_view, out_view);
}

std::uint32_t clip_polygon_left(std::uint32_t polygon_mode, std::uint32_t count,
                                std::uint32_t in_screen, std::uint32_t out_screen,
                                std::uint32_t in_view, std::uint32_t out_view) {
  return clip_in_view<kLeftClipRule>(polygon_mode, count, in_screen, out_screen, in_view, out_view);
}

std::uint32_t clip_polygon_right(std::uint32_t polygon_mode, std::uint32_t count,
                                 std::uint32_t in_screen, std::uint32_t out_screen,
                                 std::uint32_t in_view, std::uint32_t out_view) {
  return clip_in_view<kRightClipRule>(polygon_mode, count, in_screen, out_screen, in_view,
                                      out_view);
}

std::uint32_t clip_polygon_top(std::uint32_t polygon_mode, std::uint32_t count,
                               std::uint32_t in_screen, std::uint32_t out_screen,
                               std::uint32_t in_view, std::uint32_t out_view) {
  return clip_in_view<kTopClipRule>(polygon_mode, count, in_screen, out_screen, in_view, out_view);
}

std::uint32_t clip_polygon_bottom(std::uint32_t polygon_mode, std::uint32_t count,
                                  std::uint32_t in_screen, std::uint32_t out_screen,
                                  std::uint32_t in_view, std::uint32_t out_view) {
  return clip_in_view<kBottomClipRule>(polygon_mode, count, in_screen, out_screen, in_view,
                                       out_view);
}

std::uint32_t clip_polygon_screen_left(std::uint32_t polygon_mode, std::uint32_t count,
                                       std::uint32_t in_screen, std::uint32_t out_screen) {
  return clip_on_screen<kScreenLeftClipRule>(polygon_mode, count, in_screen, out_screen);
}

std::uint32_t clip_polygon_screen_right(std::uint32_t polygon_mode, std::uint32_t count,
                                        std::uint32_t in_screen, std::uint32_t out_screen) {
  return clip_on_screen<kScreenRightClipRule>(polygon_mode, count, in_screen, out_screen);
}

std::uint32_t clip_polygon_screen_top(std::uint32_t polygon_mode, std::uint32_t count,
                                      std::uint32_t in_screen, std::uint32_t out_screen) {
  return clip_on_screen<kScreenTopClipRule>(polygon_mode, count, in_screen, out_screen);
}

std::uint32_t clip_polygon_screen_bottom(std::uint32_t polygon_mode, std::uint32_t count,
                                         std::uint32_t in_screen, std::uint32_t out_screen) {
  return clip_on_screen<kScreenBottomClipRule>(polygon_mode, count, in_screen, out_screen);
}
