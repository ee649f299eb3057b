/*
 * Advances a scalar field in place by one step. For schemes other than donor cell, advection_field
 * keeps a copy of the start field, lets the scheme update the array and, for temperature, books
 * the change as a heating rate per layer; the optional composition filter and the boundary rules
 * follow in every case. MPDATA and TVD work on density-weighted transport, for which
 * negative_density_scale and negated supply weights of positive sign. Geometry and switches come
 * from the shared records grid, control and refstat. Sums and extremes are global, so every
 * process must make the call together.
 */
#include "energy/advection.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "base/fatal.hpp"
#include "base/format.hpp"
#include "conditions/sidesbcs.hpp"
#include "energy/mpdata.hpp"
#include "energy/semi_lagrangian.hpp"
#include "energy/tvd.hpp"
#include "energy/temperature_constraints.hpp"
#include "material/property_lookups.hpp"
#include "material/temperature_entropy.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "parallel/timing_table.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/phase_change.hpp"
#include "state/refstat.hpp"
#include "state/timestep.hpp"
#include "state/tracerstuff.hpp"

namespace orv {
namespace {

enum class Scheme { donor_cell, semi_lagrangian, tvd, mpdata };

// Padding with blanks to 15 characters also cuts longer settings, so "semi-Lagrangian", exactly 15
// long, matches even with text behind it. The other names count by their first letters alone:
// "TVD" followed by anything selects tvd. Case matters, and a setting that matches nothing stops
// the run.
Scheme choose_scheme(const std::string& setting) {
  std::string s = setting;
  s.resize(15, ' ');
  if (s.compare(0, 10, "donor cell") == 0) return Scheme::donor_cell;
  if (s == "semi-Lagrangian") return Scheme::semi_lagrangian;
  if (s.compare(0, 3, "TVD") == 0) return Scheme::tvd;
  if (s.compare(0, 6, "MPDATA") == 0) return Scheme::mpdata;
  ORV_FAIL_EACH("Unrecognised advection scheme " + s);
}

// Donor-cell step on a Cartesian grid of constant density.
void donor_cell(const FView<double, 4>& a, const FView<const double, 5>& u, int nx, int ny, int nz, int nb, double dt) {
  // Each guard rejects a case for which the stencil below has no factor: it uses no face density
  // and no radius, sine or ring width.
  if (refstat.density_mode != 0) ORV_FAIL(collective, "Cannot use donor cell");
  if (control.axisymmetric) ORV_FAIL(collective, "axisymmetric+donor cell not implemented");
  if (control.cylindrical) ORV_FAIL(collective, "cylindrical+donor cell not implemented");
  if (control.spherical) ORV_FAIL(collective, "spherical+donor cell not implemented");
  const geominfo& gl = grid.gl;
  FArray<double, 4> dadt(scalar_layout(gl));
  const double d1x = 1.0 / gl.dx, d1y = 1.0 / gl.dy;
  // Upwind switch taken from the sign bit: 1 for flow toward the high side, which carries the low
  // cell's value, and 0 for the reverse. With lo = 1 and hi = 3, a face velocity of 2 gives the
  // flux 2, and a velocity of -2 gives -6.
  auto s = [](double w) { return std::signbit(w) ? 0.0 : 1.0; };
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz < nz; ++iz) {
      const double d1z = 1.0 / (grid.dzl(0, iz) + grid.dzl(1, iz));
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = 0; ix < nx; ++ix) {
          const double a0 = a(ix, iy, iz, ib);
          auto face = [&](double w, double lo, double hi) { return w * (s(w) * lo + (1 - s(w)) * hi); };
          const double fxp = face(u(ix + 1, iy, iz, ib, 1), a0, a(ix + 1, iy, iz, ib));
          const double fxm = face(u(ix, iy, iz, ib, 1), a(ix - 1, iy, iz, ib), a0);
          const double fyp = face(u(ix, iy + 1, iz, ib, 2), a0, a(ix, iy + 1, iz, ib));
          const double fym = face(u(ix, iy, iz, ib, 2), a(ix, iy - 1, iz, ib), a0);
          const double fzp = face(u(ix, iy, iz + 1, ib, 3), a0, a(ix, iy, iz + 1, ib));
          const double fzm = face(u(ix, iy, iz, ib, 3), a(ix, iy, iz - 1, ib), a0);
          dadt(ix, iy, iz, ib) = -(d1x * (fxp - fxm) + d1y * (fyp - fym) + d1z * (fzp - fzm));
        }
    }
  // The rates are applied only after every cell has one. Updating in the loop above would let the
  // second cell at a shared face see a changed neighbour, and what leaves one cell would no longer
  // equal what enters the next.
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz < nz; ++iz)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = 0; ix < nx; ++ix) a(ix, iy, iz, ib) += dt * dadt(ix, iy, iz, ib);
}

