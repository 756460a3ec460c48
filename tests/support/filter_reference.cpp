/*
 * Computes post filters one output pixel at a time in floating point. A picture comes in through
 * image_from_argb, draw_quad calls a shading function at each pixel centre, and the filters read
 * the source through sample_point, sample_linear or direct texel access. All of these reads end in
 * FloatImage::at, whose clamping lets filters reach past the border without checks of their own.
 * The functions share no mutable state, so they can be called in any order.
 */
#include "tests/support/filter_reference.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Alpha is added and scaled like the other channels, so weighted sums must pass through opaque or
// saturate before they serve as a filter's result.
Colour operator+(Colour p, Colour q) { return {p.r + q.r, p.g + q.g, p.b + q.b, p.a + q.a}; }
Colour operator-(Colour p, Colour q) { return {p.r - q.r, p.g - q.g, p.b - q.b, p.a - q.a}; }
Colour operator*(Colour p, float k) { return {p.r * k, p.g * k, p.b * k, p.a * k}; }

Colour opaque(Colour p) { return {p.r, p.g, p.b, 1.0f}; }
float saturate(float x) { return std::clamp(x, 0.0f, 1.0f); }
Colour saturate(Colour p) { return {saturate(p.r), saturate(p.g), saturate(p.b), 1.0f}; }
Colour lerp(Colour p, Colour q, float k) { return p + (q - p) * k; }

Colour per_channel(Colour p, Colour q, float (*op)(float, float)) {
  return {op(p.r, q.r), op(p.g, q.g), op(p.b, q.b), 1.0f};
}
float min_of(float x, float y) { return std::min(x, y); }
float max_of(float x, float y) { return std::max(x, y); }

// Index -1 reads 0 and index `size` reads size - 1. The size must be at least 1, since std::clamp
// needs its bounds in order.
int clamp_index(int i, int size) { return std::clamp(i, 0, size - 1); }

float luma(Colour p, float wr, float wg, float wb) { return p.r * wr + p.g * wg + p.b * wb; }

// Four values, one per corner direction of the xBR rules.
using Vec4 = std::array<float, 4>;

Vec4 map4(const Vec4& a, const Vec4& b, float (*op)(float, float)) {
  return {op(a[0], b[0]), op(a[1], b[1]), op(a[2], b[2]), op(a[3], b[3])};
}
float df1(float a, float b) { return std::fabs(a - b); }
// The two tests are not opposites: values 0.03 apart count as different here and also as alike in
// eqv1. The xBR rules rely on both thresholds.
float neq1(float a, float b) { return std::fabs(a - b) >= 0.002f ? 1.0f : 0.0f; }
float eqv1(float a, float b) { return std::fabs(a - b) < 0.06f ? 1.0f : 0.0f; }
Vec4 neq(const Vec4& a, const Vec4& b) { return map4(a, b, neq1); }
Vec4 eqv(const Vec4& a, const Vec4& b) { return map4(a, b, eqv1); }
// Moves the corner directions round by `by` places: {B, D, H, F} by 1 becomes {D, H, F, B}.
Vec4 rotate(const Vec4& v, int by) {
  return {v[by % 4], v[(by + 1) % 4], v[(by + 2) % 4], v[(by + 3) % 4]};
}

// Sums luma differences for corner k; the last pair counts four times, because it lies on the
// diagonal being weighed.
float wdist(int k, const Vec4& a, const Vec4& b, const Vec4& c, const Vec4& d, const Vec4& e,
            const Vec4& f, const Vec4& g, const Vec4& h) {
  return df1(a[k], b[k]) + df1(a[k], c[k]) + df1(d[k], e[k]) + df1(d[k], f[k]) +
         4.0f * df1(g[k], h[k]);
}

float cdf(Colour p, Colour q) {
  return std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b);
}

}  // namespace

const Colour& FloatImage::at(int x, int y) const {
  return pixels[static_cast<std::size_t>(clamp_index(y, height)) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(clamp_index(x, width))];
}

// The vector is taken in order, rows from the top, and must hold width * height pixels for at() to
// stay within it.
FloatImage image_from_argb(const std::vector<std::uint32_t>& pixels, int width, int height) {
  FloatImage image{width, height, {}};
  for (std::uint32_t p : pixels) {
    auto channel = [p](int shift) { return static_cast<float>((p >> shift) & 0xFF) / 255.0f; };
    image.pixels.push_back({channel(16), channel(8), channel(0), channel(24)});
  }
  return image;
}

