/*
 * Generates overlay textures from JSON recipes: makeTexture reads the kind, size and seed and
 * hands them to the matching generator. Most styles compute float colours per pixel and go through
 * shade, which turns them into bytes; dust draws its marks with a Painter and reads them back,
 * while edge draws its whole result there. Randomness comes from position hashes or from a Random
 * started with the recipe's seed, so a recipe repeats its picture. The neutral value depends on
 * the intended blend: mid grey, black or white.
 */
#include "tools/Textures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>

#include "platform/foundation/Error.h"
#include "tools/Noise.h"
#include "tools/Painter.h"

namespace tools {
namespace {

using nlohmann::json;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
uint8_t byte(float v) { return uint8_t(std::lround(clamp01(v) * 255)); }

Color colorFrom(const json& j) {
  Color c{j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>(), 1};
  if (j.size() > 3) c.a = j.at(3).get<float>();
  return c;
}

// Holds the recipe by reference, so it must not outlive the JSON passed to makeTexture.
struct TextureRecipe {
  const json& j;
  int w, h;
  uint64_t seed;
  float f(const char* key, float def) const { return j.value(key, def); }
};

// Fills an RGB raster from a per-pixel function of (x, y) in pixels.
Raster shade(int w, int h, int channels, const std::function<void(int, int, float*)>& fn) {
  Raster r(w, h, channels);
  // The buffer is not cleared between pixels, so fn must write every channel the raster has, four
  // at most.
  float v[4];
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      fn(x, y, v);
      uint8_t* p = r.at(x, y);
      for (int c = 0; c < channels; ++c) p[c] = byte(v[c]);
    }
  }
  return r;
}

// Light leaks and flares: soft coloured glows on black.
Raster light(const TextureRecipe& s) {
  struct Glow {
    float x, y, rx, ry, r, g, b, k;
  };
  std::vector<Glow> glows;
  // Each glow draws its numbers in a fixed order. Adding, removing or reordering a draw changes
  // all later ones and so the picture a seed gives.
  Random rnd(s.seed);
  std::vector<Color> palette;
  for (const auto& c : s.j.at("palette")) palette.push_back(colorFrom(c));
  int count = s.j.value("count", 5);
  std::string side = s.j.value("side", "left");
  float spread = s.f("spread", 0.45f);
  for (int i = 0; i < count; ++i) {
    // Colours repeat in turn: five glows over two colours use 0, 1, 0, 1, 0. The palette needs at
    // least one entry, also for palette[0] below.
    Color c = palette[i % palette.size()];
    float along = rnd.uniform(0.05f, 0.95f), across = rnd.uniform(-0.1f, 0.25f);
    // The small across value hugs the chosen side, and may lie just outside it: 0.1 puts a glow at
    // x = 0.1 for left and 0.9 for right. The along value spreads glows over the other axis.
    float x = side == "left" ? across : side == "right" ? 1 - across : along;
    float y = side == "top" ? across : side == "bottom" ? 1 - across : along;
    if (side == "center") {
      x = rnd.uniform(0.3f, 0.7f);
      y = rnd.uniform(0.3f, 0.7f);
    }
    float rx = spread * rnd.uniform(0.5f, 1.3f), ry = spread * rnd.uniform(0.5f, 1.3f);
    glows.push_back({x, y, rx, ry, c.r, c.g, c.b, rnd.uniform(0.5f, 1.0f) * s.f("strength", 1)});
  }
  float streak = s.f("streak", 0), ring = s.f("ring", 0), haze = s.f("haze", 0);
  float angle = s.f("angle", 0.3f);
  float ca = std::cos(angle), sa = std::sin(angle);
  float aspect = float(s.w) / s.h;
  return shade(s.w, s.h, 3, [&](int px, int py, float* v) {
    float u = (px + 0.5f) / s.w, t = (py + 0.5f) / s.h;
    // These sums can pass 1 where glows overlap; the exponential at the end maps 1 to about 0.63
    // and 3 to about 0.95.
    float r = 0, g = 0, b = 0;
    for (const Glow& gl : glows) {
      // The aspect factor measures x in picture heights, so equal radii look round on a wide
      // picture. One radius away from the centre a glow has dropped to about 11%.
      float dx = (u - gl.x) * aspect / gl.rx, dy = (t - gl.y) / gl.ry;
      float e = gl.k * std::exp(-(dx * dx + dy * dy) * 2.2f);
      r += gl.r * e;
      g += gl.g * e;
      b += gl.b * e;
    }
    const Color& c0 = palette[0];
    if (streak > 0) {
      // Signed distance, in picture heights, from a line through the centre tilted by angle. The
      // noise bends that line by at most 0.01 either way.
      float d = (u - 0.5f) * aspect * sa - (t - 0.5f) * ca;
      float wob = 0.02f * (valueNoise(u * 3, t * 3, s.seed) - 0.5f);
      float e = streak * std::exp(-std::pow((d + wob) / 0.05f, 2.0f));
      r += c0.r * e;
      g += c0.g * e;
      b += c0.b * e;
    }
    if (ring > 0) {
      // A thin halo of radius 0.22 around a bright core, at a fixed off-centre point. Its warm
      // tint is fixed too and does not follow the palette.
      float dx = (u - 0.62f) * aspect, dy = t - 0.38f;
      float d = std::sqrt(dx * dx + dy * dy);
      float e = ring *
                (std::exp(-std::pow((d - 0.22f) / 0.015f, 2.0f)) * 0.5f + std::exp(-d * d / 0.01f));
      r += e;
      g += e * 0.9f;
      b += e * 0.75f;
    }
    if (haze > 0) {
      float n = fbm(u * 2.5f, t * 2.5f, 4, s.seed + 11);
      r += haze * n * c0.r;
      g += haze * n * c0.g;
      b += haze * n * c0.b;
    }
    // Soft roll-off so bright glows do not clip hard.
    v[0] = 1 - std::exp(-r);
    v[1] = 1 - std::exp(-g);
    v[2] = 1 - std::exp(-b);
  });
}