// The flux-form schemes weight the transport by the density. Transport by a
// flow does not depend on the scale or the sign of a density common to the
// whole field, but the schemes take the upwind side of every face from the
// sign of its mass flux, and MPDATA keeps its Courant number only while its
// weights stay at most about 1. A density that is negative in every cell
// (the full density of a non-dimensional run whose temperatures lie far
// above the unit scale, such as the dimensional default topt_val = 300 kept
// in it) therefore weights the transport by its magnitude. A density that is
// 0 somewhere or changes sign cannot weight a transport: the run stops there.
// Returns the largest magnitude of a density negative everywhere, and 0 for
// a density positive everywhere.
double negative_density_scale(const FView<const double, 4>& rho, int ny, int nz, int nb) {
  const geominfo& gl = grid.gl;
  double lo = std::numeric_limits<double>::max(), hi = -lo;
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz < nz; ++iz)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = gl.yy_ixmin(iy); ix <= gl.yy_ixmax(iy); ++ix) {
          lo = std::min(lo, rho(ix, iy, iz, ib));
          hi = std::max(hi, rho(ix, iy, iz, ib));
        }
  // Global extremes make every process return the same value or stop together. A density from -5
  // to -2 returns 5; a lowest value of exactly 0 passes neither test and ends the run.
  grlow(&lo, 1, gl);
  grhigh(&hi, 1, gl);
  if (lo > 0) return 0;
  if (hi < 0) return -lo;
  ORV_FAIL(collective, "ERROR: advection: the density ranges from " + real_text(lo) + " to " + real_text(hi) +
             " and must keep one sign (in a non-dimensional run topt_val and bott_val are in units of the "
             "temperature contrast), or set dens_actual = .false.");
}

// The density with the sign that makes the weights positive.
FArray<double, 4> negated(const FView<const double, 4>& rho) {
  FArray<double, 4> m(scalar_layout(grid.gl));
  // Ghost cells are negated too, because the face averages reach past the owned cells.
  for (std::size_t k = 0; k < m.size(); ++k) m.flat(k) = -rho.flat(k);
  return m;
}