// Values are clamped before rounding, so an overshoot cannot spill into the neighbouring channel.
// Halves round away from zero: 0.5 becomes 127.5 and then 128.
std::vector<std::uint32_t> argb_from_image(const FloatImage& image) {
  std::vector<std::uint32_t> pixels;
  for (const Colour& p : image.pixels) {
    auto byte = [](float x) {
      return static_cast<std::uint32_t>(std::lround(saturate(x) * 255.0f));
    };
    pixels.push_back(byte(p.a) << 24 | byte(p.r) << 16 | byte(p.g) << 8 | byte(p.b));
  }
  return pixels;
}

FloatImage quantized(const FloatImage& image) {
  return image_from_argb(argb_from_image(image), image.width, image.height);
}

// A coordinate of 1.0 lands one past the last texel and is clamped back onto it.
Colour sample_point(const FloatImage& image, float u, float v) {
  return image.at(static_cast<int>(std::floor(u * static_cast<float>(image.width))),
                  static_cast<int>(std::floor(v * static_cast<float>(image.height))));
}

// Texel centres lie at half positions, hence the 0.5 taken off. With width 4, u=0.375 gives x=1.0,
// texel 1 alone, while u=0.5 gives 1.5, an even mix of texels 1 and 2.
Colour sample_linear(const FloatImage& image, float u, float v) {
  const float x = u * static_cast<float>(image.width) - 0.5f;
  const float y = v * static_cast<float>(image.height) - 0.5f;
  // Floor, not truncation, keeps the fraction within 0..1 left of the first centre: x=-0.5 gives
  // x0=-1 and fx=0.5, where truncation would extrapolate with -0.5.
  const int x0 = static_cast<int>(std::floor(x));
  const int y0 = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(x0);
  const float fy = y - static_cast<float>(y0);
  const Colour top = lerp(image.at(x0, y0), image.at(x0 + 1, y0), fx);
  const Colour bottom = lerp(image.at(x0, y0 + 1), image.at(x0 + 1, y0 + 1), fx);
  return lerp(top, bottom, fy);
}

// With height 2, top 0 and bottom 1 the rows take v=0.25 and 0.75; passing top greater than bottom
// turns the picture upside down. Pixels are appended row by row, the order at() expects.
FloatImage draw_quad(int width, int height, float top, float bottom,
                     const std::function<Colour(float u, float v)>& shade) {
  FloatImage image{width, height, {}};
  for (int y = 0; y < height; ++y) {
    const float v =
        top + (static_cast<float>(y) + 0.5f) / static_cast<float>(height) * (bottom - top);
    for (int x = 0; x < width; ++x) {
      image.pixels.push_back(shade((static_cast<float>(x) + 0.5f) / static_cast<float>(width), v));
    }
  }
  return image;
}

Colour copy_filter(const FloatImage& source, float u, float v, bool linear) {
  return opaque(linear ? sample_linear(source, u, v) : sample_point(source, u, v));
}

// Catmull-Rom filtering over 4x4 texels done with 3x3 linear samples: on each axis the two middle
// texels share one tap.
Colour bicubic_filter(const FloatImage& source, float u, float v) {
  const float size[2] = {static_cast<float>(source.width), static_cast<float>(source.height)};
  const float t[2] = {u, v};
  float taps[2][3];
  float weights[2][3];
  for (int axis = 0; axis < 2; ++axis) {
    const float sp = t[axis] * size[axis];
    // The centre of the texel at or before the sample: sp=3.2 gives t1=2.5 and f=0.7.
    const float t1 = std::floor(sp - 0.5f) + 0.5f;
    const float f = sp - t1;
    // The four weights sum to 1. At f=0.5 they are -0.0625, 0.5625, 0.5625 and -0.0625; at f=0
    // only w1 remains, so a sample on a texel centre returns that texel.
    const float w0 = f * (-0.5f + f * (1.0f - 0.5f * f));
    const float w1 = 1.0f + f * f * (-2.5f + 1.5f * f);
    const float w2 = f * (0.5f + f * (2.0f - 1.5f * f));
    const float w3 = f * f * (-0.5f + 0.5f * f);
    // The outer weights are never positive for f in 0..1, so this sum is at least 1 and the
    // division by it below is sound.
    const float w12 = w1 + w2;
    const float texel = 1.0f / size[axis];
    taps[axis][0] = (t1 - 1.0f) * texel;
    // A linear sample placed w2/w12 of the way between the middle texels yields (w1*T1 +
    // w2*T2)/w12; multiplying by w12 restores both terms.
    taps[axis][1] = (t1 + w2 / w12) * texel;
    taps[axis][2] = (t1 + 2.0f) * texel;
    weights[axis][0] = w0;
    weights[axis][1] = w12;
    weights[axis][2] = w3;
  }
  Colour sum{0.0f, 0.0f, 0.0f, 0.0f};
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) {
      sum = sum + sample_linear(source, taps[0][x], taps[1][y]) * (weights[0][x] * weights[1][y]);
    }
  }
  // The negative outer weights can push the sum below 0 or above 1 near strong edges.
  return saturate(sum);
}