// Digital artefacts, centred on mid grey (neutral for overlay and soft light).
Raster digital(const TextureRecipe& s) {
  std::string style = s.j.at("style");
  float amount = s.f("amount", 0.25f);
  uint64_t seed = s.seed;
  float scale = s.f("scale", 1);
  if (style == "noise") {
    float soft = s.f("soft", 0);
    return shade(s.w, s.h, 1, [&](int x, int y, float* v) {
      float n = hash01(x, y, seed);
      // Blends per-pixel noise with smoother noise on a two-pixel lattice; at soft = 1 only the
      // smooth part is left.
      if (soft > 0) n = n * (1 - soft) + soft * valueNoise(x / 2.0f, y / 2.0f, seed + 1);
      // Stretches the noise evenly around mid grey: with amount 0.25 the result runs from 0.25 up
      // to 0.75.
      v[0] = 0.5f + amount * (n - 0.5f) * 2;
    });
  }
  if (style == "moire") {
    return shade(s.w, s.h, 3, [&](int x, int y, float* v) {
      // Two fine wave patterns, nearly at right angles, are multiplied. Green uses a differently
      // tilted first wave, so it drifts against red and blue and gives colour fringes.
      float a = std::sin((x * 0.99f + y * 0.14f) * 0.9f / scale);
      float b = std::sin((x * 0.07f + y * 1.0f) * 0.93f / scale);
      float m = a * b;
      v[0] = 0.5f + amount * m;
      v[1] = 0.5f + amount * std::sin((x * 0.97f - y * 0.2f) * 0.88f / scale) * b;
      v[2] = 0.5f + amount * m * 0.8f;
    });
  }
  if (style == "vhs") {
    return shade(s.w, s.h, 3, [&](int x, int y, float* v) {
      float line = (y % 4 < 2) ? 0.04f : -0.04f;
      // The test noise varies only with y, so a disturbed band spans the full width. Inside it,
      // hashed cells of 6 by 2 pixels give short horizontal dashes.
      float band =
          valueNoise(0, y / 30.0f, seed) > 0.8f ? 0.3f * (hash01(x / 6, y / 2, seed) - 0.5f) : 0;
      float jitter = 0.08f * (valueNoise(x / 200.0f, y / 3.0f, seed + 3) - 0.5f);
      float n = 0.1f * (hash01(x, y, seed + 5) - 0.5f);
      float g = 0.5f + line + band + n;
      // Red and blue move in opposite directions while green stays, which shifts the hue and
      // leaves the overall brightness nearly unchanged.
      v[0] = g + jitter;
      v[1] = g;
      v[2] = g - jitter;
    });
  }
  if (style == "pixels") {
    // Block side in whole pixels, 16 at scale 1. It is used as a divisor, so the scale must leave
    // it at 1 or more.
    int block = int(16 * scale);
    return shade(s.w, s.h, 3, [&](int x, int y, float* v) {
      int bx = x / block, by = y / block;
      float n = hash01(bx, by, seed) - 0.5f;
      float edge = (x % block == 0 || y % block == 0) ? -0.05f : 0;
      v[0] = 0.5f + amount * n + edge;
      v[1] = 0.5f + amount * (hash01(bx, by, seed + 1) - 0.5f) * 0.6f + edge;
      v[2] = 0.5f + amount * (hash01(bx, by, seed + 2) - 0.5f) + edge;
    });
  }
  if (style == "spectrum") {
    return shade(s.w, s.h, 3, [&](int x, int y, float* v) {
      float t = float(x) / s.w + 0.15f * std::sin(y * 0.004f);
      for (int c = 0; c < 3; ++c) {
        // The channels are a third of a turn apart, so the colours cycle through the hues, one and
        // a half times across the width.
        v[c] = 0.5f + amount * std::sin(6.2832f * (t * 1.5f + c / 3.0f));
      }
    });
  }
  if (style == "screen") {  // multiply: white is neutral
    // One colour stripe, 3 pixels wide at scale 1, so a full triad takes 9 and a dark gap row
    // comes every 9 rows. It must be at least 1, being a divisor.
    int cell = int(3 * scale);
    return shade(s.w, s.h, 3, [&](int x, int y, float* v) {
      int sub = (x / cell) % 3;
      bool gap = (y % (cell * 3)) < 1;
      for (int c = 0; c < 3; ++c) v[c] = gap ? 0.55f : (c == sub ? 1.0f : 1 - amount);
    });
  }
  if (style == "chroma") {  // screen: black is neutral
    return shade(s.w, s.h, 3, [&](int x, int y, float* v) {
      float u = float(x) / s.w;
      float n = valueNoise(u * 4, y / 40.0f, seed);
      // Only noise above 0.55 shows, and squaring softens the start: n = 0.775 gives 0.5 squared,
      // or 0.25, before the amount is applied.
      float band = std::pow(std::max(0.0f, n - 0.55f) / 0.45f, 2.0f) * amount * 3;
      v[0] = band * (0.5f + 0.5f * std::sin(u * 30));
      v[1] = band * 0.2f;
      v[2] = band * (0.5f + 0.5f * std::cos(u * 30));
    });
  }
  if (style == "grid") {
    // At scale 1, two-pixel lines come every 40 pixels and dots every 10. A quarter of the cell is
    // a divisor below, so the cell must be at least 4.
    int cell = int(40 * scale);
    return shade(s.w, s.h, 1, [&](int x, int y, float* v) {
      bool on = x % cell < 2 || y % cell < 2;
      bool dot = x % (cell / 4) == 0 && y % (cell / 4) == 0;
      v[0] = 0.5f + (on ? amount : 0) + (dot ? amount * 0.5f : 0);
    });
  }
  if (style == "spectra") {  // screen: black is neutral
    return shade(s.w, s.h, 3, [&](int x, int y, float* v) {
      float u = float(x) / s.w, t = float(y) / s.h;
      // Zero along a slanted line, around which the light fades out. The negative halves of the
      // sines are cut to black below, which separates the colour bands.
      float d = (u - 0.3f) - 0.4f * (t - 0.5f);
      float e = std::exp(-d * d / 0.01f) * amount * 2.5f;
      for (int c = 0; c < 3; ++c) {
        v[c] = e * std::max(0.0f, std::sin(6.2832f * (d * 4 + c / 3.0f)));
      }
    });
  }
  throw fnd::Error("texture: unknown digital style \"" + style + "\"");
}