// MPDATA with the density and metric weighting of its velocities.
void mpdata_weighted(const FView<double, 4>& a, const FView<const double, 5>& u, const FView<const double, 4>& rho_in,
                     const WallValues& w, bool tfield, int nx, int ny, int nz, int nb, double outside_val, double dt,
                     int iordin) {
  const geominfo& gl = grid.gl;
  const FArray<double, 2>& dzl = grid.dzl;
  FArray<double, 4> asave1(scalar_layout(gl));
  std::copy(a.begin(), a.end(), asave1.begin());
  FArray<double, 5> uwk(vp_layout(gl));
  std::copy(u.begin(), u.end(), uwk.begin());
  const bool weighted = refstat.density_mode != 0;
  double rhomax = 1;
  // Declared outside the branch because rho may become a view into it, and the loops further down
  // still read rho.
  FArray<double, 4> rho_neg;
  FView<const double, 4> rho = rho_in;
  if (weighted) {
    const std::vector<double> c0(static_cast<std::size_t>(std::max(comppars.ncompfields, 0)), 0.0);
    const std::vector<double> f0(static_cast<std::size_t>(std::max(meltstuff.nmeltfields, 0)), 0.0);
    // One common density scales all weights, here the value of frho at zero composition and melt
    // unless the density is negative. The same rhomax must be used again when the change is scaled
    // back at the end.
    rhomax = frho(0, 0, -99, -99, 0, c0, f0);
    if (const double largest = negative_density_scale(rho_in, ny, nz, nb); largest > 0) {
      rho_neg = negated(rho_in);
      rho = rho_neg.view();
      rhomax = largest;
    }
    for (int ib = 1; ib <= nb; ++ib)
      for (int iz = 0; iz <= nz; ++iz)
        for (int iy = 0; iy <= ny; ++iy)
          for (int ix = 0; ix <= nx; ++ix) {
            uwk(ix, iy, iz, ib, 1) = u(ix, iy, iz, ib, 1) * 0.5 * (rho(ix - 1, iy, iz, ib) + rho(ix, iy, iz, ib)) / rhomax;
            uwk(ix, iy, iz, ib, 2) = u(ix, iy, iz, ib, 2) * 0.5 * (rho(ix, iy - 1, iz, ib) + rho(ix, iy, iz, ib)) / rhomax;
            // Layer spacing may vary, so the density is interpolated linearly to the face, each
            // centre weighted by the distance of the other one. With the face 1 above the lower
            // centre and 3 below the upper one, the lower density counts 3/4 and the upper 1/4.
            uwk(ix, iy, iz, ib, 3) = u(ix, iy, iz, ib, 3) *
                                     (rho(ix, iy, iz - 1, ib) * dzl(0, iz) + rho(ix, iy, iz, ib) * dzl(1, iz - 1)) /
                                     (dzl(1, iz - 1) + dzl(0, iz)) / rhomax;
          }
    v_sidesbcs(uwk, gl, w, 5);
  }
  const bool curved = control.spherical || control.cylindrical;
  FArray<double, 4> asave2;
  double rsqmax = 1;
  if (curved) {
    asave2.allocate(scalar_layout(gl));
    std::copy(a.begin(), a.end(), asave2.begin());
    rsqmax = control.spherical ? grid.r_surf * grid.r_surf : grid.r_surf;
    scale_by_face_metric(uwk, gl, nx, ny, nz, nb, rsqmax);
  }
  mpdata_3d(a, uwk, w, nx, ny, nz, nb, dt, iordin, tfield, outside_val);
  if (curved) {
    // The scheme assumed a cell volume of rsqmax times the coordinate
    // spacings; scale the change to the true volume.
    for (int ib = 1; ib <= nb; ++ib)
      for (int iz = 0; iz < nz; ++iz)
        for (int ix = 0; ix < nx; ++ix) {
          // With a surface radius of 2, a spherical cell at radius 1 and sine 1 has rsq = 4, so a
          // change of 0.1 from the scheme becomes 0.4.
          const double rsq = control.spherical ? rsqmax / (gl.rad(1, iz) * gl.rad(1, iz) * gl.sinth(1, ix))
                                               : rsqmax / gl.rad(1, iz);
          for (int iy = -1; iy <= ny; ++iy)
            a(ix, iy, iz, ib) = rsq * a(ix, iy, iz, ib) + (1 - rsq) * asave2(ix, iy, iz, ib);
        }
  }
  // The velocities carried the factor rho / rhomax, so the change is divided by the cell's own rho
  // / rhomax to become a change of the field value: with rhomax = 4 and rho = 2, a change of 0.1
  // becomes 0.2. The metric scaling above starts from the same saved field, so the two factors
  // simply multiply.
  if (weighted) {
    for (int ib = 1; ib <= nb; ++ib)
      for (int iz = 0; iz < nz; ++iz)
        for (int iy = 0; iy < ny; ++iy)
          for (int ix = gl.yy_ixmin(iy); ix <= gl.yy_ixmax(iy); ++ix)
            a(ix, iy, iz, ib) =
                asave1(ix, iy, iz, ib) + (a(ix, iy, iz, ib) - asave1(ix, iy, iz, ib)) * rhomax / rho(ix, iy, iz, ib);
  }
}