Colour sharp_bilinear_filter(const FloatImage& source, float u, float v, float kx, float ky) {
  auto axis = [](float t, float size, float k) {
    const float p = t * size;
    const float fl = std::floor(p);
    const float c = p - fl - 0.5f;
    const float r = 0.5f - 0.5f / k;
    // clamp(c, -r, r) as min(max()), defined also for r < 0 (a shrunk picture).
    const float f = (c - std::min(std::max(c, -r), r)) * k + 0.5f;
    return (fl + f) / size;
  };
  return opaque(sample_linear(source, axis(u, static_cast<float>(source.width), kx),
                              axis(v, static_cast<float>(source.height), ky)));
}

// Blurs along the local edge: the diagonal neighbours' luma gives its direction, then samples are
// averaged on both sides of the pixel along it.
Colour fxaa_filter(const FloatImage& source, float u, float v) {
  const float tx = 1.0f / static_cast<float>(source.width);
  const float ty = 1.0f / static_cast<float>(source.height);
  auto at = [&](float du, float dv) { return sample_linear(source, u + du, v + dv); };
  auto l = [](Colour p) { return luma(p, 0.299f, 0.587f, 0.114f); };
  const float lnw = l(at(-tx, -ty));
  const float lne = l(at(tx, -ty));
  const float lsw = l(at(-tx, ty));
  const float lse = l(at(tx, ty));
  const float lm = l(at(0.0f, 0.0f));
  const float lmin = std::min({lm, lnw, lne, lsw, lse});
  const float lmax = std::max({lm, lnw, lne, lsw, lse});
  // The brightness gradient turned by a right angle, so the vector runs along the edge. With a
  // white row over a black one, the corner lumas 1, 1, 0, 0 give dx=-2 and dy=0.
  float dx = -((lnw + lne) - (lsw + lse));
  float dy = (lnw + lsw) - (lne + lse);
  // The floor of 1/128 keeps the next division finite where the picture is flat or black.
  const float reduce = std::max((lnw + lne + lsw + lse) * (0.25f / 8.0f), 1.0f / 128.0f);
  // Dividing by the smaller component stretches directions near an axis. In the white-over-black
  // case reduce is 0.0625, so dx becomes -32 and is then held to -8 texels.
  const float rmin = 1.0f / (std::min(std::fabs(dx), std::fabs(dy)) + reduce);
  dx = std::clamp(dx * rmin, -8.0f, 8.0f) * tx;
  dy = std::clamp(dy * rmin, -8.0f, 8.0f) * ty;
  // Two inner samples, one sixth of the vector to either side of the pixel.
  const Colour a = (at(dx * (1.0f / 3.0f - 0.5f), dy * (1.0f / 3.0f - 0.5f)) +
                    at(dx * (2.0f / 3.0f - 0.5f), dy * (2.0f / 3.0f - 0.5f))) *
                   0.5f;
  // Adds the two ends, half the vector away, so the wide blur weighs four samples at a quarter
  // each.
  const Colour b = a * 0.5f + (at(-dx * 0.5f, -dy * 0.5f) + at(dx * 0.5f, dy * 0.5f)) * 0.25f;
  const float lb = l(b);
  // A luma outside the range of the five first samples means the wide blur reached across other
  // detail, so the narrow one is kept.
  return opaque(lb < lmin || lb > lmax ? a : b);
}