// Paper: fibres and grain around mid grey; halftone rasters.
Raster paper(const TextureRecipe& s) {
  std::string style = s.j.value("style", "grain");
  float amount = s.f("amount", 0.15f);
  float base = s.f("base", 0.5f);
  Color tint = s.j.contains("tint") ? colorFrom(s.j.at("tint")) : Color{1, 1, 1};
  float scale = s.f("scale", 1);
  uint64_t seed = s.seed;
  if (style == "halftone") {
    float cell = 8 * scale;
    float ink = s.f("ink", -1);  // -1 dark dots, +1 light dots
    return shade(s.w, s.h, 1, [&](int x, int y, float* v) {
      float ca = 0.9659f, sa = 0.2588f;  // 15 degrees
      // Rotates the pixel into the tilted dot grid, in units of cells; the next line then gives
      // the offset from the centre of its cell.
      float u = (x * ca - y * sa) / cell, t = (x * sa + y * ca) / cell;
      float fu = u - std::floor(u) - 0.5f, ft = t - std::floor(t) - 0.5f;
      float tone = fbm(x / 300.0f, y / 300.0f, 3, seed);
      // The radius follows slow noise from 0.2 to 0.5 of a cell; at 0.5 neighbouring dots just
      // touch.
      float r = 0.2f + 0.3f * tone;
      float d = std::sqrt(fu * fu + ft * ft);
      // Multiplying by the cell size turns the distance to the rim into pixels, for an edge about
      // one pixel soft: r = 0.35, d = 0.25 and cell 8 give 0.8.
      float dot = clamp01((r - d) * cell);
      v[0] = base + ink * amount * dot;
    });
  }
  return shade(s.w, s.h, 3, [&](int x, int y, float* v) {
    float u = x / (400.0f * scale), t = y / (400.0f * scale);
    float cloud = fbm(u, t, 5, seed) - 0.5f;
    // Noise cells of 2 by 40 pixels make upright fibres, and the 35 by 2.5 ones below make level
    // ones. Separate seed offsets keep the layers from repeating each other.
    float fibre = valueNoise(x / (2.0f * scale), y / (40.0f * scale), seed + 3) - 0.5f;
    float fibre2 = valueNoise(x / (35.0f * scale), y / (2.5f * scale), seed + 4) - 0.5f;
    float grain = hash01(x, y, seed + 9) - 0.5f;
    float weave = 0;
    if (style == "canvas") weave = 0.5f * std::sin(x * 1.1f / scale) * std::sin(y * 1.1f / scale);
    if (style == "scan") weave = 0.3f * (valueNoise(0, y / 3.0f, seed + 5) - 0.5f);
    float g = base + amount * (cloud * 1.2f + 0.5f * (fibre + fibre2) + 0.35f * grain + weave);
    v[0] = g * tint.r;
    v[1] = g * tint.g;
    v[2] = g * tint.b;
  });
}

