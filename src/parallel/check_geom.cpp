#include "parallel/check_geom.hpp"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <utility>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "base/text.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/settings_writer.hpp"

namespace orv {

namespace {

constexpr double pi = std::numbers::pi;

bool starts_with(const std::string& s, const char* word) { return s.rfind(word, 0) == 0; }

template <class... A>
void say(const A&... items) {
  console::line(console::always, items...);
}

// Limits a value to at most `lim`; a value that is not a number becomes the
// limit. A key given beyond the limit is named with what it became and why.
void limit(double& v, double lim, const std::string& key, const std::string& why) {
  if (v <= lim) return;
  say("WARNING: " + key + " = " + real_text(v) + " is cut to " + real_text(lim) + " (" + why + ")");
  v = lim;
}


// Every process holds the same keys and stops alike; process 0 names the
// key and its value.
[[noreturn]] void refuse(const std::string& key, double v, const std::string& why) {
  ORV_FAIL(collective, "ERROR: " + key + " = " + real_text(v) + " " + why);
}

// Largest cell count along one direction: every count derived from it
// (ghost layers, half-cell steps 2n+1, the Yin-Yang 3n) stays far inside
// 32 bits.
constexpr std::int64_t max_cells_per_direction = std::int64_t{1} << 28;

void check_counts() {
  for (const auto& [key, n] : {std::pair<const char*, int>{"nxtot", grid.nxtot}, {"nytot", grid.nytot},
                               {"nztot", grid.nztot}})
    if (n > max_cells_per_direction)
      ORV_FAIL(collective, "ERROR: " + std::string(key) + " = " + std::to_string(n) + " is too large (at most " +
                 std::to_string(max_cells_per_direction) + " cells along one direction)");
}

// The horizontal extent of the shape as read: an element that the shape
// uses must be positive; it must also be finite unless the shape limits it
// (the limit replaces infinity and NaN there).
void check_aspect_ratio(bool limits_first, bool limits_second) {
  const bool uses[2] = {!control.twod_yz, !control.twod_xz};
  const bool limited[2] = {limits_first, limits_second};
  for (int i = 0; i < 2; ++i) {
    if (!uses[i]) continue;
    const double v = grid.aspect_ratio(i + 1);
    const std::string key = "aspect_ratio(" + std::to_string(i + 1) + ")";
    if (limited[i] ? v <= 0 : !(v > 0 && std::isfinite(v)))
      refuse(key, v, limited[i] ? "must be positive" : "must be positive and finite");
  }
}

void check_depth_scale() {
  if (control.dimensional_units && !(grid.d_dimensional > 0 && std::isfinite(grid.d_dimensional)))
    refuse("d_dimensional", grid.d_dimensional, "must be positive and finite (the domain depth in metres)");
  if (!control.spherical && !control.cylindrical) return;
  // A zero radius puts the bottom wall on the axis or centre, where the
  // metric terms of the curvilinear equations divide by zero: the first
  // Stokes residual would not be finite.
  // A radius in the other unit system's unit is named with the other such
  // keys after this check (key_units).
  if (!(grid.r_cmb > 0 && std::isfinite(grid.r_cmb)))
    refuse("r_cmb", grid.r_cmb, "must be positive and finite");
}

void set_minus_letter(std::string& bc, char c) {
  if (bc.empty()) bc = " ";
  bc[0] = c;
}

}  // namespace

void check_geom() {
  auto& control = writable(orv::control);
  auto& grid = writable(orv::grid);
  auto& bcs = writable(orv::bcs);
  say();
  say("********** Geometry **********");
  check_counts();

  control.cartesian = control.cylindrical = control.spherical = control.yinyang = control.axisymmetric = false;
  grid.nbtot = 1;
  control.twod_xz = grid.nytot == 1;
  control.twod_yz = grid.nxtot == 1;
  if (control.twod_xz && control.twod_yz) ORV_FAIL(collective, "ERROR: nx,ny both 1");

  const std::string& s = grid.shape;
  if (starts_with(s, "yinyang") || starts_with(s, "YinYang") || starts_with(s, "yin-yang") ||
      starts_with(s, "Yin-Yang")) {
    control.spherical = control.yinyang = true;
    grid.nbtot = 2;
  } else if (starts_with(s, "spherical") || starts_with(s, "Spherical")) {
    control.spherical = true;
    if (!control.twod_xz && !control.twod_yz && grid.aspect_ratio(1) >= pi && grid.aspect_ratio(2) >= 2 * pi) {
      say("WARNING: whole sphere so using YIN-YANG grid");
      control.yinyang = true;
      grid.nbtot = 2;
    }
  } else if (starts_with(s, "cylindrical") || starts_with(s, "Cylindrical")) {
    control.cylindrical = true;
  } else if (starts_with(s, "axisymmetric") || starts_with(s, "Axisymmetric")) {
    control.axisymmetric = control.cartesian = true;
  } else if (starts_with(s, "cartesian") || starts_with(s, "Cartesian")) {
    control.cartesian = true;
  } else {
    // Every process writes the error line; process 0 adds the value and the choices.
    const std::string error = "ERROR: Unrecognized shape";
    if (fatal_world_rank() != 0) {
      console::text(console::each_always, error + '\n');
      console::flush(console::each_always);
    }
    ORV_FAIL(collective, error + "\nshape = '" + trimmed(s) +
                             "' is none of 'cartesian', 'cylindrical', 'axisymmetric', 'spherical', 'yinyang' "
                             "(also 'Cartesian', 'Cylindrical', 'Axisymmetric', 'Spherical', 'YinYang', "
                             "'yin-yang', 'Yin-Yang')");
  }

  grid.xyplus1 = control.yinyang;
  grid.yy_minoverlap = grid.yy_minoverlap && control.yinyang;

  // The axisymmetric mode is a 2-D x-z run whatever nytot was given: it
  // takes the 2-D x-z anti-squeeze rule and settings below.
  if (control.axisymmetric) {
    if (control.twod_yz) ORV_FAIL(collective, "ERROR: nx,ny both 1");
    control.twod_xz = true;
  }

  if (!(control.twod_yz || (control.twod_xz && control.cartesian))) grid.anti_squeeze = false;
  if (grid.anti_squeeze && control.twod_xz) {
    grid.anti_squeeze_vrc_theta = 1.5;
    grid.anti_squeeze_vrc_phi = 0;
    grid.anti_squeeze_vrc_r = 0.5;
    grid.anti_squeeze_divvc_xtheta = 0.5;
    grid.anti_squeeze_divvc_yphi = 0;
    grid.anti_squeeze_divvc_zr = 0.5;
  } else if (grid.anti_squeeze && control.twod_yz) {
    grid.anti_squeeze_vrc_theta = 0;
    grid.anti_squeeze_vrc_phi = 1.5;
    grid.anti_squeeze_vrc_r = 0.5;
    grid.anti_squeeze_divvc_xtheta = 0;
    grid.anti_squeeze_divvc_yphi = 0.5;
    grid.anti_squeeze_divvc_zr = 0.5;
  } else {
    grid.anti_squeeze_vrc_theta = 1;
    grid.anti_squeeze_vrc_phi = 1;
    grid.anti_squeeze_vrc_r = 0;
    grid.anti_squeeze_divvc_xtheta = 1.0 / 3;
    grid.anti_squeeze_divvc_yphi = 1.0 / 3;
    grid.anti_squeeze_divvc_zr = 1.0 / 3;
  }

  if (control.axisymmetric) {
    say("  Axisymmetric mode - force 2D");
    grid.nytot = 1;
    set_minus_letter(bcs.x_bc, 'r');
  }

  if (control.twod_xz) {
    if (control.spherical)
      say("  Spherical axisymmetric geometry");
    else if (grid.anti_squeeze)
      say("  Two-dimensional Cartesian (Xz) geometry with ANTI-SQUEEZE");
    else
      say("  Two-dimensional Cartesian (Xz) geometry");
    grid.aspect_ratio(2) = grid.aspect_ratio(1) / grid.nxtot;
    if (grid.theta_position == "default") grid.theta_position = "pole";
    bcs.y_bc = "rr";
  } else if (control.twod_yz) {
    if (control.spherical)
      say(grid.anti_squeeze ? "  Spherical annulus geometry with ANTI-SQUEEZE" : "  Spherical annulus geometry");
    else
      say(grid.anti_squeeze ? "  Two-dimensional Cartesian (Yz) geometry with ANTI_SQUEEZE"
                            : "  Two-dimensional Cartesian (Yz) geometry");
    grid.aspect_ratio(1) = grid.aspect_ratio(2) / grid.nytot;
    grid.theta_position = "equator_centered";
    bcs.x_bc = "rr";
  }

  if (!control.yinyang) check_aspect_ratio(control.spherical || control.cylindrical, control.spherical);
  check_depth_scale();

  if (control.spherical) {
    if (!control.twod_xz && !control.twod_yz) say("****3D Spherical geometry");
    // The Yin-Yang grid sets both below. A slice with nytot = 1 runs along
    // the colatitude from pole to pole: the full ring of an annulus runs
    // along the longitude (nxtot = 1).
    if (!control.yinyang) {
      limit(grid.aspect_ratio(1), pi, "aspect_ratio(1)",
            control.twod_xz ? "the colatitude spans at most pi: with nytot = 1 this slice reaches from pole to "
                              "pole; a full annulus is nxtot = 1 with aspect_ratio(2) = 6.283185307179586"
                            : "the colatitude spans at most pi");
      limit(grid.aspect_ratio(2), 2 * pi, "aspect_ratio(2)", "the longitude spans at most 2 pi");
    }
    if (control.yinyang) {
      if (control.twod_xz || control.twod_yz) ORV_FAIL_EACH("ERROR: 2D not compatible with yinyang");
      say(grid.yy_minoverlap ? "   - Yin-Yang minimum overlap grid" : "   - Yin-Yang full overlap grid");
      // The overlap tables pair each ghost cell with a cell of the other
      // block; an odd count leaves ghost cells without a source.
      if (grid.nxtot % 2 != 0)
        ORV_FAIL(collective, "ERROR: nxtot = " + std::to_string(grid.nxtot) + " must be even for the Yin-Yang grid");
      // In 64 bits; check_counts keeps 3*nxtot inside 32 bits.
      const std::int64_t nytot = 3 * std::int64_t{grid.nxtot};
      if (grid.nytot != nytot) {
        say("    - setting nytot=3*nxtot");
        grid.nytot = static_cast<int>(nytot);
      }
      say("    - setting aspect ratios to pi/2 and 3*pi/2");
      grid.aspect_ratio(1) = pi / 2;
      grid.aspect_ratio(2) = 3 * pi / 2;
      bcs.x_bc = "yy";
      bcs.y_bc = "yy";
      grid.theta_position = "equator_centered";
    } else {
      if (bcs.x_bc != "rr") say("INFORMATION: Setting theta boundaries to reflecting");
      bcs.x_bc = "rr";
      if (grid.theta_position == "default") grid.theta_position = "equator_centered";
    }
  } else if (control.cylindrical) {
    say("  Cylindrical geometry");
    limit(grid.aspect_ratio(1), 2 * pi, "aspect_ratio(1)", "the angle of a cylinder spans at most 2 pi");
  } else {
    say("  Cartesian geometry");
  }

  if (control.dimensional_units) {
    grid.domain_depth = grid.d_dimensional;
    grid.d_dimensional = 1;
  } else {
    grid.domain_depth = 1;
  }
  say();
}

}  // namespace orv
