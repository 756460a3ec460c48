#include "runtime/host/gpu/post_shader_sources.h"

namespace {

// Targets keep the picture's top row first, so the quad's top edge (y = 1)
// goes to the lowest row. GL samples at pixel centres: no offset is needed
// for texels to land on pixels one to one.
constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 texcoord;
out vec2 t;
void main() {
  gl_Position = vec4(position.x, -position.y, 0.0, 1.0);
  t = texcoord;
}
)";

// s0: the texture; c1: (width, height, 1 / width, 1 / height) of it; c2: the
// filter's parameter.
constexpr const char* kFragmentHead = R"(#version 330 core
uniform sampler2D s0;
uniform vec4 c1;
uniform vec4 c2;
in vec2 t;
out vec4 color;
)";

constexpr const char* kCopy = R"(
void main() { color = vec4(texture(s0, t).rgb, 1.0); }
)";

constexpr const char* kOverlay = R"(
void main() { color = texture(s0, t); }
)";

// Catmull-Rom from nine bilinear taps: the two middle weights of each axis
// share one tap placed between their texels.
constexpr const char* kBicubic = R"(
void main() {
  vec2 sp = t * c1.xy;
  vec2 t1 = floor(sp - 0.5) + 0.5;
  vec2 f = sp - t1;
  vec2 w0 = f * (-0.5 + f * (1.0 - 0.5 * f));
  vec2 w1 = 1.0 + f * f * (-2.5 + 1.5 * f);
  vec2 w2 = f * (0.5 + f * (2.0 - 1.5 * f));
  vec2 w3 = f * f * (-0.5 + 0.5 * f);
  vec2 w12 = w1 + w2;
  vec2 o12 = w2 / w12;
  vec2 taps[3] = vec2[3]((t1 - 1.0) * c1.zw, (t1 + o12) * c1.zw, (t1 + 2.0) * c1.zw);
  vec2 weights[3] = vec2[3](w0, w12, w3);
  vec3 sum = vec3(0.0);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) {
      sum += texture(s0, vec2(taps[x].x, taps[y].y)).rgb * weights[x].x * weights[y].y;
    }
  }
  color = vec4(clamp(sum, 0.0, 1.0), 1.0);
}
)";

// Flat source pixels whose edges blend over about one output pixel; c2.xy =
// output pixels per source pixel. Below one output pixel per source pixel r
// is negative: min(max()) keeps the clamp defined there (GLSL's clamp is not).
constexpr const char* kSharpBilinear = R"(
void main() {
  vec2 k = c2.xy;
  vec2 p = t * c1.xy;
  vec2 fl = floor(p);
  vec2 c = p - fl - 0.5;
  vec2 r = 0.5 - 0.5 / k;
  vec2 f = (c - min(max(c, -r), r)) * k + 0.5;
  color = vec4(texture(s0, (fl + f) * c1.zw).rgb, 1.0);
}
)";

// Anti-aliasing along the local edge direction, on the frame before scaling.
constexpr const char* kFxaa = R"(
void main() {
  const vec3 luma = vec3(0.299, 0.587, 0.114);
  float lnw = dot(texture(s0, t + vec2(-1.0, -1.0) * c1.zw).rgb, luma);
  float lne = dot(texture(s0, t + vec2(1.0, -1.0) * c1.zw).rgb, luma);
  float lsw = dot(texture(s0, t + vec2(-1.0, 1.0) * c1.zw).rgb, luma);
  float lse = dot(texture(s0, t + vec2(1.0, 1.0) * c1.zw).rgb, luma);
  float lm = dot(texture(s0, t).rgb, luma);
  float lmin = min(lm, min(min(lnw, lne), min(lsw, lse)));
  float lmax = max(lm, max(max(lnw, lne), max(lsw, lse)));
  vec2 dir = vec2(-((lnw + lne) - (lsw + lse)), (lnw + lsw) - (lne + lse));
  float reduce = max((lnw + lne + lsw + lse) * (0.25 / 8.0), 1.0 / 128.0);
  float rmin = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
  dir = clamp(dir * rmin, -8.0, 8.0) * c1.zw;
  vec3 a = 0.5 * (texture(s0, t + dir * (1.0 / 3.0 - 0.5)).rgb +
                  texture(s0, t + dir * (2.0 / 3.0 - 0.5)).rgb);
  vec3 b = a * 0.5 + 0.25 * (texture(s0, t - dir * 0.5).rgb + texture(s0, t + dir * 0.5).rgb);
  float lb = dot(b, luma);
  color = vec4((lb < lmin || lb > lmax) ? a : b, 1.0);
}
)";