// Subtracts a share of the four direct neighbours from the centre, with a smaller share where the
// channel's local contrast is high.
Colour sharpen_filter(const FloatImage& source, float u, float v, float strength) {
  const float tx = 1.0f / static_cast<float>(source.width);
  const float ty = 1.0f / static_cast<float>(source.height);
  const Colour c = sample_point(source, u, v);
  const Colour n = sample_point(source, u, v - ty);
  const Colour so = sample_point(source, u, v + ty);
  const Colour e = sample_point(source, u + tx, v);
  const Colour w = sample_point(source, u - tx, v);
  const Colour mn = per_channel(
      c, per_channel(per_channel(n, so, min_of), per_channel(e, w, min_of), min_of), min_of);
  const Colour mx = per_channel(
      c, per_channel(per_channel(n, so, max_of), per_channel(e, w, max_of), max_of), max_of);
  auto channel = [strength](float cv, float nv, float sv, float ev, float wv, float lo, float hi) {
    // A neighbourhood that touches 0 gets amp 0 and keeps its centre value; the small constant
    // avoids dividing by zero in black.
    const float amp = std::sqrt(saturate(std::min(lo, 2.0f - hi) / std::max(hi, 0.00001f)));
    // At amp 1 the weight runs from -1/8 at strength 0 to -1/5 at strength 1, so the divisor below
    // stays positive, 0.5 down to 0.2. A flat 0.5 at strength 0 gives 0.25/0.5, unchanged.
    const float wt = -amp / (8.0f + (5.0f - 8.0f) * strength);
    return saturate((cv + (nv + sv + ev + wv) * wt) / (1.0f + 4.0f * wt));
  };
  return {channel(c.r, n.r, so.r, e.r, w.r, mn.r, mx.r),
          channel(c.g, n.g, so.g, e.g, w.g, mn.g, mx.g),
          channel(c.b, n.b, so.b, e.b, w.b, mn.b, mx.b), 1.0f};
}