// TVD with the face mass fluxes and the cell masses of the grid.
void tvd_step(const FView<double, 4>& a, const FView<const double, 5>& u, const FView<const double, 4>& rho_in,
              const WallValues& w, int nx, int ny, int nz, int nb, double dt) {
  const geominfo& gl = grid.gl;
  FArray<double, 4> rho_neg;
  FView<const double, 4> rho = rho_in;
  // Fluxes and cell masses must both be built from the same rho. Turning the sign in only one of
  // them would reverse the transport.
  if (negative_density_scale(rho_in, ny, nz, nb) > 0) {
    rho_neg = negated(rho_in);
    rho = rho_neg.view();
  }
  FArray<double, 5> uwk(vp_layout(gl));
  u_to_facemassflux(u, rho, uwk, w, nx, ny, nz, nb, true);
  FArray<double, 4> cellmass(scalar_layout(gl));
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz < nz; ++iz) {
      const double dzc = grid.dzl(0, iz) + grid.dzl(1, iz), rc = gl.rad(1, iz);
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = 0; ix < nx; ++ix) {
          // The coordinate box becomes a true volume through the metric factor: at radius 3 and
          // sine 0.5 a spherical cell is multiplied by 4.5 and a cylindrical one by 3.
          double volume = gl.dx * gl.dy * dzc;
          if (control.spherical)
            volume *= rc * rc * gl.sinth(1, ix);
          else if (control.cylindrical)
            volume *= rc;
          cellmass(ix, iy, iz, ib) = rho(ix, iy, iz, ib) * volume;
        }
    }
  tvd_advection(a, uwk, cellmass, nx, ny, nz, nb, gl, dt);
}

}  // namespace

void lenardic_filter(const FView<double, 4>& a, int nx, int ny, int nz, int nb) {
  if (control.cylindrical) ORV_FAIL(collective, "ERROR: lenardic+cylindrical not implemented");
  if (control.spherical) ORV_FAIL(collective, "ERROR: lenardic+spherical not implemented");
  const geominfo& gl = grid.gl;
  auto interior = [&](auto&& fn) {
    for (int ib = 1; ib <= nb; ++ib)
      for (int iz = 0; iz < nz; ++iz)
        for (int iy = 0; iy < ny; ++iy)
          for (int ix = 0; ix < nx; ++ix) fn(a(ix, iy, iz, ib));
  };
  // Summed before the clamp, so that whatever clamping and snapping add or remove appears in csum0
  // - csum1.
  double csum0 = 0;
  interior([&](double& v) { csum0 += v; });
  grsum(&csum0, 1, gl);
  interior([&](double& v) { v = std::clamp(v, 0.0, 1.0); });
  double cmin = *std::min_element(a.begin(), a.end());
  double cmax = *std::max_element(a.begin(), a.end());
  grlow(&cmin, 1, gl);
  grhigh(&cmax, 1, gl);
  // Values within the undershoot (overshoot) of the bound are taken as
  // noise of the scheme; a field that stayed in [0, 1] is not snapped.
  const bool low_cut = cmin < 0, high_cut = cmax > 1;
  double csum1 = 0;
  int num = 0;
  interior([&](double& v) {
    if (low_cut && v <= std::abs(cmin)) v = 0;
    if (high_cut && v >= 2 - cmax) v = 1;
    csum1 += v;
    if (v != 0 && v != 1) ++num;
  });
  grsum(&csum1, 1, gl);
  gisum(&num, 1, gl);
  // With no cell strictly between the bounds there is nowhere to put the difference, and the
  // division below would be by zero. Otherwise each such cell takes an equal share: sums of 10.3
  // before and 10 after, with 3 cells, give 0.1 each.
  if (num == 0) return;
  const double dist = (csum0 - csum1) / num;
  interior([&](double& v) {
    if (v != 1 && v != 0) v += dist;
    if (v < 0) v = 0;
  });
}