// Contrast-adaptive sharpening of the scaled picture; c2.x = strength 0..1.
constexpr const char* kSharpen = R"(
void main() {
  vec3 c = texture(s0, t).rgb;
  vec3 n = texture(s0, t + vec2(0.0, -1.0) * c1.zw).rgb;
  vec3 so = texture(s0, t + vec2(0.0, 1.0) * c1.zw).rgb;
  vec3 e = texture(s0, t + vec2(1.0, 0.0) * c1.zw).rgb;
  vec3 w = texture(s0, t + vec2(-1.0, 0.0) * c1.zw).rgb;
  vec3 mn = min(c, min(min(n, so), min(e, w)));
  vec3 mx = max(c, max(max(n, so), max(e, w)));
  vec3 amp = sqrt(clamp(min(mn, 2.0 - mx) / max(mx, 0.00001), 0.0, 1.0));
  vec3 wt = -amp / mix(8.0, 5.0, c2.x);
  color = vec4(clamp((c + (n + so + e + w) * wt) / (1.0 + 4.0 * wt), 0.0, 1.0), 1.0);
}
)";

// Edge-directed scaling: each output pixel looks at the 21 source pixels
// around its own and, per corner, blends towards a neighbour along a 30, 45
// or 60 degree edge; c2.x = output pixels per source pixel.
constexpr const char* kXbr = R"(
const vec3 kLuma = vec3(0.2126, 0.7152, 0.0722);
vec4 df(vec4 a, vec4 b) { return abs(a - b); }
vec4 neq(vec4 a, vec4 b) { return vec4(greaterThanEqual(df(a, b), vec4(0.002))); }
vec4 eqv(vec4 a, vec4 b) { return vec4(lessThan(df(a, b), vec4(0.06))); }
vec4 wdist(vec4 a, vec4 b, vec4 c, vec4 d, vec4 e, vec4 f, vec4 g, vec4 h) {
  return df(a, b) + df(a, c) + df(d, e) + df(d, f) + 4.0 * df(g, h);
}
float cdf(vec3 a, vec3 b) { vec3 d = abs(a - b); return d.r + d.g + d.b; }
vec4 luma4(vec3 p0, vec3 p1, vec3 p2, vec3 p3) {
  return vec4(dot(p0, kLuma), dot(p1, kLuma), dot(p2, kLuma), dot(p3, kLuma));
}
vec4 sat(vec4 v) { return clamp(v, 0.0, 1.0); }

