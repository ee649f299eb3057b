/*
 * Decides which material a new tracer starts as from its position, then hands the record to
 * add_tracer. determine_type_and_add_tracer tries its region rules in a fixed order; the first
 * match stores one tracer and returns, so reordering rules changes the result where regions
 * overlap. The region tests read the shared run parameters and change none of them. The chosen
 * code goes into slot 0 of the caller's template, where fill_ttype_oxides replaces it in oxide
 * mode.
 */
#include "tracers/tracer_types.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "base/fatal.hpp"
#include "base/text.hpp"
#include "conditions/slab_geometry.hpp"
#include "material/material_messages.hpp"
#include "parallel/cell_random.hpp"
#include "parallel/utilities.hpp"
#include "parallel/yinyang_tables.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/contstuff.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/init.hpp"
#include "state/phase_change.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"
#include "state/viscostuff.hpp"
#include "tracers/tracer_continents.hpp"

namespace orv {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double tan30 = 0.5773502691896257;
constexpr double unit_strain[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Measured from the top of the domain, so with an air layer it includes the air; callers add or
// subtract bcs.air_thickness to get depth below the surface.
double depth_of(double z) { return grid.domain_depth - z; }

// Mixture a*p + (1-a)*q of two oxide vectors.
std::array<double, 4> mix(double a, const FArray<double, 1>& p, const FArray<double, 1>& q) {
  std::array<double, 4> r{};
  for (int i = 0; i < 4; ++i) r[i] = a * p(i + 1) + (1 - a) * q(i + 1);
  return r;
}

// The weight of the second term is 0, so this only copies the 1-based p into the 0-based array
// that store_with takes.
std::array<double, 4> oxides(const FArray<double, 1>& p) { return mix(1.0, p, p); }

}  // namespace

bool weak_init(double x, double y, double z) {
  static_cast<void>(y);
  const tracerstuff_t& t = tracerstuff;
  const double depth = depth_of(z);
  // Also true for points inside the air, which is why the air rule has to run before this test.
  const bool in_crust = t.tracers_weakcrust && depth < t.d_crust + bcs.air_thickness;
  bool weak = false;
  if (t.tracers_weakfault) {
    const double d = depth - bcs.air_thickness;
    // The fault dips at 30 degrees towards lower x: a point 10 deeper moves the right edge xf by
    // 10 / tan30, about 17.3.
    const double xf = grid.domain_width(1) / 2 - d / tan30;
    weak = xf - viscostuff.weak_dx <= x && x <= xf && depth <= bcs.air_thickness + viscostuff.weak_dz;
  }
  return weak || in_crust;
}

bool prim_init(double x, double y, double z) {
  const tracerstuff_t& t = tracerstuff;
  if (trimmed(t.imode_primordial) == "sphere") {
    double dz = z - (grid.domain_depth - t.d_primordial);
    // Lowers the sphere's centre by half the air thickness.
    if (bcs.air_layer) dz += bcs.air_thickness / 2;
    const double dx = control.twod_yz ? 0.0 : x - grid.domain_width(1) / 2;
    const double dy = control.twod_xz ? 0.0 : y - grid.domain_width(2) / 2;
    // r_primordial is halved, so it acts as a diameter: 200 accepts points closer than 100 to the
    // centre.
    return dx * dx + dy * dy + dz * dz < (t.r_primordial / 2) * (t.r_primordial / 2);
  }
  return z <= t.d_primordial;
}

bool continent_init(double x, double y, double z, int ib) {
  const contstuff_t& c = contstuff;
  if (!tracerstuff.continental_crust) return false;
  // Air points have a negative depth here and pass; with an air layer the caller has already typed
  // them as air.
  if (depth_of(z) - bcs.air_thickness > c.cont_thickness) return false;
  for (int i = 1; i <= c.ncont; ++i) {
    const double cx = c.cont_startpos(1, i), cy = c.cont_startpos(2, i);
    double dist = 0;
    if (control.spherical) {
      double th = control.twod_yz ? pi / 2 : x + grid.theta0, ph = y + grid.phi0;
      // The centres below are used without conversion, so points of block 2 must first be brought
      // into the same angles.
      if (ib == 2) {
        double t1 = 0, p1 = 0;
        yintoyang(th, ph, t1, p1);
        th = t1;
        ph = p1;
      }
      const double tc = cx + grid.theta0, pc = cy + grid.phi0;
      const double cosd = std::cos(th) * std::cos(tc) + std::sin(th) * std::sin(tc) * std::cos(ph - pc);
      // Rounding can push cosd just past 1 for a point at the centre; acos would then give NaN and
      // the point would be missed. The distance is an angle here, so cont_radius is in radians,
      // but a length in the Cartesian branch.
      dist = std::acos(std::clamp(cosd, -1.0, 1.0));
    } else {
      double dx = control.twod_yz ? 0.0 : std::abs(x - cx);
      double dy = control.twod_xz ? 0.0 : std::abs(y - cy);
      // Takes the shorter way round: with width 100, x = 95 and cx = 5, the 90 becomes 10.
      if (bcs.x_periodic) dx = std::min(dx, grid.domain_width(1) - dx);
      if (bcs.y_periodic) dy = std::min(dy, grid.domain_width(2) - dy);
      dist = std::sqrt(dx * dx + dy * dy);
    }
    if (dist <= c.cont_radius(i)) return true;
  }
  return false;
}

bool metal_init(double x, double y, double z, int ib) {
  const tracerstuff_t& t = tracerstuff;
  // The mode decides what d_metal means: a diameter for the sphere, a thickness for the layers,
  // and the chance of being metal for random.
  const std::string mode = trimmed(t.imode_metal);
  if (mode == "sphere") {
    if (ib != 1) return false;
    double dx = control.twod_yz ? 0.0 : x - grid.domain_width(1) / 2;
    double dy = control.twod_xz ? 0.0 : y - grid.domain_width(2) / 2;
    if (control.spherical) {
      // Turns angular offsets into lengths at the point's own radius, so they can be combined with
      // dz.
      dx *= grid.r_cmb + z;
      dy *= grid.r_cmb + z;
    }
    double dz = z - grid.domain_depth / 2;
    if (bcs.air_layer) dz += bcs.air_thickness / 2;
    return dx * dx + dy * dy + dz * dz < (t.d_metal / 2) * (t.d_metal / 2);
  }
  if (mode == "top_layer") return t.d_metal >= grid.domain_depth - z;
  if (mode == "bottom_layer") return t.d_metal >= z;
  // Keyed by the point itself, so the choice is the same on any layout.
  if (mode == "random")
    return keyed_uniform(noise_stream::tracer_type, {ib, position_key(x), position_key(y), position_key(z)}) <= t.d_metal;
  ORV_FAIL(collective, "unrecognised imode_metal");
}

void fill_ttype_oxides(TracerTemplate& tmpl, const double* ox) {
  const tracerstuff_t& t = tracerstuff;
  if (!t.oxides_compositions) return;
  if (std::abs(1 - (ox[0] + ox[1] + ox[2] + ox[3])) > 1e-5)
    ORV_FAIL(local, "ERROR in fill_ttype_oxides: oxide fractions do not sum to 1.0");
  static const char* const negative[4] = {"ERROR in fill_ttype_oxides: f_SiO2<0.0", "ERROR in fill_ttype_oxides: f_MgO<0.0",
                                          "ERROR in fill_ttype_oxides: f_FeO<0.0", "ERROR in fill_ttype_oxides: f_XO<0.0"};
  for (int i = 0; i < 4; ++i)
    if (ox[i] < 0.0) ORV_FAIL(local, negative[i]);
  // A SiO2 fraction of 0.5 gives 0.5, or 2.5 for a molten start; composition_shares takes the 2
  // off again. XO is not stored, since that function recovers it as the remainder, which relies on
  // the sum check above.
  tmpl[0] = ox[0] + (t.tracers_start_molten ? 2.0 : 0.0);
  tmpl[t.mgopos - t.typepos] = ox[1];
  tmpl[t.feopos - t.typepos] = ox[2];
}

void determine_type_and_add_tracer(TracerStore& ts, double x, double y, double z, int ib, TracerTemplate& tmpl) {
  const tracerstuff_t& t = tracerstuff;
  const bool molten = t.tracers_start_molten;
  // Codes for harzburgite, basalt and metal. composition_shares reads 0 to 1 as solid with that
  // basalt share, 2 to 3 as the same for melt, and 16 to 17 as metal with its molten share, so b
  // must stay h + 1.
  const double h = molten ? 2 : 0, b = molten ? 3 : 1, m = molten ? 17 : 16;
  const double fr = phase_change.basalt_frac_ref;
  const double depth = depth_of(z);
  double& type = tmpl[0];
  type = h;
  int contnr = 0;
  // Captures by reference, so later changes to type and contnr reach the stored tracer.
  auto store = [&]() { add_tracer(ts, x, y, z, ib, tmpl.data(), unit_strain, contnr); };
  auto store_with = [&](double ty, const std::array<double, 4>& ox) {
    type = ty;
    fill_ttype_oxides(tmpl, ox.data());
    store();
  };

  if (control.chem_bm1) {
    if (control.dimensional_units) ORV_FAIL(collective, "dimensional & chem_bm1 not compatible");
    if (z > 0.02 * std::cos(pi * x / 0.9142) + 0.2) type = 0;
    store();
    return;
  }
  if (init.imode_t.substr(0, 4) == "slab") {
    double w = 0;
    // From w_crust on, the type starts at fr - 0.2 and rises linearly: fr - 0.1 at 6 w_crust and
    // fr at 11 w_crust, where min holds it.
    const double g = slabd(x, y, z, w);
    if (g > 0 && g < t.w_crust)
      type = 1;
    else if (g >= t.w_crust)
      type = std::min(fr, fr - 0.2 * (1 - 0.1 * (g / t.w_crust - 1)));
    else
      type = fr;
    // Overrides the slab near the bottom. With d_crust = -10 and fr = 0.2, the type falls from 1
    // at z = 0 through 0.6 at z = 5 towards 0.2 at z = 10.
    if (std::abs(t.d_crust) > z) type = t.d_crust < 0 ? 1 - z / std::abs(t.d_crust) * (1 - fr) : 0.8;
    store();
    return;
  }
  // The continent code of tracer continents, used below the air, weak,
  // primordial and continental-crust rules.
  const int cont_code =
      control.cont_tracers && t.imode_tra.substr(0, 10) == "continents" ? cont_init_tr(x, y, z, ib) : 0;
  if (bcs.air_layer) {
    if (comppars.imode_comp.substr(0, 12) == "Benchmark_fs") {
      const std::string fcase = comppars.imode_comp.substr(12, 6);
      if (fcase == "_case1") {
        if (z < 600000)
          type = 0;
        else
          type = z <= 7000 * std::cos(2 * pi * y / grid.domain_width(2)) + 700000 ? 1 : 6;
      } else if (fcase == "_case2") {
        double l = y - grid.domain_width(2) / 2;
        // Converts the angle to a length at the height of the sphere's centre, 300000.
        if (control.spherical) l *= 300000 + grid.r_cmb;
        if (z > 700000)
          type = 6;
        else if (z > 600000)
          type = 1;
        else
          type = std::sqrt(l * l + (z - 300000) * (z - 300000)) <= 50000 ? 7 : 0;
      } else {
        ORV_FAIL(collective, "Unrecognised FS benchmark case: " + fcase);
      }
      store();
      return;
    }
    if (depth <= bcs.air_thickness) {
      type = 6;
      store();
      return;
    }
  }
  if ((t.tracers_weakcrust || t.tracers_weakfault) && weak_init(x, y, z)) return store_with(b, oxides(t.oxides_basalt));
  if (t.primordial_layer && prim_init(x, y, z)) return store_with(7, oxides(t.oxides_prim));
  if (t.continental_crust && !contstuff.cont_crust && continent_init(x, y, z, ib))
    return store_with(8, oxides(t.oxides_ccrust));
  // The code packs the continent number in thousands and the type below: 2013 gives type 13 on
  // continent 2.
  if (cont_code > 1000) {
    type = cont_code % 1000;
    contnr = cont_code / 1000;
    store();
    return;
  }
  if (t.metal && metal_init(x, y, z, ib)) {
    type = m;
    store();
    return;
  }
  // Returns for every point that gets here, so the crust settings below have no effect in these
  // modes.
  if (t.basalt_harzburgite || refstat.phase_assemblage_varies_with_c || refstat.perplex_properties)
    return store_with(h + fr, mix(fr, t.oxides_basalt, t.oxides_harz));
  if (t.d_crust > 0) {
    if (depth <= t.d_crust + bcs.air_thickness) return store_with(b, oxides(t.oxides_basalt));
    return store_with(h, oxides(t.oxides_harz));
  }
  if (t.w_crust != 0) {
    // Basalt share across a linear ramp centred on height |d_crust|. With |d_crust| = 10 and
    // w_crust = 2 it is 1 at z = 8, 0.5 at 10 and 0 at 12; a negative w_crust reverses the
    // direction.
    const double mm = 0.5 - (z - std::abs(t.d_crust)) / (2 * t.w_crust);
    if (mm >= 1) return store_with(b, oxides(t.oxides_basalt));
    if (mm <= 0) return store_with(h, oxides(t.oxides_harz));
    return store_with((1 - mm) * h + mm * b, mix(mm, t.oxides_basalt, t.oxides_harz));
  }
  // Reached when d_crust is not positive and w_crust is 0: the whole background is basalt.
  store_with(b, oxides(t.oxides_basalt));
}

}  // namespace orv
