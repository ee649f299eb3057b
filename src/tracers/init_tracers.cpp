#include "tracers/init_tracers.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/text.hpp"
#include "material/density.hpp"
#include "tracers/tracer_file.hpp"
#include "material/material_messages.hpp"
#include "parallel/cell_random.hpp"
#include "parallel/message.hpp"
#include "parallel/utilities.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/contstuff.hpp"
#include "state/control.hpp"
#include "state/grainsizeparameters.hpp"
#include "state/grid.hpp"
#include "state/io.hpp"
#include "state/phase_change.hpp"
#include "state/plotpars.hpp"
#include "state/refstat.hpp"
#include "state/settings_writer.hpp"
#include "state/tracerstuff.hpp"
#include "tracers/tracer_checks.hpp"
#include "tracers/tracer_continents.hpp"
#include "tracers/tracer_exchange.hpp"
#include "tracers/tracer_layout.hpp"
#include "tracers/tracer_types.hpp"
#include "tracers/tracers_to_fields.hpp"

namespace orv {
namespace {

// Announces the material switches and switches tracers_everywhere on for
// those that need typed tracers.
void announce_materials() {
  tracerstuff_t& t = writable(tracerstuff);
  auto need_everywhere = [&](const char* why) {
    if (!t.tracers_everywhere) say0(std::string("    - WARNING: turning on tracers_everywhere mode because ") + why);
    t.tracers_everywhere = true;
  };
  if (bcs.air_layer) {
    say0("  Tracers track air layer");
    need_everywhere("of air_layer");
  } else {
    // Without an air layer no depth below the top counts as air.
    writable(bcs).air_thickness = 0;
  }
  if (t.basalt_harzburgite) {
    say0(t.oxides_compositions ? "  Tracers track SiO2" : "  Tracers track basalt-harzburgite");
    need_everywhere("of basalt_harzburgite");
  }
  if (t.primordial_layer) {
    say0("  Tracers track primordial layer");
    need_everywhere("of primordial_layer");
  }
  if (t.continental_crust) {
    say0("  Tracers track continental crust");
    need_everywhere("of continental_crust");
  }
  if (control.cont_tracers) {
    const contstuff_t& c = contstuff;
    say0("  Tracers track Archean cratons");
    if (c.cont_crust) say0("  Tracers track continental crust");
    if (c.phanerozoic_belts || c.phanerozoic_sutures) say0("  Tracers track phanerozoic belts");
    if (c.proterozoic_belts || c.proterozoic_sutures) say0("  Tracers track proterozoic belts");
    need_everywhere("of tracer continents");
  }
  if (t.metal) {
    say0("  Tracers track metal");
    need_everywhere("of metal");
  }
  if (t.track_grainsize) {
    say0("  Tracers track grain size");
    if (grainsizeparameters.gs_twophases) {
      say0("  Tracers track grain size 2");
      say0("  Tracers track grain size interface curvature");
    }
    need_everywhere("tracking grain size");
  }
  const std::pair<bool, const char*> elements[] = {
      {t.traceelement_hpe, "tracking heat production"},     {t.traceelement_water, "tracking water"},
      {t.traceelement_carbon, "tracking carbon"},           {t.traceelement_nitrogen, "tracking nitrogen"},
      {t.traceelement_k_ar, "tracking K40 and Ar36,40"},    {t.traceelement_sm_nd, "tracking Sm147 and Nd144,143"},
      {t.traceelement_u_th_pb_he, "tracking U, Th, Pb, He"}};
  for (const auto& [on, why] : elements)
    if (on) need_everywhere(why);
}

// Mean compositions of the tracer region of mass m_total.
void mean_compositions(double m_total) {
  tracerstuff_t& t = writable(tracerstuff);
  comppars_t& cp = writable(comppars);
  const double w1 = grid.domain_width(1), w2 = grid.domain_width(2), dd = grid.domain_depth;
  const double air = bcs.air_layer ? bcs.air_thickness : 0.0;
  if (!t.tracers_everywhere) {
    cp.prim_mean = 0;
    t.c_mass = m_total;
    cp.basalt_mean = m_total / refstat.global_mass;
    cp.ccrust_mean = 0;
    return;
  }
  double zb = 0;
  cp.prim_mean = 0;
  if (t.primordial_layer) {
    cp.prim_mean = tramasstotal(w1, w2, t.d_primordial, 0, 0) / m_total;
    zb = t.d_primordial;
  }
  if (!control.melting && !refstat.phase_assemblage_varies_with_c && !refstat.perplex_properties) {
    double zt = 0;
    if (t.tracers_weakcrust) {
      zb = dd - t.d_crust - air;
      zt = zb + t.d_crust;
    } else {
      zt = std::max(t.d_crust, zb);
      if (bcs.air_layer && dd - air < zt) zt = dd - air;
    }
    t.c_mass = tramasstotal(w1, w2, zt - zb, 0, zb);
  } else {
    const double zt = dd - air;
    t.c_mass = tramasstotal(w1, w2, zt - zb, 0, zb) * phase_change.basalt_frac_ref;
  }
  cp.basalt_mean = t.c_mass / m_total;
  cp.ccrust_mean = 0;
  if (control.cont_tracers && contstuff.cont_crust) {
    cp.ccrust_mean = cont_crust_masstotal() / m_total;
    if (control.spherical) say0("CAUTION: Check crustal mean carefully!");
    say0("Ccrust_mean =", cp.ccrust_mean, " Total tracer mass = ", m_total);
  }
}

struct Placement {
  double w1, w2, d;               // region in grid coordinates
  std::vector<double> orho_int;   // 1/density integral (compressible runs only)
};

void place(TracerStore& ts, const Placement& p, double x, double y, double z, int ib, TracerTemplate& tmpl) {
  trpos_eqvol_transform(x, 0, p.w1, z, 0, p.d);
  if (control.compressible) z = z_equal_tr_per_dens(z, p.d, p.orho_int);
  determine_type_and_add_tracer(ts, x, y, z, ib, tmpl);
}

// Candidate k of block ib draws its three coordinates from the placement
// stream keyed by (block, candidate, coordinate): every process walks the
// same candidates with the same numbers and keeps those it owns, so the
// tracers are the same, and as many as requested, on any layout.
void place_random(TracerStore& ts, const Placement& p, TracerTemplate& tmpl) {
  for (int ib = 1; ib <= grid.nbtot; ++ib) {
    const int n = ts.ntrg(ib);
    for (int k = 0; k < n; ++k) {
      auto draw = [&](double hi, int c) { return keyed_randrange(0, hi, noise_stream::tracer_placement, {ib, k, c}); };
      double x = draw(p.w1, 0), y = draw(p.w2, 1);
      const double z = draw(p.d, 2);
      if (control.twod_yz) x = 0;
      if (control.twod_xz) y = 0;
      place(ts, p, x, y, z, ib, tmpl);
    }
  }
  update_ntrg(ts);
}

// Lattice placement; returns the number of lattice points of all blocks.
void place_lattice(TracerStore& ts, const Placement& p, double m_total, TracerTemplate& tmpl) {
  tracerstuff_t& t = writable(tracerstuff);
  const bool yz = control.twod_yz, xz = control.twod_xz;
  const bool curved = control.spherical || control.cylindrical;
  const double wp1 = curved ? p.w1 * grid.gl.radmean : p.w1, wp2 = curved ? p.w2 * grid.gl.radmean : p.w2;
  const double n = ts.ntrg(1);
  int nx = 1, ny = 1, nz = 1;
  double s = 0;
  if (xz) {
    s = std::sqrt(wp1 * p.d / n);
    nx = static_cast<int>(wp1 / s);
  } else if (yz) {
    s = std::sqrt(wp2 * p.d / n);
    ny = static_cast<int>(wp2 / s);
  } else {
    s = std::pow(wp1 * wp2 * p.d / n, 0.3333333333333333);
    nx = static_cast<int>(wp1 / s);
    ny = static_cast<int>(wp2 / s);
  }
  nz = static_cast<int>(p.d / s);
  nx = std::max(nx, 1);
  ny = std::max(ny, 1);
  nz = std::max(nz, 1);
  const double dx = yz ? 0.0 : p.w1 / nx, dy = xz ? 0.0 : p.w2 / ny, dz = p.d / nz;
  for (int ib = 1; ib <= grid.nbtot; ++ib) ts.ntrg(ib) = nx * ny * nz;
  int sum = 0;
  for (int ib = 1; ib <= grid.nbtot; ++ib) sum += ts.ntrg(ib);
  say0("  Adjusting #tracers from ", t.ntracers, " to", sum);

  const std::string mode = padded(t.imode_tra, 20);
  const bool jitter = mode.substr(4, 4) == "+ran" || mode.substr(10, 4) == "+ran";
  const double jx = jitter && !yz ? dx : 0.0, jy = jitter && !xz ? dy : 0.0, jz = jitter ? dz : 0.0;

  for (int iz = 0; iz < nz; ++iz) {
    const double zc = (iz + 0.5) * dz;
    double xs = dx / 2;
    if (jx == 0 && !yz) xs = iz % 2 == 1 ? dx / 4 + dx / 2 : dx / 4;
    for (int iy = 0; iy < ny; ++iy) {
      double yc = (iy + 0.5) * dy;
      if (jy == 0 && !xz) yc += iz % 2 == 1 ? dx / 4 : -dx / 4;
      for (int ix = 0; ix < nx; ++ix)
        for (int ib = 1; ib <= grid.nbtot; ++ib) {
          // The jitter of a lattice point comes from the placement stream
          // keyed by the point itself, the same on every process.
          auto jitter = [&](double w, int c) {
            return keyed_randrange(-w / 2, w / 2, noise_stream::tracer_placement, {ib, iz, iy, ix, c});
          };
          const double x = xs + ix * dx + jitter(jx, 0);
          const double y = yc + jitter(jy, 1);
          const double z = zc + jitter(jz, 2);
          place(ts, p, x, y, z, ib, tmpl);
        }
    }
  }
  check_ntrl(ts);
  update_ntrg(ts);
  int total = 0;
  for (int ib = 1; ib <= grid.nbtot; ++ib) total += ts.ntrg(ib);
  t.tracer_ideal_mass = m_total / total;
  if (control.axisymmetric) t.tracer_ideal_mass *= p.w1;
}

}  // namespace

void trpos_eqvol_transform(double& x, double x0, double x1, double& z, double z0, double z1) {
  const double rc = grid.r_cmb;
  if (control.cylindrical) {
    const double d = rc + z0;
    z = std::sqrt(d * d + (z - z0) / (z1 - z0) * ((rc + z1) * (rc + z1) - d * d)) - d;
  } else if (control.spherical) {
    const double e = rc + z0;
    z = std::cbrt(e * e * e + (z - z0) / (z1 - z0) * (std::pow(rc + z1, 3) - e * e * e)) - e;
    const double a = std::cos(x0 + grid.theta0), b = std::cos(x1 + grid.theta0);
    x = std::acos(a - (a - b) * (x - x0) / (x1 - x0)) - (x0 + grid.theta0);
  } else if (control.axisymmetric) {
    x = std::sqrt(x * x1);
  }
}

void init_tracers(TracerStore& ts) {
  tracerstuff_t& t = writable(tracerstuff);
  ts.budget = TracerBudget{};
  if (!control.tracers) {
    t.tracers_temperature = t.basalt_harzburgite = t.tracers_timemelt = false;
    writable(plotpars).tra_plot = false;
    return;
  }
  const geominfo& g = grid.gl;
  t.tracers_timemelt = t.tracers_timemelt && control.melting;
  // The tracer count in 64 bits: a per-cell count times a large grid, or a
  // huge ntracers, would leave the 32-bit range of the counts and storage
  // sizes derived from it; none or a negative count leaves no storage.
  constexpr std::int64_t max_tracers = std::int64_t{1} << 28;
  if (t.ntracers_per_cell > 0) {
    const std::int64_t n = std::int64_t{t.ntracers_per_cell} * grid.nxtot * grid.nytot * grid.nztot * grid.nbtot;
    if (n > max_tracers)
      ORV_FAIL(collective, "ERROR: ntracers_per_cell = " + std::to_string(t.ntracers_per_cell) + " gives " +
                 std::to_string(n) + " tracers, more than " + std::to_string(max_tracers));
    t.ntracers = static_cast<int>(n);
  } else if (t.ntracers < 1 || t.ntracers > max_tracers) {
    ORV_FAIL(collective, "ERROR: ntracers = " + std::to_string(t.ntracers) + " must be at least 1 and at most " +
               std::to_string(max_tracers));
  }
  const std::string mode = padded(t.imode_tra, 20);
  say0("Initializing tracers : ", mode, t.ntracers);

  if (control.axisymmetric && mode.substr(0, 4) != "even")
    ORV_FAIL(collective, "imode_tra=even not compatible with axisymmetric");
  build_buoyancy_ratios();
  announce_materials();
  build_tracer_layout();
  // Nothing outgassed yet (a tracer file read below brings its own amounts).
  ts.budget.outgassed_amount.allocate(Range{1, t.ntraceelements});
  ts.budget.outgassed_amount.fill(0.0);
  // The melting record and the surface-age slots exist only on typed
  // tracers (tracers_everywhere).
  if (t.tracers_timemelt && t.nmeltpos == 0) ORV_FAIL(collective, "ERROR: tracers_timemelt needs tracers_everywhere=.true.");
  if (t.tracers_surfage && t.agepos == 0) ORV_FAIL(collective, "ERROR: tracers_surfage needs tracers_everywhere=.true.");

  const double w1 = grid.domain_width(1), w2 = grid.domain_width(2);
  const double d_region = t.tracers_everywhere ? grid.domain_depth : t.d_crust;
  const double m_total = tramasstotal(w1, w2, d_region, 0, 0);
  int nmax = tracer_storage_size(t.ntracers, d_region);
  gihigh(&nmax, 1, g);
  say0("  Tracer storage per node =", nmax);
  allocate_tracer_store(ts, nmax);

  mean_compositions(m_total);

  for (int ib = 1; ib <= grid.nbtot; ++ib) ts.ntrg(ib) = t.ntracers / grid.nbtot;

  TracerTemplate tmpl{};
  if (t.tracers_everywhere)
    for (int k = t.typepos; k <= t.xxnpos; ++k) tmpl[k - t.typepos] = t.tra_default(k);
  const Placement p{w1, w2, d_region, control.compressible ? orho_integral() : std::vector<double>{}};
  const bool read = mode.substr(0, 4) == "read";
  if (read) {
    // Tracer files are read only once the input layer is chosen (check_io,
    // or choose_input_layer); before that no tracer is read or placed.
    // The ideal mass is the file's, scaled to the running domain: the
    // tracers keep the masses they were written with.
    if (io.use_old_input)
      t.tracer_ideal_mass =
          read_tracers(ts, trimmed(io.input_file), io.input_frame, {grid.aspect_ratio(1), grid.aspect_ratio(2)})
              .ideal_mass;
  } else if (mode.substr(0, 6) == "random") {
    place_random(ts, p, tmpl);
    int total = 0;
    for (int ib = 1; ib <= grid.nbtot; ++ib) total += ts.ntrg(ib);
    t.tracer_ideal_mass = m_total / total;
  } else if (mode.substr(0, 4) == "even") {
    place_lattice(ts, p, m_total, tmpl);
  } else if (mode.substr(0, 10) == "continents") {
    announce_continents();
    place_lattice(ts, p, m_total, tmpl);
  } else if (mode.substr(0, 6) == "wqn_bm") {
    TracerTemplate zero{};
    static constexpr double unit_strain[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    add_tracer(ts, 0.5, 0.0, 0.0159221, 1, zero.data(), unit_strain, 0);
  } else {
    ORV_FAIL(collective, "Unrecognized imode_tra: " + mode);
  }

  if (t.masspos > 0 && !read)
    for (int ib = 1; ib <= g.nbpn; ++ib)
      for (int i = 1; i <= ts.ntrpn_max; ++i) ts.tra(t.masspos, i, ib) = t.tracer_ideal_mass;

  // On the Yin-Yang shell both blocks placed (or a file held) tracers in
  // the overlap: each is kept by the block that holds its position, and
  // the other block gets its copy.
  settle_yinyang_tracers(ts);
  update_ntrg(ts);
  if (control.yinyang) {
    console::line(console::always, "  Initialized ", ts.ntrg(1), "+", ts.ntrg(2), " tracers - total",
                  ts.ntrg(1) + ts.ntrg(2));
  } else {
    FmtItems items;
    items.add("  Initialized ");
    for (int ib = 1; ib <= grid.nbtot; ++ib) items.add(ts.ntrg(ib));
    items.add(" tracers");
    console::text(console::always, free_line_items(items.items()));
  }
  if (control.yinyang && !read) t.tracer_ideal_mass *= grid.yy_areacorrection;
  // The reference of Cmass_error is the composition that the tracers carry
  // now, as placed or as read: measured like the figure itself, so that it
  // reports what the tracers gain or lose (the region's mass above only sets
  // the mean compositions).
  t.c_mass = tracer_composition_mass(ts);
  gflush();
  check_int_tracers(ts);
}

}  // namespace orv