void main() {
  vec2 p = t * c1.xy;
  vec2 fp = fract(p);
  vec2 centre = (floor(p) + 0.5) * c1.zw;
#define PIX(x, y) texture(s0, centre + vec2(x, y) * c1.zw).rgb
  vec3 A1 = PIX(-1.0, -2.0), B1 = PIX(0.0, -2.0), C1 = PIX(1.0, -2.0);
  vec3 A0 = PIX(-2.0, -1.0), A = PIX(-1.0, -1.0), B = PIX(0.0, -1.0), C = PIX(1.0, -1.0),
       C4 = PIX(2.0, -1.0);
  vec3 D0 = PIX(-2.0, 0.0), D = PIX(-1.0, 0.0), E = PIX(0.0, 0.0), F = PIX(1.0, 0.0),
       F4 = PIX(2.0, 0.0);
  vec3 G0 = PIX(-2.0, 1.0), G = PIX(-1.0, 1.0), H = PIX(0.0, 1.0), I = PIX(1.0, 1.0),
       I4 = PIX(2.0, 1.0);
  vec3 G5 = PIX(-1.0, 2.0), H5 = PIX(0.0, 2.0), I5 = PIX(1.0, 2.0);

  vec4 b = luma4(B, D, H, F);
  vec4 cc = luma4(C, A, G, I);
  vec4 e = vec4(dot(E, kLuma));
  vec4 d = b.yzwx;
  vec4 f = b.wxyz;
  vec4 g = cc.zwxy;
  vec4 h = b.zwxy;
  vec4 i = cc.wxyz;
  vec4 i4 = luma4(I4, C1, A0, G5);
  vec4 i5 = luma4(I5, C4, A1, G0);
  vec4 h5 = luma4(H5, F4, B1, D0);
  vec4 f4 = h5.yzwx;

  const vec4 Ao = vec4(1.0, -1.0, -1.0, 1.0), Bo = vec4(1.0, 1.0, -1.0, -1.0),
             Co = vec4(1.5, 0.5, -0.5, 0.5);
  const vec4 Ax = vec4(1.0, -1.0, -1.0, 1.0), Bx = vec4(0.5, 2.0, -0.5, -2.0),
             Cx = vec4(1.0, 1.0, -0.5, 0.0);
  const vec4 Ay = vec4(1.0, -1.0, -1.0, 1.0), By = vec4(2.0, 0.5, -2.0, -0.5),
             Cy = vec4(2.0, 0.0, -1.0, 0.5);
  vec4 fx = Ao * fp.y + Bo * fp.x;
  vec4 fxl = Ax * fp.y + Bx * fp.x;
  vec4 fxu = Ay * fp.y + By * fp.x;

  vec4 lv0 = neq(e, f) * neq(e, h);
  vec4 lv1 = lv0 * sat((1.0 - eqv(f, b)) * (1.0 - eqv(h, d)) +
                       eqv(e, i) * (1.0 - eqv(f, i4)) * (1.0 - eqv(h, i5)) + eqv(e, g) +
                       eqv(e, cc));
  vec4 lv2l = neq(e, g) * neq(d, g);
  vec4 lv2u = neq(e, cc) * neq(b, cc);

  float dl = clamp(1.0 / c2.x, 0.08, 0.5);
  vec4 fx45 = sat((fx + dl - Co) / (2.0 * dl));
  vec4 fx30 = sat((fxl + dl - Cx) / (2.0 * dl));
  vec4 fx60 = sat((fxu + dl - Cy) / (2.0 * dl));

  vec4 wd1 = wdist(e, cc, g, i, h5, f4, h, f);
  vec4 wd2 = wdist(h, d, i5, f, i4, b, e, i);
  vec4 edr = vec4(lessThan(wd1, wd2)) * lv1;
  vec4 edrl = edr * lv2l * vec4(greaterThanEqual(df(h, cc), 2.0 * df(f, g)));
  vec4 edru = edr * lv2u * vec4(greaterThanEqual(df(f, g), 2.0 * df(h, cc)));
  fx45 *= edr;
  fx30 *= edrl;
  fx60 *= edru;

  vec4 px = vec4(greaterThanEqual(df(e, h), df(e, f)));
  vec4 mx = max(max(fx30, fx60), fx45);

  vec3 r1 = mix(E, mix(H, F, px.x), mx.x);
  r1 = mix(r1, mix(B, D, px.z), mx.z);
  vec3 r2 = mix(E, mix(F, B, px.y), mx.y);
  r2 = mix(r2, mix(D, H, px.w), mx.w);
  color = vec4(cdf(E, r2) >= cdf(E, r1) ? r2 : r1, 1.0);
}
)";

std::string fragment(const char* body) { return std::string(kFragmentHead) + body; }

}  // namespace

PostShaderSources default_post_shader_sources() {
  PostShaderSources sources;
  sources.vertex = kVertex;
  sources.fragment(PostShader::copy) = fragment(kCopy);
  sources.fragment(PostShader::bicubic) = fragment(kBicubic);
  sources.fragment(PostShader::sharp_bilinear) = fragment(kSharpBilinear);
  sources.fragment(PostShader::fxaa) = fragment(kFxaa);
  sources.fragment(PostShader::sharpen) = fragment(kSharpen);
  sources.fragment(PostShader::overlay) = fragment(kOverlay);
  sources.fragment(PostShader::xbr) = fragment(kXbr);
  return sources;
}