// Looks for a diagonal edge cutting each corner of the centre texel E and blends in a neighbour's
// colour beyond it. The rules are written once and run for four corners by rotating the vectors.
Colour xbr_filter(const FloatImage& source, float u, float v, float scale) {
  const float px_ = u * static_cast<float>(source.width);
  const float py_ = v * static_cast<float>(source.height);
  const float fpx = px_ - std::floor(px_);
  const float fpy = py_ - std::floor(py_);
  const int cx = static_cast<int>(std::floor(px_));
  const int cy = static_cast<int>(std::floor(py_));
  auto pix = [&](int dx, int dy) { return source.at(cx + dx, cy + dy); };
  const Colour A1 = pix(-1, -2), B1 = pix(0, -2), C1 = pix(1, -2);
  const Colour A0 = pix(-2, -1), A = pix(-1, -1), B = pix(0, -1), C = pix(1, -1), C4 = pix(2, -1);
  const Colour D0 = pix(-2, 0), D = pix(-1, 0), E = pix(0, 0), F = pix(1, 0), F4 = pix(2, 0);
  const Colour G0 = pix(-2, 1), G = pix(-1, 1), H = pix(0, 1), I = pix(1, 1), I4 = pix(2, 1);
  const Colour G5 = pix(-1, 2), H5 = pix(0, 2), I5 = pix(1, 2);

  auto y = [](Colour p) { return luma(p, 0.2126f, 0.7152f, 0.0722f); };
  auto y4 = [&](Colour p0, Colour p1, Colour p2, Colour p3) {
    return Vec4{y(p0), y(p1), y(p2), y(p3)};
  };
  // Lane 0 is the bottom right corner (I), then top right (C), top left (A) and bottom left (G).
  // In every lane f and h are the two side neighbours that meet at that corner, so a change of
  // order here must be carried through the line constants and the final blends.
  const Vec4 b = y4(B, D, H, F);
  const Vec4 cc = y4(C, A, G, I);
  const Vec4 e = y4(E, E, E, E);
  const Vec4 d = rotate(b, 1);
  const Vec4 f = rotate(b, 3);
  const Vec4 g = rotate(cc, 2);
  const Vec4 h = rotate(b, 2);
  const Vec4 i = rotate(cc, 3);
  const Vec4 i4 = y4(I4, C1, A0, G5);
  const Vec4 i5 = y4(I5, C4, A1, G0);
  const Vec4 h5 = y4(H5, F4, B1, D0);
  const Vec4 f4 = rotate(h5, 1);

  const Vec4 Ao{1, -1, -1, 1}, Bo{1, 1, -1, -1}, Co{1.5f, 0.5f, -0.5f, 0.5f};
  const Vec4 Ax{1, -1, -1, 1}, Bx{0.5f, 2.0f, -0.5f, -2.0f}, Cx{1.0f, 1.0f, -0.5f, 0.0f};
  const Vec4 Ay{1, -1, -1, 1}, By{2.0f, 0.5f, -2.0f, -0.5f}, Cy{2.0f, 0.0f, -1.0f, 0.5f};
  // Half the width of the soft border, in source texels: 0.25 at scale 4, and never outside 0.08
  // to 0.5.
  const float dl = std::clamp(1.0f / scale, 0.08f, 0.5f);

  const Vec4 nef = neq(e, f), neh = neq(e, h), eqfb = eqv(f, b), eqhd = eqv(h, d), eqei = eqv(e, i),
             eqfi4 = eqv(f, i4), eqhi5 = eqv(h, i5), eqeg = eqv(e, g), eqec = eqv(e, cc),
             neg = neq(e, g), ndg = neq(d, g), nec = neq(e, cc), nbc = neq(b, cc);
  Vec4 mx{};
  Vec4 px{};
  for (int k = 0; k < 4; ++k) {
    // A corner is considered only if the centre differs from both side neighbours there.
    const float lv0 = nef[k] * neh[k];
    const float lv1 =
        lv0 * saturate((1.0f - eqfb[k]) * (1.0f - eqhd[k]) +
                       eqei[k] * (1.0f - eqfi4[k]) * (1.0f - eqhi5[k]) + eqeg[k] + eqec[k]);
    const float lv2l = neg[k] * ndg[k];
    const float lv2u = nec[k] * nbc[k];
    const float fx = Ao[k] * fpy + Bo[k] * fpx;
    const float fxl = Ax[k] * fpy + Bx[k] * fpx;
    const float fxu = Ay[k] * fpy + By[k] * fpx;
    // The ramp is 0.5 on the line and reaches 0 or 1 at dl to either side. In lane 0 with dl=0.25,
    // x=y=0.8 gives (1.6+0.25-1.5)/0.5=0.7.
    float fx45 = saturate((fx + dl - Co[k]) / (2.0f * dl));
    float fx30 = saturate((fxl + dl - Cx[k]) / (2.0f * dl));
    float fx60 = saturate((fxu + dl - Cy[k]) / (2.0f * dl));
    // wd1 measures change along the H-F diagonal and wd2 along E-I. The smaller sum shows which
    // way the edge runs; a tie leaves the corner alone.
    const float wd1 = wdist(k, e, cc, g, i, h5, f4, h, f);
    const float wd2 = wdist(k, h, d, i5, f, i4, b, e, i);
    const float edr = (wd1 < wd2 ? 1.0f : 0.0f) * lv1;
    // The shallow and steep lines need the diagonal edge as well, plus one cross difference at
    // least twice the other.
    const float edrl = edr * lv2l * (df1(h[k], cc[k]) >= 2.0f * df1(f[k], g[k]) ? 1.0f : 0.0f);
    const float edru = edr * lv2u * (df1(f[k], g[k]) >= 2.0f * df1(h[k], cc[k]) ? 1.0f : 0.0f);
    fx45 *= edr;
    fx30 *= edrl;
    fx60 *= edru;
    // Chooses the side neighbour closer to the centre in luma: 1 takes f, 0 takes h.
    px[k] = df1(e[k], h[k]) >= df1(e[k], f[k]) ? 1.0f : 0.0f;
    mx[k] = std::max({fx30, fx60, fx45});
  }
  // Opposite corners are blended in pairs, lanes 0 and 2 here and 1 and 3 below. The pair that
  // moves further from E wins; without any edge both equal E.
  Colour r1 = lerp(E, lerp(H, F, px[0]), mx[0]);
  r1 = lerp(r1, lerp(B, D, px[2]), mx[2]);
  Colour r2 = lerp(E, lerp(F, B, px[1]), mx[1]);
  r2 = lerp(r2, lerp(D, H, px[3]), mx[3]);
  return opaque(cdf(E, r2) >= cdf(E, r1) ? r2 : r1);
}

// `over` is not premultiplied: its alpha of 0.25 gives three quarters of `under` and one quarter
// of `over`.
Colour blend_over(const Colour& under, const Colour& over) {
  return opaque(under * (1.0f - over.a) + over * over.a);
}
