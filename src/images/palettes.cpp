#include "images/palettes.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "base/console_lines.hpp"
#include "base/format.hpp"
#include "base/text.hpp"
#include "images/palette_tables.hpp"
#include "parallel/message.hpp"
#include "state/control.hpp"
#include "state/plotpars.hpp"

namespace orv {
namespace {

using Rgb = std::array<double, 3>;
using Table = std::array<Rgb, 256>;

// Exponent of the grey ramp.
constexpr double gray_gamma = 0.3;


// The smooth cool-warm diverging map: a straight path in the polar form of
// CIELAB (magnitude M, saturation s, hue h) between a blue and a red end of
// equal magnitude, bent through a neutral white at the midpoint. Colour
// conversions use the sRGB primaries and the D65 white (0.9505, 1, 1.089).
namespace coolwarm {

constexpr double white[3] = {0.9505, 1.0, 1.089};
constexpr double pi = std::numbers::pi;

double lab_f_inverse(double t) {
  const double t3 = t * t * t;
  return t3 > 0.008856 ? t3 : (t - 16.0 / 116.0) / 7.787;
}

double srgb_gamma(double c) { return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055; }

Rgb msh_to_rgb(double m, double s, double h) {
  const double l = m * std::cos(s), a = m * std::sin(s) * std::cos(h), b = m * std::sin(s) * std::sin(h);
  const double fy = (l + 16.0) / 116.0, fx = fy + a / 500.0, fz = fy - b / 200.0;
  const double x = white[0] * lab_f_inverse(fx), y = white[1] * lab_f_inverse(fy), z = white[2] * lab_f_inverse(fz);
  const double r = 3.2406 * x - 1.5372 * y - 0.4986 * z;
  const double g = -0.9689 * x + 1.8758 * y + 0.0415 * z;
  const double bl = 0.0557 * x - 0.2040 * y + 1.0570 * z;
  return {srgb_gamma(r), srgb_gamma(g), srgb_gamma(bl)};
}

// Hue of a saturated end seen from an unsaturated point of larger
// magnitude, turned so that the path does not pass through a false hue.
double adjusted_hue(double m, double s, double h, double m_unsat) {
  if (m >= m_unsat) return h;
  const double spin = s * std::sqrt(m_unsat * m_unsat - m * m) / (m * std::sin(s));
  return h > -pi / 3 ? h + spin : h - spin;
}

// Colour at position t (0 to 1) of the map.
Rgb at(double t) {
  double m1 = 80, s1 = 1.08, h1 = -1.1;
  double m2 = 80, s2 = 1.08, h2 = 0.5;
  const double mid = std::max({m1, m2, 88.0});
  if (t < 0.5) {
    m2 = mid, s2 = 0, h2 = 0;
    t = 2 * t;
  } else {
    m1 = mid, s1 = 0, h1 = 0;
    t = 2 * t - 1;
  }
  if (s1 < 0.05 && s2 > 0.05)
    h1 = adjusted_hue(m2, s2, h2, m1);
  else if (s2 < 0.05 && s1 > 0.05)
    h2 = adjusted_hue(m1, s1, h1, m2);
  return msh_to_rgb((1 - t) * m1 + t * m2, (1 - t) * s1 + t * s2, (1 - t) * h1 + t * h2);
}

}  // namespace coolwarm

// Purple-white-orange diverging map: 128 samples from the orange end to the
// purple end, interpolated linearly between these anchors (sample, colour).
struct Anchor {
  double k;
  Rgb c;
};
constexpr double b255 = 1.0 / 255.0;
const std::array<Anchor, 12> puor_anchors = {{
    {0.0, {0.506036, 0.235832, 0.031065}},
    {12.7, {179 * b255, 88 * b255, 6 * b255}},
    {25.4, {224 * b255, 130 * b255, 20 * b255}},
    {38.1, {253 * b255, 184 * b255, 99 * b255}},
    {50.8, {254 * b255, 224 * b255, 182 * b255}},
    {63.0, {0.969166, 0.966859, 0.963629}},
    {64.0, {0.961476, 0.961938, 0.965859}},
    {76.2, {216 * b255, 218 * b255, 235 * b255}},
    {88.9, {178 * b255, 171 * b255, 210 * b255}},
    {101.6, {128 * b255, 115 * b255, 172 * b255}},
    {114.3, {84 * b255, 39 * b255, 136 * b255}},
    {127.0, {0.176471, 0.0, 0.294118}},
}};

Rgb puor_sample(int k) {
  std::size_t i = 1;
  while (i + 1 < puor_anchors.size() && puor_anchors[i].k < k) ++i;
  const Anchor& a = puor_anchors[i - 1];
  const Anchor& b = puor_anchors[i];
  const double w = (k - a.k) / (b.k - a.k);
  return {a.c[0] + w * (b.c[0] - a.c[0]), a.c[1] + w * (b.c[1] - a.c[1]), a.c[2] + w * (b.c[2] - a.c[2])};
}

// The real-valued table of a named palette; false for "jet" (built in
// bytes directly) and for unknown names.
bool real_table(const std::string& name, Table& t) {
  if (name == "gray" || name == "grey") {
    for (int j = 0; j < 256; ++j) {
      const double v = std::pow(j / 255.0, gray_gamma);
      t[j] = {v, v, v};
    }
  } else if (name == "viridis") {
    t = viridis_table;
  } else if (name == "plasma") {
    t = plasma_table;
  } else if (name == "moreland") {
    for (int j = 0; j < 256; ++j) t[j] = coolwarm::at(j / 256.0);
  } else if (name == "puor") {
    // Sample k goes to entry 254 - 2k; odd entries are the mean of their
    // even neighbours; entry 255 is the background.
    for (int k = 0; k < 128; ++k) t[254 - 2 * k] = puor_sample(k);
    for (int j = 1; j <= 253; j += 2)
      for (int c = 0; c < 3; ++c) t[j][c] = 0.5 * (t[j - 1][c] + t[j + 1][c]);
    t[255] = t[254];
  } else {
    return false;
  }
  return true;
}

std::uint8_t to_byte(double v) {
  const long b = std::lround(255.0 * v);
  return static_cast<std::uint8_t>(std::clamp(b, 0L, 255L));
}

}  // namespace

bool build_palette(const std::string& name_in, const std::string& background, Palette& pal) {
  const std::string name = trimmed(name_in);
  if (name == "jet") {
    for (int j = 0; j < 256; ++j) {
      pal[3 * j] = static_cast<std::uint8_t>(std::clamp(3 * j - 255, 0, 255));
      pal[3 * j + 1] = static_cast<std::uint8_t>(std::min({3 * j, 255, 766 - 3 * j}));
      pal[3 * j + 2] = static_cast<std::uint8_t>(j <= 84 ? 255 : std::max(510 - 3 * j, 0));
    }
  } else {
    Table t;
    if (!real_table(name, t)) return false;
    for (int j = 0; j < 256; ++j)
      for (int c = 0; c < 3; ++c) pal[3 * j + c] = to_byte(t[j][c]);
  }
  const std::string bg = trimmed(background);
  const std::uint8_t b = bg == "black" ? 0 : bg == "white" ? 255 : 63;
  pal[765] = pal[766] = pal[767] = b;
  return true;
}

void rgbpal(PaletteSet& pal) {
  for (int i = 1; i <= 3; ++i) {
    const std::string name = trimmed(plotpars.palettes(i));
    console::form(console::always, "(5x,a,i1,a,a,$)", "#", i, ": ", name);
    console::flush(console::always);
    if (!build_palette(name, plotpars.background_colour, pal[i - 1])) ORV_GABORT("rgbpal", "ERROR: Unknown palette!");
  }
  console::text(console::always, "\n");
  console::flush(console::always);
}

}  // namespace orv