// Dust, hairs and scratches: light marks on black (or dark marks on white when inverted,
// or creases around mid grey for folds).
Raster dust(const TextureRecipe& s) {
  bool invert = s.j.value("invert", false);
  bool fold = s.j.value("fold", false);
  float background = fold ? 0.5f : 0.0f;
  // Marks are drawn white on a transparent canvas, and only their alpha is read back as strength,
  // so overlapping marks build up smoothly.
  Painter p(s.w, s.h);
  Random rnd(s.seed);
  int specks = s.j.value("specks", 300);
  int hairs = s.j.value("hairs", 12);
  int scratches = s.j.value("scratches", 0);
  int blotches = s.j.value("blotches", 0);
  // A thousandth of the shorter side, 1.2 pixels at 1600 by 1200, so marks keep their proportions
  // at other sizes.
  float unit = std::min(s.w, s.h) / 1000.0f;
  for (int i = 0; i < blotches; ++i) {
    float x = rnd.uniform(0, s.w), y = rnd.uniform(0, s.h), r = rnd.uniform(40, 220) * unit;
    p.setRadialGradient(x, y, 0, r, {{0, {1, 1, 1, rnd.uniform(0.08f, 0.25f)}}, {1, {1, 1, 1, 0}}});
    p.circle(x, y, r);
    p.fill();
  }
  for (int i = 0; i < specks; ++i) {
    float x = rnd.uniform(0, s.w), y = rnd.uniform(0, s.h);
    // The fourth power keeps most specks tiny: a draw of 0.5 gives about 0.8 units, while the
    // largest come close to 4.1.
    float r = unit * (0.6f + 3.5f * std::pow(rnd.uniform(), 4.0f));
    p.setColor({1, 1, 1, rnd.uniform(0.4f, 1)});
    p.moveTo(x + r, y);
    // Seven corners with uneven radii make an irregular grain; the first corner is the moveTo
    // above.
    for (int k = 1; k < 7; ++k) {
      float a = k * 6.2832f / 7, rr = r * rnd.uniform(0.6f, 1.3f);
      p.lineTo(x + rr * std::cos(a), y + rr * std::sin(a));
    }
    p.closePath();
    p.fill();
  }
  for (int i = 0; i < hairs; ++i) {
    float x = rnd.uniform(0, s.w), y = rnd.uniform(0, s.h);
    float len = rnd.uniform(20, 120) * unit, a = rnd.uniform(0, 6.2832f);
    p.setColor({1, 1, 1, rnd.uniform(0.5f, 0.9f)});
    p.moveTo(x, y);
    p.curveTo(x + len * 0.3f * std::cos(a + 1), y + len * 0.3f * std::sin(a + 1),
              x + len * 0.7f * std::cos(a - 0.8f), y + len * 0.7f * std::sin(a - 0.8f),
              x + len * std::cos(a), y + len * std::sin(a));
    p.stroke(unit * rnd.uniform(0.8f, 1.8f));
  }
  for (int i = 0; i < scratches; ++i) {
    float x = rnd.uniform(0, s.w), drift = rnd.uniform(-30, 30) * unit;
    // A scratch may start above the canvas or run past its bottom; the canvas cuts it off there.
    float y0 = rnd.uniform(-0.2f, 0.5f) * s.h, y1 = y0 + rnd.uniform(0.3f, 1.2f) * s.h;
    p.setColor({1, 1, 1, rnd.uniform(0.25f, 0.7f)});
    p.moveTo(x, y0);
    p.curveTo(x + drift, y0 + (y1 - y0) / 3, x - drift, y0 + 2 * (y1 - y0) / 3, x + drift / 2, y1);
    p.stroke(unit * rnd.uniform(0.7f, 1.6f));
  }
  Raster marks = p.raster();
  int folds = s.j.value("folds", 0);
  std::vector<std::array<float, 3>> lines;  // nx, ny, offset
  for (int i = 0; i < folds; ++i) {
    // Half a turn covers all line directions, since opposite normals describe the same line. These
    // draws follow all the marks, so changing the number of folds leaves the marks as they were.
    float a = rnd.uniform(0, 3.1416f);
    lines.push_back({std::cos(a), std::sin(a), rnd.uniform(0.3f, 0.7f)});
  }
  float amount = s.f("amount", 1);
  return shade(s.w, s.h, 1, [&](int x, int y, float* v) {
    float m = marks.at(x, y)[3] / 255.0f * amount;
    float u = float(x) / s.w, t = float(y) / s.h;
    float g = background;
    if (fold) {
      for (const auto& l : lines) {
        float d = (u - 0.5f) * l[0] + (t - 0.5f) * l[1] + (l[2] - 0.5f);
        // A narrow bright ridge with a wider, weaker dark band just beside it, so the crease looks
        // lit from one side.
        g += 0.35f * std::exp(-std::pow(d / 0.003f, 2.0f)) -
             0.15f * std::exp(-std::pow((d - 0.006f) / 0.008f, 2.0f));
      }
      g += 0.08f * (fbm(u * 6, t * 6, 4, s.seed) - 0.5f);
      g += 0.3f * m;
      v[0] = g;
      // Folds end here, so grain and invert have no effect on them.
      return;
    }
    if (s.j.value("grain", 0.0f) > 0) g += s.j.value("grain", 0.0f) * hash01(x, y, s.seed + 2);
    // Taking the larger value keeps marks from adding to the grain under them.
    g = std::max(g, m);
    v[0] = invert ? 1 - g : g;
  });
}

