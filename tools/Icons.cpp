/*
 * Draws small icons from a table of named vector shapes. makeIcon reads a recipe, looks its shape
 * up in the table, centres a square drawing area on the canvas, sets the recipe's colour and runs
 * the shape's function, then returns the raster. The shapes use fractions of the square's side,
 * measured from its top left corner with y pointing down, so they scale to the size asked for.
 * Colour and gradient are state held by the painter: whatever a shape sets stays in force for its
 * later steps, so the order of steps matters.
 */
#include "tools/Icons.h"

#include <cmath>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/foundation/Error.h"
#include "tools/Painter.h"

namespace tools {
namespace {

using Draw = std::function<void(Painter&, double, Color)>;  // canvas, unit (side), colour

// Angles are in radians from the positive x axis; with y down they grow clockwise, so -kPi / 2 is
// the top.
constexpr double kPi = 3.14159265358979;

// Positions and the width w are fractions of the side u: a width of 0.09 on a 24 pixel icon is
// 2.16 pixels.
void line(Painter& p, double u, double x0, double y0, double x1, double y1, double w) {
  p.moveTo(x0 * u, y0 * u);
  p.lineTo(x1 * u, y1 * u);
  p.stroke(w * u);
}

// Both arms run between inset and 1 - inset, so a larger inset makes a smaller cross: 0.24 spans
// 0.52 of the side.
void cross(Painter& p, double u, double inset, double w) {
  line(p, u, inset, inset, 1 - inset, 1 - inset, w);
  line(p, u, 1 - inset, inset, inset, 1 - inset, w);
}

// Box and cone in one outline. The edge at x = 0.52 is where sound-on centres its arcs, so the two
// have to move together.
void speaker(Painter& p, double u) {
  p.moveTo(0.12 * u, 0.38 * u);
  p.lineTo(0.3 * u, 0.38 * u);
  p.lineTo(0.52 * u, 0.18 * u);
  p.lineTo(0.52 * u, 0.82 * u);
  p.lineTo(0.3 * u, 0.62 * u);
  p.lineTo(0.12 * u, 0.62 * u);
  p.closePath();
  p.fill();
}

// Eight rays, 45 degrees apart, start at radius 0.28, clear of the 0.18 disc, and end at radius
// rays, which therefore has to be above 0.28.
void sun(Painter& p, double u, double rays) {
  p.circle(0.5 * u, 0.5 * u, 0.18 * u);
  p.fill();
  for (int i = 0; i < 8; ++i) {
    double a = i * kPi / 4;
    line(p, u, 0.5 + 0.28 * std::cos(a), 0.5 + 0.28 * std::sin(a), 0.5 + rays * std::cos(a),
         0.5 + rays * std::sin(a), 0.07);
  }
}

// The stroke straddles the radius: r 0.4 with w 0.08 covers 0.36 to 0.44.
void ring(Painter& p, double u, double r, double w) {
  p.circle(0.5 * u, 0.5 * u, r * u);
  p.stroke(w * u);
}

// Unlike ring, this takes its own centre, so shapes can use it for off-centre dots.
void disc(Painter& p, double u, double cx, double cy, double r) {
  p.circle(cx * u, cy * u, r * u);
  p.fill();
}

// size is the text size as a fraction of the side, so 0.3 on a 48 pixel icon is 14.4.
void label(Painter& p, double u, const char* text, double size) {
  p.text(text, 0.5 * u, 0.52 * u, size * u, true);
}

// Built on the first call and shared by later ones, so the returned reference stays valid. Names
// are the map's keys and have to be unique. A function draws in the colour makeIcon has set until
// it sets another; one that needs the recipe's colour again, or for a gradient, takes it from its
// Color argument.
const std::map<std::string, Draw>& shapes() {
  static const std::map<std::string, Draw> table{
      {"check",
       [](Painter& p, double u, Color) {
         p.moveTo(0.18 * u, 0.52 * u);
         p.lineTo(0.42 * u, 0.74 * u);
         p.lineTo(0.84 * u, 0.28 * u);
         p.stroke(0.1 * u);
       }},
      {"cross", [](Painter& p, double u, Color) { cross(p, u, 0.24, 0.09); }},
      {"cross-small", [](Painter& p, double u, Color) { cross(p, u, 0.32, 0.08); }},
      {"cross-disc",
       [](Painter& p, double u, Color c) {
         disc(p, u, 0.5, 0.5, 0.46);
         // The opposite colour makes the cross stand out from the disc: a 0.1 grey gets a 0.9
         // cross. Alpha is fixed at 1, whatever the recipe's.
         p.setColor({1 - c.r, 1 - c.g, 1 - c.b, 1});
         cross(p, u, 0.32, 0.08);
       }},
      {"close-box",
       [](Painter& p, double u, Color) {
         p.roundedRect(0.14 * u, 0.14 * u, 0.72 * u, 0.72 * u, 0.12 * u);
         p.stroke(0.06 * u);
         cross(p, u, 0.35, 0.07);
       }},
      {"play",
       [](Painter& p, double u, Color) {
         p.moveTo(0.3 * u, 0.18 * u);
         p.lineTo(0.82 * u, 0.5 * u);
         p.lineTo(0.3 * u, 0.82 * u);
         p.closePath();
         p.fill();
       }},
      {"pause",
       [](Painter& p, double u, Color) {
         // Two bars of 0.16 with a gap of 0.16, filled as one path.
         p.rect(0.26 * u, 0.2 * u, 0.16 * u, 0.6 * u);
         p.rect(0.58 * u, 0.2 * u, 0.16 * u, 0.6 * u);
         p.fill();
       }},
      {"sound-on",
       [](Painter& p, double u, Color) {
         speaker(p, u);
         // About 52 degrees up and down from the x axis, around the cone's edge; each arc is
         // stroked on its own.
         p.arc(0.52 * u, 0.5 * u, 0.2 * u, -0.9, 0.9);
         p.stroke(0.06 * u);
         p.arc(0.52 * u, 0.5 * u, 0.34 * u, -0.9, 0.9);
         p.stroke(0.06 * u);
       }},
      {"sound-off",
       [](Painter& p, double u, Color) {
         speaker(p, u);
         line(p, u, 0.64, 0.36, 0.9, 0.64, 0.07);
         line(p, u, 0.9, 0.36, 0.64, 0.64, 0.07);
       }},
      {"dots",
       [](Painter& p, double u, Color) {
         for (double x : {0.22, 0.5, 0.78}) disc(p, u, x, 0.5, 0.08);
       }},
      {"chevron-right",
       [](Painter& p, double u, Color) {
         p.moveTo(0.38 * u, 0.22 * u);
         p.lineTo(0.66 * u, 0.5 * u);
         p.lineTo(0.38 * u, 0.78 * u);
         p.stroke(0.1 * u);
       }},
      {"chevron-down",
       [](Painter& p, double u, Color) {
         p.moveTo(0.22 * u, 0.38 * u);
         p.lineTo(0.5 * u, 0.66 * u);
         p.lineTo(0.78 * u, 0.38 * u);
         p.stroke(0.1 * u);
       }},
      {"trash",
       [](Painter& p, double u, Color) {
         line(p, u, 0.2, 0.26, 0.8, 0.26, 0.07);
         line(p, u, 0.4, 0.16, 0.6, 0.16, 0.07);
         // The can's path stays open at the top, where the lid line above it closes the shape.
         p.moveTo(0.28 * u, 0.32 * u);
         p.lineTo(0.32 * u, 0.84 * u);
         p.lineTo(0.68 * u, 0.84 * u);
         p.lineTo(0.72 * u, 0.32 * u);
         p.stroke(0.07 * u);
       }},
      {"star",
       [](Painter& p, double u, Color) {
         for (int i = 0; i < 10; ++i) {
           // Ten points, 36 degrees apart, alternate between radius 0.44 for tips and 0.19 for
           // notches, starting at the top.
           double a = -kPi / 2 + i * kPi / 5, r = i % 2 ? 0.19 : 0.44;
           // The centre sits at 0.54 because a star reaches further up than down: the tips then
           // span 0.10 to 0.90.
           double x = 0.5 + r * std::cos(a), y = 0.54 + r * std::sin(a);
           i == 0 ? p.moveTo(x * u, y * u) : p.lineTo(x * u, y * u);
         }
         p.closePath();
         p.fill();
       }},
      {"heart-fill",
       [](Painter& p, double u, Color) {
         p.moveTo(0.5 * u, 0.84 * u);
         // The left half, from the bottom tip to the notch; the next curve mirrors it with x
         // replaced by 1 - x.
         p.curveTo(0.05 * u, 0.55 * u, 0.1 * u, 0.12 * u, 0.5 * u, 0.3 * u);
         p.curveTo(0.9 * u, 0.12 * u, 0.95 * u, 0.55 * u, 0.5 * u, 0.84 * u);
         p.fill();
       }},
      {"heart",
       [](Painter& p, double u, Color) {
         p.moveTo(0.5 * u, 0.84 * u);
         // The same outline as heart-fill, so a change to one has to be made in both for them to
         // match.
         p.curveTo(0.05 * u, 0.55 * u, 0.1 * u, 0.12 * u, 0.5 * u, 0.3 * u);
         p.curveTo(0.9 * u, 0.12 * u, 0.95 * u, 0.55 * u, 0.5 * u, 0.84 * u);
         p.stroke(0.07 * u);
       }},
      {"sun", [](Painter& p, double u, Color) { sun(p, u, 0.44); }},
      {"badge-new",
       [](Painter& p, double u, Color) {
         p.roundedRect(0.02 * u, 0.22 * u, 0.96 * u, 0.56 * u, 0.2 * u);
         p.fill();
         // White is set after the fill, which still needs the recipe's colour.
         p.setColor({1, 1, 1, 1});
         label(p, u, "NEW", 0.3);
       }},
      {"badge-updated",
       [](Painter& p, double u, Color) {
         p.roundedRect(0.02 * u, 0.22 * u, 0.96 * u, 0.56 * u, 0.2 * u);
         p.fill();
         p.setColor({1, 1, 1, 1});
         label(p, u, "UPD", 0.3);
       }},
      {"badge-edited",
       [](Painter& p, double u, Color) {
         disc(p, u, 0.5, 0.5, 0.46);
         p.setColor({1, 1, 1, 1});
         line(p, u, 0.3, 0.7, 0.68, 0.32, 0.1);
       }},
      {"badge-missing",
       [](Painter& p, double u, Color) {
         disc(p, u, 0.5, 0.5, 0.46);
         p.setColor({1, 1, 1, 1});
         line(p, u, 0.5, 0.24, 0.5, 0.58, 0.11);
         // The dot's top edge at 0.675 leaves a gap below the stem, which ends at 0.58.
         disc(p, u, 0.5, 0.74, 0.065);
       }},
      {"reset",
       [](Painter& p, double u, Color) {
         // Sweeps from -135 to 171 degrees, leaving a 54 degree gap at the left whose upper end
         // carries the arrowhead below.
         p.arc(0.5 * u, 0.52 * u, 0.3 * u, -kPi * 0.75, kPi * 0.95);
         p.stroke(0.08 * u);
         p.moveTo(0.14 * u, 0.2 * u);
         p.lineTo(0.3 * u, 0.38 * u);
         p.lineTo(0.4 * u, 0.14 * u);
         p.closePath();
         p.fill();
       }},
      {"stack",
       [](Painter& p, double u, Color) {
         for (int i = 0; i < 3; ++i) {
           // Centres lie 0.17 apart and each diamond is 0.28 high, so neighbours overlap.
           double y = 0.3 + i * 0.17;
           p.moveTo(0.5 * u, (y - 0.14) * u);
           p.lineTo(0.88 * u, y * u);
           p.lineTo(0.5 * u, (y + 0.14) * u);
           p.lineTo(0.12 * u, y * u);
           p.closePath();
           // Only the top diamond is solid; the other two are outlines.
           i == 0 ? p.fill() : p.stroke(0.06 * u);
         }
       }},
      {"ring-dot",
       [](Painter& p, double u, Color) {
         ring(p, u, 0.4, 0.08);
         disc(p, u, 0.5, 0.5, 0.16);
       }},
      {"knob",
       [](Painter& p, double u, Color c) {
         // The shadow goes first, 0.04 lower and 0.02 larger in radius than the knob, so that only
         // a rim of it shows.
         p.setColor({0, 0, 0, 0.25});
         disc(p, u, 0.5, 0.54, 0.42);
         // Without setting c again the knob would take the shadow's black.
         p.setColor(c);
         disc(p, u, 0.5, 0.5, 0.4);
         p.setColor({0, 0, 0, 0.15});
         ring(p, u, 0.4, 0.03);
       }},
      {"disc", [](Painter& p, double u, Color) { disc(p, u, 0.5, 0.5, 0.45); }},
      // A disc edged in dark grey, so a light colour stands out from a white ground.
      {"rimmed-disc",
       [](Painter& p, double u, Color) {
         disc(p, u, 0.5, 0.5, 0.45);
         p.setColor({0.2, 0.2, 0.2, 1});
         // The ring covers 0.37 to 0.45, so its outer edge meets the disc's edge.
         ring(p, u, 0.41, 0.08);
       }},
      {"color-wheel",
       [](Painter& p, double u, Color) {
         for (int i = 0; i < 12; ++i) {
           // Each 30 degree wedge runs 0.02 radians into its neighbour's place, which hides
           // hairline seams between them.
           double a0 = i * kPi / 6, a1 = a0 + kPi / 6 + 0.02;
           // Hue in sixths of the circle, with x the channel that rises or falls: i = 3 gives h =
           // 1.5 and x = 0.5, a yellow-green of (0.5, 1, 0).
           double h = i / 12.0 * 6, x = 1 - std::fabs(std::fmod(h, 2) - 1);
           Color c = h < 1   ? Color{1, float(x), 0}
                     : h < 2 ? Color{float(x), 1, 0}
                     : h < 3 ? Color{0, 1, float(x)}
                     : h < 4 ? Color{0, float(x), 1}
                     : h < 5 ? Color{float(x), 0, 1}
                             : Color{1, 0, float(x)};
           p.setColor(c);
           // Starting at the centre turns the arc and the closing line into a wedge; without it
           // each piece would be a thin sliver along the rim.
           p.moveTo(0.5 * u, 0.5 * u);
           p.arc(0.5 * u, 0.5 * u, 0.44 * u, a0, a1);
           p.closePath();
           p.fill();
         }
       }},
      {"half-disc",
       [](Painter& p, double u, Color) {
         ring(p, u, 0.38, 0.08);
         // The right half; closePath draws the straight edge between bottom and top.
         p.arc(0.5 * u, 0.5 * u, 0.38 * u, -kPi / 2, kPi / 2);
         p.closePath();
         p.fill();
       }},
      {"tone-none",
       [](Painter& p, double u, Color) {
         ring(p, u, 0.38, 0.08);
         // The slash ends 0.37 from the centre, just on the ring at 0.38.
         line(p, u, 0.24, 0.76, 0.76, 0.24, 0.08);
       }},
      {"text-wb", [](Painter& p, double u, Color) { label(p, u, "WB", 0.42); }},
      {"text-fps", [](Painter& p, double u, Color) { label(p, u, "FPS", 0.32); }},
      {"text-t", [](Painter& p, double u, Color) { label(p, u, "T", 0.7); }},
      {"soft-disc",
       [](Painter& p, double u, Color c) {
         // The outer stop keeps the colour and drops only alpha to 0, so the edge fades out
         // without darkening. It is reached at 0.46, before the square's edge at 0.5.
         p.setRadialGradient(0.5 * u, 0.5 * u, 0.1 * u, 0.46 * u,
                             {{0, c}, {1, {c.r, c.g, c.b, 0}}});
         p.paint();
       }},
      {"brush-s", [](Painter& p, double u, Color) { disc(p, u, 0.5, 0.5, 0.14); }},
      {"brush-m", [](Painter& p, double u, Color) { disc(p, u, 0.5, 0.5, 0.26); }},
      {"brush-l", [](Painter& p, double u, Color) { disc(p, u, 0.5, 0.5, 0.4); }},
      {"plus",
       [](Painter& p, double u, Color) {
         line(p, u, 0.5, 0.2, 0.5, 0.8, 0.09);
         line(p, u, 0.2, 0.5, 0.8, 0.5, 0.09);
       }},
      {"minus", [](Painter& p, double u, Color) { line(p, u, 0.2, 0.5, 0.8, 0.5, 0.09); }},
      {"invert-on",
       [](Painter& p, double u, Color) {
         p.roundedRect(0.16 * u, 0.16 * u, 0.68 * u, 0.68 * u, 0.1 * u);
         p.stroke(0.07 * u);
         // The lower right triangle, split off along the diagonal that invert-off draws as a line.
         p.moveTo(0.16 * u, 0.84 * u);
         p.lineTo(0.84 * u, 0.16 * u);
         p.lineTo(0.84 * u, 0.84 * u);
         p.closePath();
         p.fill();
       }},
      {"invert-off",
       [](Painter& p, double u, Color) {
         p.roundedRect(0.16 * u, 0.16 * u, 0.68 * u, 0.68 * u, 0.1 * u);
         p.stroke(0.07 * u);
         line(p, u, 0.16, 0.84, 0.84, 0.16, 0.05);
       }},
      {"sliders",
       [](Painter& p, double u, Color) {
         for (int i = 0; i < 3; ++i) {
           // The knobs sit at 0.3, 0.7 and 0.5, as (i * 2) % 3 gives 0, 2 and 1.
           double y = 0.25 + i * 0.25, k = 0.3 + 0.2 * ((i * 2) % 3);
           line(p, u, 0.14, y, 0.86, y, 0.06);
           disc(p, u, k, y, 0.09);
         }
       }},
      {"box",
       [](Painter& p, double u, Color) {
         p.rect(0.14 * u, 0.2 * u, 0.72 * u, 0.18 * u);
         // The body starts at 0.38, where the lid ends, so the two share an edge.
         p.rect(0.2 * u, 0.38 * u, 0.6 * u, 0.44 * u);
         p.stroke(0.06 * u, false);
         line(p, u, 0.4, 0.52, 0.6, 0.52, 0.06);
       }},
      {"camera-flip",
       [](Painter& p, double u, Color) {
         p.roundedRect(0.1 * u, 0.26 * u, 0.8 * u, 0.56 * u, 0.1 * u);
         p.stroke(0.06 * u);
         // From -162 to 72 degrees, an open arc of 234 degrees.
         p.arc(0.5 * u, 0.54 * u, 0.15 * u, -kPi * 0.9, kPi * 0.4);
         p.stroke(0.06 * u);
         line(p, u, 0.36, 0.16, 0.64, 0.16, 0.06);
       }},
      {"circles-rgb",
       [](Painter& p, double u, Color) {
         // This shape brings its own colours. At alpha 0.7 the later discs let the earlier ones
         // show through where they overlap.
         p.setColor({1, 0.2f, 0.2f, 0.7f});
         disc(p, u, 0.38, 0.42, 0.24);
         p.setColor({0.2f, 0.9f, 0.3f, 0.7f});
         disc(p, u, 0.62, 0.42, 0.24);
         p.setColor({0.2f, 0.4f, 1, 0.7f});
         disc(p, u, 0.5, 0.64, 0.24);
       }},
      {"circles",
       [](Painter& p, double u, Color) {
         // Three rings of one size, their centres 0.16 apart, so neighbours overlap.
         ring(p, u, 0.22, 0.06);
         p.circle(0.34 * u, 0.5 * u, 0.22 * u);
         p.stroke(0.06 * u);
         p.circle(0.66 * u, 0.5 * u, 0.22 * u);
         p.stroke(0.06 * u);
       }},
      {"pixels",
       [](Painter& p, double u, Color) {
         // Adds the squares of a checkerboard to one path. A pitch of 0.18 against a size of 0.16
         // leaves 0.02 between cells, and the last one ends at 0.84.
         for (int i = 0; i < 4; ++i)
           for (int j = 0; j < 4; ++j)
             if ((i + j) % 2 == 0 || i == j)
               p.rect((0.14 + i * 0.18) * u, (0.14 + j * 0.18) * u, 0.16 * u, 0.16 * u);
         p.fill();
       }},
      {"monitor",
       [](Painter& p, double u, Color) {
         p.roundedRect(0.1 * u, 0.16 * u, 0.8 * u, 0.52 * u, 0.06 * u);
         p.stroke(0.06 * u);
         line(p, u, 0.36, 0.84, 0.64, 0.84, 0.06);
         line(p, u, 0.5, 0.68, 0.5, 0.84, 0.06);
       }},
      {"waves",
       [](Painter& p, double u, Color) {
         for (int k = 0; k < 3; ++k) {
           double y = 0.3 + k * 0.2;
           p.moveTo(0.12 * u, y * u);
           // The two curves meet at 0.62, where their control points lie almost in line, so the
           // wave has no visible kink.
           p.curveTo(0.3 * u, (y - 0.12) * u, 0.45 * u, (y + 0.12) * u, 0.62 * u, y * u);
           p.curveTo(0.72 * u, (y - 0.08) * u, 0.8 * u, (y - 0.06) * u, 0.88 * u, y * u);
           p.stroke(0.055 * u);
         }
       }},
      {"frame",
       [](Painter& p, double u, Color) {
         p.rect(0.12 * u, 0.18 * u, 0.76 * u, 0.64 * u);
         // The inner rectangle lies 0.12 inside the outer one on all four sides, which sets the
         // border's width.
         p.rect(0.24 * u, 0.3 * u, 0.52 * u, 0.4 * u);
         p.fill(true);
       }},
      {"bolt",
       [](Painter& p, double u, Color) {
         p.moveTo(0.56 * u, 0.08 * u);
         p.lineTo(0.24 * u, 0.56 * u);
         p.lineTo(0.48 * u, 0.56 * u);
         p.lineTo(0.42 * u, 0.92 * u);
         p.lineTo(0.76 * u, 0.42 * u);
         p.lineTo(0.52 * u, 0.42 * u);
         p.closePath();
         p.fill();
       }},
      {"bolt-off",
       [](Painter& p, double u, Color) {
         // The same six points as bolt, drawn as an outline so that the slash stays visible.
         p.moveTo(0.56 * u, 0.08 * u);
         p.lineTo(0.24 * u, 0.56 * u);
         p.lineTo(0.48 * u, 0.56 * u);
         p.lineTo(0.42 * u, 0.92 * u);
         p.lineTo(0.76 * u, 0.42 * u);
         p.lineTo(0.52 * u, 0.42 * u);
         p.closePath();
         p.stroke(0.05 * u);
         line(p, u, 0.16, 0.16, 0.84, 0.84, 0.06);
       }},
      {"focus",
       [](Painter& p, double u, Color) {
         for (int cx = 0; cx < 2; ++cx)
           for (int cy = 0; cy < 2; ++cy) {
             // dx and dy point inwards from each corner: at x = 0.86 the arm runs back to 0.64, at
             // 0.14 forward to 0.36.
             double x = cx ? 0.86 : 0.14, y = cy ? 0.86 : 0.14, dx = cx ? -0.22 : 0.22,
                    dy = cy ? -0.22 : 0.22;
             p.moveTo((x + dx) * u, y * u);
             p.lineTo(x * u, y * u);
             p.lineTo(x * u, (y + dy) * u);
           }
         // One stroke serves all four corners, as each moveTo began a separate piece.
         p.stroke(0.06 * u, false);
         disc(p, u, 0.5, 0.5, 0.07);
       }},
      {"grain",
       [](Painter& p, double u, Color) {
         // Fixed positions rather than random ones, so the icon comes out the same on each run.
         const double pts[][2] = {{0.22, 0.25}, {0.5, 0.2},  {0.78, 0.3},  {0.3, 0.5},
                                  {0.62, 0.48}, {0.2, 0.78}, {0.48, 0.75}, {0.8, 0.7},
                                  {0.4, 0.35},  {0.7, 0.86}};
         for (const auto& q : pts) disc(p, u, q[0], q[1], 0.055);
       }},
      {"halo",
       [](Painter& p, double u, Color c) {
         // The glow starts at radius 0.2, just outside the 0.18 disc, and is gone at 0.48, before
         // the edge.
         p.setRadialGradient(0.5 * u, 0.5 * u, 0.2 * u, 0.48 * u,
                             {{0, {c.r, c.g, c.b, 0.8f}}, {1, {c.r, c.g, c.b, 0}}});
         p.paint();
         // Replaces the gradient, which would otherwise fill the disc too.
         p.setColor(c);
         disc(p, u, 0.5, 0.5, 0.18);
       }},
      {"gauge",
       [](Painter& p, double u, Color) {
         // The upper half circle around (0.5, 0.62), which is also the needle's pivot; the
         // needle's length of 0.34 nearly reaches the 0.36 arc.
         p.arc(0.5 * u, 0.62 * u, 0.36 * u, kPi, 2 * kPi);
         p.stroke(0.07 * u);
         line(p, u, 0.5, 0.62, 0.72, 0.36, 0.07);
       }},
      {"bulb",
       [](Painter& p, double u, Color) {
         p.circle(0.5 * u, 0.42 * u, 0.26 * u);
         p.stroke(0.06 * u);
         line(p, u, 0.4, 0.8, 0.6, 0.8, 0.06);
         // At 0.68 this line touches the bottom of the bulb, 0.42 + 0.26.
         line(p, u, 0.42, 0.68, 0.58, 0.68, 0.06);
       }},
      {"blocks",
       [](Painter& p, double u, Color) {
         p.rect(0.14 * u, 0.14 * u, 0.34 * u, 0.34 * u);
         p.rect(0.52 * u, 0.52 * u, 0.34 * u, 0.34 * u);
         // The solid pair is filled before the outlined pair is added; in one path all four would
         // get the same treatment.
         p.fill();
         p.rect(0.52 * u, 0.14 * u, 0.34 * u, 0.34 * u);
         p.rect(0.14 * u, 0.52 * u, 0.34 * u, 0.34 * u);
         p.stroke(0.05 * u, false);
       }},
      {"motion",
       [](Painter& p, double u, Color) {
         disc(p, u, 0.66, 0.5, 0.2);
         line(p, u, 0.12, 0.36, 0.4, 0.36, 0.06);
         line(p, u, 0.08, 0.5, 0.38, 0.5, 0.06);
         line(p, u, 0.12, 0.64, 0.4, 0.64, 0.06);
       }},
      {"page",
       [](Painter& p, double u, Color) {
         p.moveTo(0.22 * u, 0.1 * u);
         p.lineTo(0.62 * u, 0.1 * u);
         p.lineTo(0.8 * u, 0.28 * u);
         p.lineTo(0.8 * u, 0.9 * u);
         p.lineTo(0.22 * u, 0.9 * u);
         p.closePath();
         p.stroke(0.06 * u);
         for (double y : {0.45, 0.6, 0.75}) line(p, u, 0.34, y, 0.68, y, 0.045);
       }},
      {"pulse",
       [](Painter& p, double u, Color) {
         p.moveTo(0.06 * u, 0.5 * u);
         p.lineTo(0.3 * u, 0.5 * u);
         p.lineTo(0.4 * u, 0.2 * u);
         p.lineTo(0.55 * u, 0.8 * u);
         p.lineTo(0.65 * u, 0.5 * u);
         p.lineTo(0.94 * u, 0.5 * u);
         p.stroke(0.06 * u);
       }},
      {"drop",
       [](Painter& p, double u, Color) {
         p.moveTo(0.5 * u, 0.1 * u);
         p.curveTo(0.7 * u, 0.4 * u, 0.8 * u, 0.52 * u, 0.8 * u, 0.62 * u);
         // The half circle begins at (0.8, 0.62), where the first curve ends, and stops at (0.2,
         // 0.62), where the next one sets off. A new radius or centre means new curve ends too.
         p.arc(0.5 * u, 0.62 * u, 0.3 * u, 0, kPi);
         p.curveTo(0.2 * u, 0.52 * u, 0.3 * u, 0.4 * u, 0.5 * u, 0.1 * u);
         p.fill();
       }},
      {"drop-spark",
       [](Painter& p, double u, Color) {
         p.moveTo(0.42 * u, 0.16 * u);
         p.curveTo(0.6 * u, 0.42 * u, 0.68 * u, 0.54 * u, 0.68 * u, 0.62 * u);
         // Joins as in drop: 0.42 + 0.26 = 0.68 on the right and 0.16 on the left.
         p.arc(0.42 * u, 0.62 * u, 0.26 * u, 0, kPi);
         p.curveTo(0.16 * u, 0.54 * u, 0.24 * u, 0.42 * u, 0.42 * u, 0.16 * u);
         p.stroke(0.06 * u);
         line(p, u, 0.8, 0.1, 0.8, 0.34, 0.05);
         line(p, u, 0.68, 0.22, 0.92, 0.22, 0.05);
       }},
      {"magnifier",
       [](Painter& p, double u, Color) {
         p.circle(0.42 * u, 0.42 * u, 0.24 * u);
         p.stroke(0.08 * u);
         // The rim crosses the diagonal at 0.42 + 0.24 * 0.707 = 0.59, so the handle starts right
         // at it.
         line(p, u, 0.6, 0.6, 0.84, 0.84, 0.1);
       }},
      {"moon",
       [](Painter& p, double u, Color) {
         ring(p, u, 0.36, 0.07);
         // The left half, from the bottom over the left to the top, the opposite of half-disc.
         p.arc(0.5 * u, 0.5 * u, 0.36 * u, kPi / 2, 3 * kPi / 2);
         p.closePath();
         p.fill();
       }},
      {"sun-half",
       [](Painter& p, double u, Color) {
         p.arc(0.5 * u, 0.66 * u, 0.22 * u, kPi, 2 * kPi);
         p.closePath();
         p.fill();
         for (int i = 0; i < 5; ++i) {
           // Five rays over the upper half, from 180 to 360 degrees in steps of 45.
           double a = kPi + i * kPi / 4;
           line(p, u, 0.5 + 0.3 * std::cos(a), 0.66 + 0.3 * std::sin(a), 0.5 + 0.42 * std::cos(a),
                0.66 + 0.42 * std::sin(a), 0.06);
         }
         line(p, u, 0.1, 0.8, 0.9, 0.8, 0.06);
       }},
      {"triangle",
       [](Painter& p, double u, Color) {
         p.moveTo(0.5 * u, 0.14 * u);
         p.lineTo(0.86 * u, 0.82 * u);
         p.lineTo(0.14 * u, 0.82 * u);
         p.closePath();
         p.stroke(0.07 * u);
       }},
      {"curve",
       [](Painter& p, double u, Color) {
         p.rect(0.12 * u, 0.12 * u, 0.76 * u, 0.76 * u);
         p.stroke(0.04 * u, false);
         p.moveTo(0.12 * u, 0.88 * u);
         p.curveTo(0.45 * u, 0.6 * u, 0.55 * u, 0.2 * u, 0.88 * u, 0.16 * u);
         p.stroke(0.07 * u);
       }},
      {"face",
       [](Painter& p, double u, Color) {
         ring(p, u, 0.38, 0.06);
         disc(p, u, 0.38, 0.42, 0.05);
         disc(p, u, 0.62, 0.42, 0.05);
         // The lower arc, cut by 0.3 radians at both ends, so the smile is less than a half
         // circle.
         p.arc(0.5 * u, 0.54 * u, 0.18 * u, 0.3, kPi - 0.3);
         p.stroke(0.06 * u);
       }},
      {"smear",
       [](Painter& p, double u, Color c) {
         p.setLinearGradient(0.1 * u, 0, 0.9 * u, 0, {{0, {c.r, c.g, c.b, 0}}, {1, c}});
         // A corner radius of 0.16 is half the height, which makes the ends round.
         p.roundedRect(0.1 * u, 0.34 * u, 0.8 * u, 0.32 * u, 0.16 * u);
         p.fill();
       }},
      {"trim",
       [](Painter& p, double u, Color) {
         p.roundedRect(0.1 * u, 0.28 * u, 0.8 * u, 0.44 * u, 0.06 * u);
         p.stroke(0.05 * u);
         p.rect(0.1 * u, 0.28 * u, 0.1 * u, 0.44 * u);
         p.rect(0.8 * u, 0.28 * u, 0.1 * u, 0.44 * u);
         p.fill();
       }},
      {"vignette",
       [](Painter& p, double u, Color c) {
         p.rect(0.1 * u, 0.18 * u, 0.8 * u, 0.64 * u);
         // The frame is stroked before the gradient is set, or its parts nearest the centre would
         // fade with it.
         p.stroke(0.05 * u, false);
         p.setRadialGradient(0.5 * u, 0.5 * u, 0.1 * u, 0.4 * u, {{0, {c.r, c.g, c.b, 0}}, {1, c}});
         p.rect(0.1 * u, 0.18 * u, 0.8 * u, 0.64 * u);
         p.fill();
       }},
      {"glow-leak",
       [](Painter& p, double u, Color c) {
         // Centred towards the upper left with radius 0.7, the glow is cut off by the left and top
         // edges and fades out before the right one, 0.8 away.
         p.setRadialGradient(0.2 * u, 0.3 * u, 0, 0.7 * u, {{0, c}, {1, {c.r, c.g, c.b, 0}}});
         p.paint();
       }},
      {"chroma-rgb",
       [](Painter& p, double u, Color) {
         p.setColor({1, 0.15f, 0.15f, 0.9f});
         p.roundedRect(0.16 * u, 0.2 * u, 0.56 * u, 0.56 * u, 0.08 * u);
         p.stroke(0.07 * u);
         p.setColor({0.15f, 0.4f, 1, 0.9f});
         // The blue outline lies 0.12 right of and 0.06 below the red one and crosses over it.
         p.roundedRect(0.28 * u, 0.26 * u, 0.56 * u, 0.56 * u, 0.08 * u);
         p.stroke(0.07 * u);
       }},
      {"chroma-bleed",
       [](Painter& p, double u, Color c) {
         p.setLinearGradient(0.1 * u, 0, 0.9 * u, 0,
                             {{0, {1, 0.2f, 0.4f, 0.9f}}, {1, {1, 0.2f, 0.4f, 0}}});
         p.rect(0.1 * u, 0.3 * u, 0.8 * u, 0.4 * u);
         p.fill();
         // The solid block goes over the left part of the gradient, up to 0.4, so the pink seems
         // to run out of it.
         p.setColor(c);
         p.rect(0.1 * u, 0.3 * u, 0.3 * u, 0.4 * u);
         p.fill();
       }},
      {"chroma-fringe",
       [](Painter& p, double u, Color) {
         p.setColor({1, 0.15f, 0.15f, 0.9f});
         disc(p, u, 0.44, 0.5, 0.3);
         p.setColor({0.15f, 0.4f, 1, 0.9f});
         disc(p, u, 0.56, 0.5, 0.3);
       }},
      {"grain-mono",
       [](Painter& p, double u, Color) {
         for (int i = 0; i < 4; ++i)
           for (int j = 0; j < 4; ++j) {
             // The same value in all three channels gives grey. (i * 3 + j) % 4 picks 0.2, 0.4,
             // 0.6 or 0.8: i = 1 and j = 2 give 1, so 0.4.
             p.setColor({float(0.2 + 0.2 * ((i * 3 + j) % 4)), float(0.2 + 0.2 * ((i * 3 + j) % 4)),
                         float(0.2 + 0.2 * ((i * 3 + j) % 4)), 1});
             disc(p, u, 0.2 + i * 0.2, 0.2 + j * 0.2, 0.08);
           }
       }},
      {"grain-color",
       [](Painter& p, double u, Color) {
         const Color cs[] = {{0.9f, 0.2f, 0.2f}, {0.2f, 0.8f, 0.3f}, {0.2f, 0.4f, 0.95f}};
         for (int i = 0; i < 4; ++i)
           for (int j = 0; j < 4; ++j) {
             // A step in i moves the index by 1 and a step in j by 2, neither a multiple of 3, so
             // dots side by side differ in colour.
             p.setColor(cs[(i + 2 * j) % 3]);
             disc(p, u, 0.2 + i * 0.2, 0.2 + j * 0.2, 0.08);
           }
       }},
      {"grain-warm",
       [](Painter& p, double u, Color) {
         for (int i = 0; i < 4; ++i)
           for (int j = 0; j < 4; ++j) {
             // Only green varies, through 0.35, 0.45 and 0.55, which shifts the orange from redder
             // to yellower.
             p.setColor({0.85f, float(0.35 + 0.1 * ((i + j) % 3)), 0.1f, 1});
             disc(p, u, 0.2 + i * 0.2, 0.2 + j * 0.2, 0.08);
           }
       }},
      {"presets",
       [](Painter& p, double u, Color) {
         p.roundedRect(0.3 * u, 0.1 * u, 0.56 * u, 0.56 * u, 0.08 * u);
         p.fill();
         p.roundedRect(0.14 * u, 0.3 * u, 0.56 * u, 0.56 * u, 0.08 * u);
         p.stroke(0.06 * u);
       }},
      {"aspect",
       [](Painter& p, double u, Color) {
         p.roundedRect(0.12 * u, 0.24 * u, 0.76 * u, 0.52 * u, 0.06 * u);
         p.fill();
       }},
      {"flip",
       [](Painter& p, double u, Color) {
         p.moveTo(0.44 * u, 0.16 * u);
         p.lineTo(0.44 * u, 0.84 * u);
         p.lineTo(0.1 * u, 0.84 * u);
         p.closePath();
         p.fill();
         // The mirror image across x = 0.5: 0.44 becomes 0.56 and 0.1 becomes 0.9.
         p.moveTo(0.56 * u, 0.16 * u);
         p.lineTo(0.56 * u, 0.84 * u);
         p.lineTo(0.9 * u, 0.84 * u);
         p.closePath();
         p.stroke(0.05 * u);
       }},
      {"rotate",
       [](Painter& p, double u, Color) {
         p.roundedRect(0.14 * u, 0.4 * u, 0.5 * u, 0.46 * u, 0.05 * u);
         p.fill();
         p.arc(0.5 * u, 0.4 * u, 0.3 * u, -kPi, -kPi * 0.15);
         p.stroke(0.06 * u);
         // The arc ends near (0.77, 0.26), inside this arrowhead; changing its end angle means
         // moving the three points.
         p.moveTo(0.88 * u, 0.24 * u);
         p.lineTo(0.76 * u, 0.4 * u);
         p.lineTo(0.68 * u, 0.2 * u);
         p.closePath();
         p.fill();
       }},
  };
  return table;
}

}  // namespace

// The recipe needs a shape; size falls back to 24 by 24 and colour to an opaque dark grey. A
// missing shape throws a JSON error, an unknown one fnd::Error.
Raster makeIcon(const nlohmann::json& recipe) {
  std::string shape = recipe.at("shape");
  auto it = shapes().find(shape);
  if (it == shapes().end()) throw fnd::Error("icon: unknown shape \"" + shape + "\"");
  std::vector<int> size = recipe.value("size", std::vector<int>{24, 24});
  std::vector<float> c = recipe.value("color", std::vector<float>{0.1f, 0.1f, 0.1f, 1});
  // Fewer than three numbers throw through at(); a fourth is alpha, and without it the icon is
  // opaque.
  Color color{c.at(0), c.at(1), c.at(2), c.size() > 3 ? c[3] : 1};
  // at() checks here that size has two entries, which the plain indexing below relies on.
  Painter p(size.at(0), size.at(1));
  double u = std::min(size[0], size[1]);
  // Centres the square: 40 by 24 gives u = 24 and a shift of 8 to the right.
  p.translate((size[0] - u) / 2, (size[1] - u) / 2);
  p.setColor(color);
  // The colour has to be set before this call, since shapes such as check set none themselves.
  it->second(p, u, color);
  return p.raster();
}

}  // namespace tools
