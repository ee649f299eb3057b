#include "images/frame_quantities.hpp"

#include "base/fatal.hpp"
#include "diagnostics/lyapunov.hpp"
#include "material/effective_properties.hpp"
#include "material/temperature_entropy.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/halo_exchange.hpp"
#include "rheology/dissipation.hpp"
#include "rheology/strain_rate.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/tracerstuff.hpp"
#include "stokes/residuals.hpp"
#include "tracers/tracer_count.hpp"

namespace orv {
namespace {

using Q = FrameQuantity;

// Both invariants come from one strain-rate tensor.
void stress_and_strain_rate(const FrameFields& in, FrameProducts& p) {
  const FView<double, 4> stress = p.scalar_storage(Q::stress);
  calc_stress_edot(in.u, in.eta, stress, p.scalar_storage(Q::strain_rate), grid.gl);
}

void dissipation(const FrameFields& in, FrameProducts& p) {
  visc_diss(in.u, in.eta, p.scalar_storage(Q::dissipation), grid.gl);
}

void deformation_work(const FrameFields&, FrameProducts& p) {
  const FView<const double, 4> stress = p.field(Q::stress), edot = p.field(Q::strain_rate);
  const FView<double, 4> w = p.scalar_storage(Q::deformation_work);
  for (std::size_t k = 0; k < w.size(); ++k) w.flat(k) = stress.flat(k) * edot.flat(k);
}

// The exponents and the phase index are computed in the owned cells. For
// the images their ghost layers are refreshed like those of every other
// quantity, so that an image shows the same border on any process layout;
// the Yin-Yang shell, which makes no images, keeps its overlap cells as
// computed (its exchange would fill them).
void refresh_ghosts(FView<double, 4> a) {
  if (!control.yinyang) exchange_sides_scalar(a, grid.gl);
}

void lyapunov_exponents(const FrameFields& in, FrameProducts& p) {
  const geominfo& g = grid.gl;
  const FView<double, 4> ly = p.scalar_storage(Q::lyapunov);
  lyapunov(in.u, g.nxpn, g.nypn, g.nzpn, g.nbpn, g, ly);
  refresh_ghosts(ly);
}

void stokes_residuals(const FrameFields& in, FrameProducts& p) {
  const geominfo& g = grid.gl;
  field_residuals(in.u, in.rho, in.eta, in.rhs, in.dt, g, g.nxpn, g.nypn, g.nzpn, g.nbpn, p.residual_storage(),
                  in.relax_form);
}

void phase_index(const FrameFields& in, FrameProducts& p) {
  const geominfo& g = grid.gl;
  const FView<double, 4> ph = p.scalar_storage(Q::phase_index);
  calc_phasefld(ph, in.temp, in.comp, in.fmelt, g.nxpn, g.nypn, g.nzpn, g.nbpn);
  refresh_ghosts(ph);
}

void tracer_count(const FrameFields& in, FrameProducts& p) {
  ORV_CHECK(in.tracers != nullptr, "tracers_per_cell", "tracers per cell without the tracer store");
  const geominfo& g = grid.gl;
  tracers_per_cell(*in.tracers, p.scalar_storage(Q::tracers_per_cell), g.nxpn, g.nypn, g.nzpn, g.nbpn);
}

void advected_temperature(const FrameFields& in, FrameProducts& p) {
  ORV_CHECK(in.walls != nullptr, "advected_temperature", "the advected temperature without the wall values");
  const geominfo& g = grid.gl;
  t_to_s(in.temp, in.comp, in.fmelt, p.scalar_storage(Q::advected_temperature), *in.walls, g.nxpn, g.nypn, g.nzpn,
         g.nbpn);
}

// Each bulk fraction times its field number, so that every material gets
// its own value (from c_basalt on in oxide runs); in melting runs divided
// by the solid share 1 - s wherever the rock melts s do not sum to 1.
void composite(const FrameFields& in, FrameProducts& p) {
  const comppars_t& cp = comppars;
  const FView<double, 4> w = p.scalar_storage(Q::composite);
  w.fill(0.0);
  const int first = tracerstuff.oxides_compositions ? cp.c_basalt : 1;
  for (int i = first; i <= cp.ncompfieldsbulk; ++i) {
    const FView<const double, 4> c = component(in.comp, i);
    for (std::size_t k = 0; k < w.size(); ++k) w.flat(k) += i * c.flat(k);
  }
  if (!control.melting) return;
  for (std::size_t k = 0; k < w.size(); ++k) {
    double s = 0;
    for (int m = 1; m <= meltstuff.nmeltfieldsrock; ++m) s += component(in.fmelt, m).flat(k);
    if (s != 1.0) w.flat(k) /= 1 - s;
  }
}

constexpr ImageScale as_is = ImageScale::as_is, log10 = ImageScale::log10;

const std::array<FrameQuantityRow, n_frame_quantities> table = {{
    {Q::strain_rate, "strain-rate invariant", "_ed", &io_t::edot_write, "_ed  ", &plotpars_t::edot_plot, 3, log10,
     stress_and_strain_rate},
    {Q::stress, "stress invariant", "_str", &io_t::stress_write, "_str ", &plotpars_t::stress_plot, 3, log10,
     stress_and_strain_rate},
    {Q::dissipation, "viscous dissipation", "_vd", &io_t::vd_write, "", nullptr, 3, as_is, dissipation},
    // The "_vd" image shows the work of the stress invariant on the
    // strain-rate invariant rather than the dissipation of the "_vd" file.
    {Q::deformation_work, "stress times strain rate", "", nullptr, "_vd  ", &plotpars_t::vd_plot, 3, log10,
     deformation_work},
    {Q::lyapunov, "Lyapunov exponents", "_ly", &io_t::lyap_write, "_ly  ", &plotpars_t::lyap_plot, 3, as_is,
     lyapunov_exponents},
    // The image shows the continuity residual with arrows from the
    // momentum residuals.
    {Q::residuals, "Stokes residuals", "_rs", &io_t::residue_write, "_rs  ", &plotpars_t::residue_plot, 3, as_is,
     stokes_residuals},
    {Q::phase_index, "phase index", "_ph", &io_t::ph_write, "_ph  ", &plotpars_t::ph_plot, 1, as_is, phase_index},
    {Q::tracers_per_cell, "tracers per cell", "_tpc", &io_t::trapercell_write, "_tpc ", &plotpars_t::trapercell_plot,
     3, as_is, tracer_count},
    // The "_t" file holds it in non-dimensional runs; the "_T" image with
    // t_superadiabatic in compressible runs.
    {Q::advected_temperature, "advected temperature", "_t", &io_t::t_write, "", nullptr, 1, as_is,
     advected_temperature},
    {Q::composite, "composition composite", "_c", &io_t::c_write, "_c   ", &plotpars_t::c_plot, 2, as_is, composite},
}};

}  // namespace

const std::array<FrameQuantityRow, n_frame_quantities>& frame_quantity_table() { return table; }

const FrameQuantityRow& frame_quantity(FrameQuantity q) { return table[static_cast<std::size_t>(q)]; }

void FrameProducts::produce(FrameQuantity q) {
  if (done_[index(q)]) return;
  const auto compute = frame_quantity(q).compute;
  compute(in_, *this);
  // Every quantity of the same routine is now in place.
  for (const FrameQuantityRow& r : table)
    if (r.compute == compute) {
      done_[index(r.id)] = true;
      ++runs_[index(r.id)];
    }
}

FView<const double, 4> FrameProducts::field(FrameQuantity q) {
  ORV_CHECK(q != Q::residuals, "FrameProducts", "the residuals have the velocity-pressure layout");
  produce(q);
  const FArray<double, 4>& a = scalars_[index(q)];
  return FView<const double, 4>(a.data(), a.bounds());
}

FView<const double, 5> FrameProducts::residuals() {
  produce(Q::residuals);
  return FView<const double, 5>(residuals_.data(), residuals_.bounds());
}

FView<double, 4> FrameProducts::scalar_storage(FrameQuantity q) {
  FArray<double, 4>& a = scalars_[index(q)];
  if (!a.allocated()) a.allocate(scalar_layout(grid.gl));
  return a.view();
}

FView<double, 5> FrameProducts::residual_storage() {
  if (!residuals_.allocated()) residuals_.allocate(vp_layout(grid.gl));
  return residuals_.view();
}

}  // namespace orv