// Frames and edges: opaque borders around a transparent middle.
Raster edge(const TextureRecipe& s) {
  Painter p(s.w, s.h);
  std::string style = s.j.at("style");
  Color color = s.j.contains("color") ? colorFrom(s.j.at("color")) : Color{0.02f, 0.02f, 0.02f, 1};
  float unit = std::min(s.w, s.h) / 1000.0f;
  std::vector<float> b{40, 40, 40, 40};  // left, top, right, bottom in units
  if (s.j.contains("border")) b = s.j.at("border").get<std::vector<float>>();
  // The border needs four entries, as all are read by index below. Here they turn from units into
  // pixels.
  for (float& v : b) v *= unit;
  float radius = s.f("radius", 0) * unit;
  Random rnd(s.seed);
  double W = s.w, H = s.h;
  auto frame = [&](Color c, float rough) {
    p.setColor(c);
    // The outer rectangle and the inner outline form one path. The even-odd fill below leaves the
    // area inside both empty, whichever way they are wound.
    p.rect(0, 0, W, H);
    if (rough <= 0) {
      p.roundedRect(b[0], b[1], W - b[0] - b[2], H - b[1] - b[3], radius);
    } else {
      // Jagged inner edge, walked clockwise.
      double x0 = b[0], y0 = b[1], x1 = W - b[2], y1 = H - b[3];
      int n = 160;
      auto jit = [&](double along, int side) {
        // Offsets lie within rough units either way. The side number selects a distant row of the
        // noise, so the four edges do not share a shape.
        return rough * unit * (fbm(float(along) * 0.02f, float(side) * 10, 4, s.seed) - 0.5f) * 2;
      };
      p.moveTo(x0, y0);
      for (int i = 0; i <= n; ++i) p.lineTo(x0 + (x1 - x0) * i / n, y0 + jit(i * 10.0, 0));
      for (int i = 0; i <= n; ++i) p.lineTo(x1 + jit(i * 10.0, 1), y0 + (y1 - y0) * i / n);
      for (int i = 0; i <= n; ++i) p.lineTo(x1 - (x1 - x0) * i / n, y1 + jit(i * 10.0, 2));
      for (int i = 0; i <= n; ++i) p.lineTo(x0 + jit(i * 10.0, 3), y1 - (y1 - y0) * i / n);
      p.closePath();
    }
    p.fill(true);
  };
  if (style == "border") {
    frame(color, s.f("rough", 0));
  } else if (style == "film") {
    frame(color, s.f("rough", 0));
    // Sprocket holes in the wide sides.
    bool vertical = b[0] > b[1];
    // The wider of the left and top borders decides which pair of sides gets holes, and the holes
    // take 38% of its width.
    float hole = (vertical ? b[0] : b[1]) * 0.38f;
    int holes = s.j.value("holes", 12);
    for (int i = 0; i < holes; ++i) {
      // Centres the holes in equal slots: 12 holes along 1200 pixels sit at 50, 150 and so on up
      // to 1150.
      float t = (i + 0.5f) / holes;
      for (int side = 0; side < 2; ++side) {
        double cx = vertical ? (side == 0 ? b[0] / 2 : W - b[2] / 2) : t * W;
        double cy = vertical ? t * H : (side == 0 ? b[1] / 2 : H - b[3] / 2);
        double hw = vertical ? hole : hole * 0.75, hh = vertical ? hole * 0.75 : hole;
        p.roundedRect(cx - hw / 2, cy - hh / 2, hw, hh, hole * 0.18);
        // Cuts through the frame, so it has to follow the frame fill; the label comes later and is
        // not cut.
        p.clearPath();
      }
    }
    if (s.j.contains("label")) {
      Color lc = s.j.contains("labelColor") ? colorFrom(s.j.at("labelColor"))
                                            : Color{1, 0.62f, 0.2f, 0.9f};
      p.setColor(lc);
      std::string label = s.j.at("label");
      if (vertical) {
        p.save();
        // Moving before turning puts the text's centre at this point, where it reads from bottom
        // to top.
        p.translate(b[0] * 0.12, H * 0.5);
        p.rotate(-M_PI / 2);
        p.text(label, 0, 0, b[0] * 0.14, true);
        p.restore();
      } else {
        p.text(label, W * 0.3, b[1] * 0.1 + b[1] * 0.08, b[1] * 0.14, true);
        p.text(label, W * 0.75, H - b[3] * 0.1 - b[3] * 0.08, b[3] * 0.14, true);
      }
    }
  } else if (style == "lines") {
    float inset = s.f("inset", 30) * unit, width = s.f("width", 2) * unit;
    int count = s.j.value("count", 1);
    for (int i = 0; i < count; ++i) {
      // Each line lies four widths further in than the last, which leaves a gap of three widths
      // between their edges.
      double d = inset + i * width * 4;
      p.setColor(color);
      p.roundedRect(d, d, W - 2 * d, H - 2 * d, radius);
      p.stroke(width, false);
    }
    if (s.f("vignette", 0) > 0) {
      float v = s.f("vignette", 0);
      // Clear up to 45% of the shorter side and strongest at the corners: at 1600 by 1200 it
      // starts 540 pixels from the centre and is full at 1000.
      p.setRadialGradient(
          W / 2, H / 2, std::min(W, H) * 0.45, std::hypot(W, H) / 2,
          {{0, {color.r, color.g, color.b, 0}}, {1, {color.r, color.g, color.b, v}}});
      p.paint();
    }
  } else if (style == "marks") {
    frame({color.r, color.g, color.b, s.f("frameAlpha", 0)}, 0);
    float len = s.f("length", 60) * unit, width = s.f("width", 3) * unit,
          inset = s.f("inset", 30) * unit;
    p.setColor({s.f("markR", 1), s.f("markG", 1), s.f("markB", 1), 1});
    for (int cx = 0; cx < 2; ++cx) {
      for (int cy = 0; cy < 2; ++cy) {
        double x = cx ? W - inset : inset, y = cy ? H - inset : inset;
        // The arms point inwards from each corner. Each moveTo opens a separate piece, so the
        // single stroke after the loops draws all four marks.
        double dx = cx ? -len : len, dy = cy ? -len : len;
        p.moveTo(x + dx, y);
        p.lineTo(x, y);
        p.lineTo(x, y + dy);
      }
    }
    p.stroke(width, false);
  } else if (style == "burn") {
    // Organic edge: opacity rises towards the border through noise.
    float reach = s.f("reach", 0.12f);
    Raster r(s.w, s.h, 4);
    Color inner = s.j.contains("inner") ? colorFrom(s.j.at("inner")) : color;
    for (int y = 0; y < s.h; ++y) {
      for (int x = 0; x < s.w; ++x) {
        float u = (x + 0.5f) / s.w, t = (y + 0.5f) / s.h;
        float ar = float(H / W);
        // Distance to the nearest edge in picture widths, divided by reach, so 1 marks the end of
        // the burn. At 1600 pixels wide with reach 0.12 that is 192 pixels, the same on all sides.
        float d = std::min({u, 1 - u, t * ar, (1 - t) * ar}) / reach;
        float n = fbm(u * 8, t * 8, 5, s.seed);
        // With middling noise, alpha is full up to about d = 0.67 and gone at 1; the noise moves
        // that edge by up to 0.45 either way.
        float a = clamp01((1.0f - d + (n - 0.5f) * 0.9f) * 3.0f);
        float mixk = clamp01(d * 1.2f);
        uint8_t* px = r.at(x, y);
        px[0] = byte(color.r + (inner.r - color.r) * mixk);
        px[1] = byte(color.g + (inner.g - color.g) * mixk);
        px[2] = byte(color.b + (inner.b - color.b) * mixk);
        px[3] = byte(a * color.a);
      }
    }
    p.image(r, 0, 0);
  } else {
    throw fnd::Error("texture: unknown edge style \"" + style + "\"");
  }
  return p.raster();
}