void advection_field(const FView<double, 4>& a, const FView<const double, 5>& u, const FView<const double, 4>& rho,
                     const FView<const double, 5>& c, const FView<const double, 5>& f, const WallValues& w,
                     bool tfield, int nx, int ny, int nz, int nb, double outside_val, double dt, int iordin,
                     const FView<double, 2>& enprof, bool lenardic) {
  const double t0 = dclock();
  const geominfo& gl = grid.gl;
  check_layout(a, scalar_layout(gl), "advection_field");
  check_layout(u, vp_layout(gl), "advection_field");
  check_layout(rho, scalar_layout(gl), "advection_field");
  // In tracer runs composition is not advanced here, nor is temperature when tracers_temperature
  // is set. The call then returns with the field, its ghosts and the heat profile untouched.
  if (control.tracers && (!tfield || tracerstuff.tracers_temperature)) return;
  const bool potential_t_advect = control.compressible && control.phase_changes && !phase_change.effective_cp_alpha;
  const Scheme scheme = choose_scheme(timestep.advection_scheme);

  if (scheme == Scheme::donor_cell) {
    donor_cell(a, u, nx, ny, nz, nb, dt);
  } else {
    // The start field serves as input of the conversion to potential temperature, as the field
    // handed to s_to_t afterwards and as reference for the heating rate, so it must be copied
    // before a changes.
    FArray<double, 4> asave0(scalar_layout(gl));
    std::copy(a.begin(), a.end(), asave0.begin());
    const bool potential = potential_t_advect && tfield;
    double t_off = 0;
    if (potential) {
      t_to_s(asave0, c, f, a, w, nx, ny, nz, nb);
      t_off = refstat.tref_surf;
      // The offset goes onto the ghosts as well, so differences between neighbouring cells stay as
      // they were.
      for (double& v : a) v += t_off;
    }
    switch (scheme) {
      case Scheme::semi_lagrangian:
        advect_field(a, u, nx, ny, nz, nb, dt, iordin);
        break;
      case Scheme::tvd:
        tvd_step(a, u, rho, w, nx, ny, nz, nb, dt);
        break;
      case Scheme::mpdata:
      case Scheme::donor_cell:
        mpdata_weighted(a, u, rho, w, tfield, nx, ny, nz, nb, outside_val, dt, iordin);
        break;
    }
    if (tfield) {
      if (potential) {
        FArray<double, 4> s(scalar_layout(gl));
        // The advected values move to s, without the offset, before a is overwritten with the
        // start temperature that s_to_t finds there. In the reverse order the result of the scheme
        // would be lost.
        for (std::size_t k = 0; k < s.size(); ++k) s.flat(k) = a.flat(k) - t_off;
        std::copy(asave0.begin(), asave0.end(), a.begin());
        s_to_t(s, a, c, f, w, nx, ny, nz, nb);
      }
      // Advective heating rate: area-weighted layer means of the change.
      for (int iz = 0; iz < nz; ++iz) {
        double advsum = 0;
        for (int iy = 0; iy < ny; ++iy)
          for (int ix = 0; ix < nx; ++ix) {
            double d = 0;
            // Taken before the adiabatic top region, the boundary rules and the air layer alter
            // the field, so the row holds the effect of advection alone.
            for (int ib = 1; ib <= nb; ++ib) d += a(ix, iy, iz, ib) - asave0(ix, iy, iz, ib);
            advsum += gl.darea(ix, iy) * d;
          }
        enprof(1, gl.iz0 + iz) = advsum / dt;
      }
      // The layers of other processes are zero here (the time loop clears
      // the profile before each step).
      const int nzt = grid.nztot;
      std::vector<double> row(static_cast<std::size_t>(nzt));
      for (int iz = 0; iz < nzt; ++iz) row[static_cast<std::size_t>(iz)] = enprof(1, iz);
      grsum(row.data(), nzt, gl);
      for (int iz = 0; iz < nzt; ++iz) enprof(1, iz) = row[static_cast<std::size_t>(iz)] / gl.garea;
    }
  }

  if (lenardic && !tfield) lenardic_filter(a, nx, ny, nz, nb);

  if (tfield) {
    // The top region is set before the boundary call so that the ghosts follow its new values; the
    // air layer comes last and takes the wall temperature topt_val.
    if (refstat.topregion_adiabatic) set_topregion_adiabatic(a, nx, ny, nz, nb, dt);
    t_sidesbcs(a, gl, w);
    if (bcs.air_layer) set_air_isothermal(a, c, nx, ny, nz, nb, w.topt_val);
  } else {
    scalar_sidesbcs(a, gl, outside_val);
  }
  timing_add(timing_t::advect, t0);
}

}  // namespace orv