// Film-gate pieces: frame-line dividers (vertical centre = the frame line) and gate masks
// (white = visible).
Raster gate(const TextureRecipe& s) {
  std::string style = s.j.at("style");
  float line = s.f("line", 0.5f), soft = s.f("soft", 0.12f);
  auto smooth = [](float e0, float e1, float x) {
    // Requires e0 below e1, so soft has to be above zero: equal edges would divide by zero.
    float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
  };
  if (style == "mask") {
    bool top = s.j.value("top", true);
    return shade(s.w, s.h, 1, [&](int x, int y, float* v) {
      // The noise varies only with x, so the line wavers by up to 1.5% of the height.
      float t = (y + 0.5f) / s.h + 0.03f * (valueNoise(x / 90.0f, 0.5f, s.seed) - 0.5f);
      float vis = smooth(line - soft, line + soft, t);
      // The value vis rises from 0 above the line to 1 below it, so a true top flag whitens the
      // lower part and a false one the upper.
      v[0] = top ? vis : 1 - vis;
    });
  }
  float band = s.f("band", 0.4f);
  // Any style other than mask and multiply gets the four-channel form with a dark strip in alpha.
  bool multiply = style == "multiply";
  Raster r(s.w, s.h, multiply ? 3 : 4);
  for (int y = 0; y < s.h; ++y) {
    for (int x = 0; x < s.w; ++x) {
      float t = (y + 0.5f) / s.h;
      float d = std::fabs(t - 0.5f) * 2;  // 0 at the frame line
      // Since d is twice the distance, the strip covers about band of the height: with 0.4 it is
      // solid up to d = 0.32 and gone at 0.48.
      float a = 1 - smooth(band - 0.08f, band + 0.08f, d);
      float n = 0.06f * (valueNoise(x / 7.0f, y / 7.0f, s.seed) - 0.5f);
      uint8_t* px = r.at(x, y);
      if (multiply) {
        // White leaves a multiplied picture unchanged; at full strength this falls to about 0.15,
        // a little lower in green and blue for a warm edge.
        float g = 1 - a * (0.85f + n);
        px[0] = byte(g);
        px[1] = byte(g * 0.98f);
        px[2] = byte(g * 0.95f);
      } else {
        px[0] = px[1] = px[2] = byte(0.03f + n);
        px[3] = byte(a);
      }
    }
  }
  return r;
}

}  // namespace

Raster makeTexture(const json& recipe) {
  std::string kind = recipe.at("kind");
  std::vector<int> size = recipe.value("size", std::vector<int>{1600, 1200});
  // The size needs two entries, or at throws; without a seed, recipes use 1 and so share the same
  // noise.
  TextureRecipe s{recipe, size.at(0), size.at(1), recipe.value("seed", uint64_t(1))};
  if (kind == "light") return light(s);
  if (kind == "digital") return digital(s);
  if (kind == "paper") return paper(s);
  if (kind == "dust") return dust(s);
  if (kind == "edge") return edge(s);
  if (kind == "gate") return gate(s);
  throw fnd::Error("texture: unknown kind \"" + kind + "\"");
}

}  // namespace tools
