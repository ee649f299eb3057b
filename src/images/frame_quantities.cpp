#include "images/frame_quantities.hpp"

#include "base/fatal.hpp"
#include "conditions/free_surface.hpp"
#include "conditions/wall_heat_flux.hpp"
#include "diagnostics/crustal_thickness.hpp"
#include "diagnostics/geoid.hpp"
#include "diagnostics/lyapunov.hpp"
#include "diagnostics/spherical_harmonics.hpp"
#include "diagnostics/topography.hpp"
#include "material/density.hpp"
#include "material/effective_properties.hpp"
#include "material/field_point.hpp"
#include "material/property_tables.hpp"
#include "material/temperature_entropy.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/field_stats.hpp"
#include "parallel/halo_exchange.hpp"
#include "rheology/dissipation.hpp"
#include "rheology/strain_rate.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/io.hpp"
#include "state/meltstuff.hpp"
#include "state/tracerstuff.hpp"
#include "stokes/residuals.hpp"
#include "stokes/tor_pol.hpp"
#include "tracers/tracer_count.hpp"

namespace orv {
namespace {

using Q = FrameQuantity;

// Runs of each routine on this process, counted by the routine itself.
std::array<int, n_frame_quantities> computations{};

void counted(Q q) { ++computations[static_cast<std::size_t>(q)]; }

std::array<Range, 4> surface_layout(const geominfo& g, int n) {
  return {Range{1, n}, Range{-1, g.nxpn}, Range{-1, g.nypn}, Range{1, g.nbpn}};
}

// Both invariants come from one strain-rate tensor.
void stress_and_strain_rate(const FrameFields& in, FrameProducts& p) {
  counted(Q::stress);
  counted(Q::strain_rate);
  const FView<double, 4> stress = p.scalar_storage(Q::stress);
  calc_stress_edot(in.u, in.eta, stress, p.scalar_storage(Q::strain_rate), grid.gl);
}

void dissipation(const FrameFields& in, FrameProducts& p) {
  counted(Q::dissipation);
  visc_diss(in.u, in.eta, p.scalar_storage(Q::dissipation), grid.gl);
}

void deformation_work(const FrameFields&, FrameProducts& p) {
  counted(Q::deformation_work);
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
  counted(Q::lyapunov);
  const geominfo& g = grid.gl;
  const FView<double, 4> ly = p.scalar_storage(Q::lyapunov);
  lyapunov(in.u, g.nxpn, g.nypn, g.nzpn, g.nbpn, g, ly);
  refresh_ghosts(ly);
}

void stokes_residuals(const FrameFields& in, FrameProducts& p) {
  counted(Q::residuals);
  const geominfo& g = grid.gl;
  field_residuals(in.u, in.rho, in.eta, in.rhs, in.dt, g, g.nxpn, g.nypn, g.nzpn, g.nbpn, p.residual_storage(),
                  in.relax_form);
}

void phase_index(const FrameFields& in, FrameProducts& p) {
  counted(Q::phase_index);
  const geominfo& g = grid.gl;
  const FView<double, 4> ph = p.scalar_storage(Q::phase_index);
  calc_phasefld(ph, in.temp, in.comp, in.fmelt, g.nxpn, g.nypn, g.nzpn, g.nbpn);
  refresh_ghosts(ph);
}

void tracer_count(const FrameFields& in, FrameProducts& p) {
  counted(Q::tracers_per_cell);
  ORV_CHECK(in.tracers != nullptr, "tracers_per_cell", "tracers per cell without the tracer store");
  const geominfo& g = grid.gl;
  tracers_per_cell(*in.tracers, p.scalar_storage(Q::tracers_per_cell), g.nxpn, g.nypn, g.nzpn, g.nbpn);
}

void advected_temperature(const FrameFields& in, FrameProducts& p) {
  counted(Q::advected_temperature);
  const geominfo& g = grid.gl;
  ORV_CHECK(in.walls != nullptr, "advected_temperature", "the advected temperature without the wall values");
  t_to_s(in.temp, in.comp, in.fmelt, p.scalar_storage(Q::advected_temperature), *in.walls, g.nxpn, g.nypn, g.nzpn,
         g.nbpn);
}

// Each bulk fraction times its field number, so that every material gets
// its own value (from c_basalt on in oxide runs); in melting runs divided
// by the solid share 1 - s wherever the rock melts s do not sum to 1.
void composite(const FrameFields& in, FrameProducts& p) {
  counted(Q::composite);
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

void temperature_spectrum(const FrameFields& in, FrameProducts& p) {
  counted(Q::temperature_spectrum);
  const FArray<cplx, 4> shape = spec_array(1, io.lmax, grid.nztot);
  calc_shm_spec(interior_layers(in.temp), io.lmax, p.storage(Q::temperature_spectrum, shape.bounds(), cplx{}),
                SpecLayers::all_layers);
}

void normalised_density(const FrameFields& in, FrameProducts& p) {
  counted(Q::normalised_density);
  const geominfo& g = grid.gl;
  calc_normaliseddens(in.rho, g.nxpn, g.nypn, g.nzpn, g.nbpn, p.scalar_storage(Q::normalised_density));
}

void dynamic_topography(const FrameFields& in, FrameProducts& p) {
  counted(Q::topography);
  const geominfo& g = grid.gl;
  topography(in.u, in.eta, in.rho, in.comp, g, p.storage(Q::topography, surface_layout(g, 2)));
}

// The geoid of the density and the topography maps, with both sets of
// coefficients and the topography as the geoid computation returns it.
void geoid(const FrameFields& in, FrameProducts& p) {
  counted(Q::geoid);
  counted(Q::geoid_topography);
  counted(Q::geoid_coefficients);
  counted(Q::topography_coefficients);
  const geominfo& g = grid.gl;
  const int lmax = io.lmax;
  const std::array<Range, 3> lm{Range{1, 2}, Range{0, lmax}, Range{0, lmax}};
  const FView<const double, 4> topo = p.field(Q::topography);
  calc_geoid(in.rho, topo, lmax, p.storage(Q::geoid_coefficients, lm, cplx{}),
             p.storage(Q::geoid, surface_layout(g, 2)), p.storage(Q::topography_coefficients, lm, cplx{}),
             p.storage(Q::geoid_topography, surface_layout(g, 2)));
}

void wall_heat_flux(const FrameFields& in, FrameProducts& p) {
  counted(Q::heat_flux);
  const geominfo& g = grid.gl;
  double ftop = 0, fbot = 0;
  const FView<double, 4> map = p.storage(Q::heat_flux, surface_layout(g, 2));
  ORV_CHECK(in.walls != nullptr, "heat_flux", "the wall heat flux without the wall values");
  topbotflux(in.temp, in.tcond, *in.walls, g.nxpn, g.nypn, g.nzpn, g.nbpn, ftop, fbot, true, &map);
}

// The two heat flux maps' coefficients, and the maps truncated at degree
// lmax.
void heat_flux_spectrum(const FrameFields&, FrameProducts& p) {
  counted(Q::heat_flux_coefficients);
  counted(Q::heat_flux_truncated);
  const geominfo& g = grid.gl;
  const FView<const double, 4> map = p.field(Q::heat_flux);
  FArray<cplx, 4> spec = spec_array(2, io.lmax, 1);
  calc_shm_spec(as_single_layer(map), io.lmax, spec, SpecLayers::single_layer);
  const FView<cplx, 3> one = single_layer_coefficients(spec);
  const FView<cplx, 3> c = p.storage(Q::heat_flux_coefficients, one.bounds(), cplx{});
  for (std::size_t k = 0; k < c.size(); ++k) c.flat(k) = one.flat(k);
  spec_to_real2d(FView<const cplx, 3>(c.data(), c.bounds()), io.lmax,
                 p.storage(Q::heat_flux_truncated, surface_layout(g, 2)));
}

void free_surface(const FrameFields& in, FrameProducts& p) {
  counted(Q::free_surface);
  const geominfo& g = grid.gl;
  free_surface_topography(in.comp, g, p.storage(Q::free_surface, layer_layout(g)));
}

// Thickness of the basaltic crust, solid plus molten, per column; under a
// sticky-air layer the search starts below the free surface.
void crust(const FrameFields& in, FrameProducts& p) {
  counted(Q::crustal_thickness);
  const geominfo& g = grid.gl;
  FArray<double, 4> basalt_all(scalar_layout(g));
  const FView<const double, 4> basalt = component(in.comp, comppars.c_basalt);
  for (std::size_t k = 0; k < basalt_all.size(); ++k) {
    basalt_all.flat(k) = basalt.flat(k);
    if (control.melting) basalt_all.flat(k) += component(in.fmelt, meltstuff.m_basalt).flat(k);
  }
  const FView<const double, 3> zfs = bcs.air_layer ? p.layer(Q::free_surface) : FView<const double, 3>();
  const bool lininterp = in.tracers != nullptr && in.tracers->budget.cf_used_lininterp;
  crustal_thickness(FView<const double, 4>(basalt_all.data(), basalt_all.bounds()), g, lininterp,
                    p.storage(Q::crustal_thickness, layer_layout(g)), zfs);
}

void divergence(const FrameFields& in, FrameProducts& p) {
  counted(Q::divergence);
  const geominfo& g = grid.gl;
  horz_divergence(in.u, g, g.nxpn, g.nypn, g.nzpn, g.nbpn, p.scalar_storage(Q::divergence));
}

void vorticity(const FrameFields& in, FrameProducts& p) {
  counted(Q::vorticity);
  const geominfo& g = grid.gl;
  vert_vorticity(in.u, g, g.nxpn, g.nypn, g.nzpn, g.nbpn, p.scalar_storage(Q::vorticity));
}

void principal_stresses(const FrameFields& in, FrameProducts& p) {
  counted(Q::principal_stresses);
  const geominfo& g = grid.gl;
  calc_princ_stress(in.u, in.eta, p.storage(Q::principal_stresses, vp_layout(g)), g);
}

// A seismic velocity of the owned cells from the thermodynamic tables;
// ghost cells stay 0.
void table_property(const FrameFields& in, const char* prop, FView<double, 4> a) {
  const geominfo& g = grid.gl;
  PointFractions pf;
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int iz = 0; iz < g.nzpn; ++iz)
      for (int iy = 0; iy < g.nypn; ++iy)
        for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix) {
          pf.load(in.comp, in.fmelt, ix, iy, iz, ib);
          a(ix, iy, iz, ib) = fx_thermo(prop, iz, 1, in.temp(ix, iy, iz, ib), 0.0, 0.0, pf.c(), pf.f());
        }
}

void shear_velocity(const FrameFields& in, FrameProducts& p) {
  counted(Q::shear_velocity);
  table_property(in, "Vs", p.scalar_storage(Q::shear_velocity));
}

void compressional_velocity(const FrameFields& in, FrameProducts& p) {
  counted(Q::compressional_velocity);
  table_property(in, "Vp", p.scalar_storage(Q::compressional_velocity));
}

void bulk_velocity(const FrameFields& in, FrameProducts& p) {
  counted(Q::bulk_velocity);
  table_property(in, "Vb", p.scalar_storage(Q::bulk_velocity));
}

// The pressure less its horizontal mean. The ghost layers get the same
// corrected values as the cells they mirror, so that neighbouring processes
// paint equal colours.
void dynamic_pressure(const FrameFields& in, FrameProducts& p) {
  counted(Q::dynamic_pressure);
  const geominfo& g = grid.gl;
  const FView<double, 4> pd = p.scalar_storage(Q::dynamic_pressure);
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int iz = -1; iz <= g.nzpn; ++iz)
      for (int iy = -1; iy <= g.nypn; ++iy)
        for (int ix = -1; ix <= g.nxpn; ++ix) pd(ix, iy, iz, ib) = in.u(ix, iy, iz, ib, 4);
  global_rm_hmean(pd);
  exchange_sides_scalar(pd, g);
}

void vacuum(const FrameFields&, FrameProducts& p) {
  counted(Q::vacuum);
  const FView<const double, 3> zfs = p.layer(Q::free_surface);
  flag_vacuum_cells(zfs, grid.gl, p.scalar_storage(Q::vacuum));
}

void melt_flow(const FrameFields& in, FrameProducts& p) {
  counted(Q::melt_flow);
  const geominfo& g = grid.gl;
  const FView<double, 5> vm = p.storage(Q::melt_flow, vp_layout(g));
  for (std::size_t k = 0; k < vm.size(); ++k) vm.flat(k) = in.u.flat(k);
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int iz = -1; iz <= g.nzpn; ++iz)
      for (int iy = -1; iy <= g.nypn; ++iy)
        for (int ix = -1; ix <= g.nxpn; ++ix) vm(ix, iy, iz, ib, 3) += in.vmelt(ix, iy, iz, ib, 1);
}

const std::array<FrameQuantityRow, n_frame_quantities> table = {{
    {Q::strain_rate, "strain-rate invariant", stress_and_strain_rate},
    {Q::stress, "stress invariant", stress_and_strain_rate},
    {Q::dissipation, "viscous dissipation", dissipation},
    {Q::deformation_work, "stress times strain rate", deformation_work},
    {Q::lyapunov, "Lyapunov exponents", lyapunov_exponents},
    {Q::residuals, "Stokes residuals", stokes_residuals},
    {Q::phase_index, "phase index", phase_index},
    {Q::tracers_per_cell, "tracers per cell", tracer_count},
    {Q::advected_temperature, "advected temperature", advected_temperature},
    {Q::composite, "composition composite", composite},
    {Q::temperature_spectrum, "temperature spectrum", temperature_spectrum},
    {Q::normalised_density, "normalised density", normalised_density},
    {Q::topography, "dynamic topography", dynamic_topography},
    {Q::geoid, "geoid", geoid},
    {Q::geoid_topography, "topography of the geoid", geoid},
    {Q::geoid_coefficients, "geoid coefficients", geoid},
    {Q::topography_coefficients, "topography coefficients", geoid},
    {Q::heat_flux, "wall heat flux", wall_heat_flux},
    {Q::heat_flux_coefficients, "heat flux coefficients", heat_flux_spectrum},
    {Q::heat_flux_truncated, "truncated heat flux", heat_flux_spectrum},
    {Q::free_surface, "free-surface height", free_surface},
    {Q::crustal_thickness, "crustal thickness", crust},
    {Q::divergence, "horizontal divergence", divergence},
    {Q::vorticity, "vertical vorticity", vorticity},
    {Q::principal_stresses, "principal stresses", principal_stresses},
    {Q::shear_velocity, "shear-wave velocity", shear_velocity},
    {Q::compressional_velocity, "compressional-wave velocity", compressional_velocity},
    {Q::bulk_velocity, "bulk-sound velocity", bulk_velocity},
    {Q::dynamic_pressure, "dynamic pressure", dynamic_pressure},
    {Q::vacuum, "vacuum cells", vacuum},
    {Q::melt_flow, "flow with the melt velocity", melt_flow},
}};

}  // namespace

const std::array<FrameQuantityRow, n_frame_quantities>& frame_quantity_table() { return table; }

const FrameQuantityRow& frame_quantity(FrameQuantity q) { return table[static_cast<std::size_t>(q)]; }

int frame_computations(FrameQuantity q) { return computations[static_cast<std::size_t>(q)]; }

void reset_frame_computations() { computations.fill(0); }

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

namespace {

template <class T, int R>
FView<const T, R> const_view(const FArray<T, R>& a) {
  return FView<const T, R>(a.data(), a.bounds());
}

template <class A, class B>
auto allocated(A& a, const B& b) {
  if (!a.allocated()) a.allocate(b);
  return a.view();
}

}  // namespace

FView<const double, 4> FrameProducts::field(FrameQuantity q) {
  produce(q);
  return const_view(slots_[index(q)].r4);
}

FView<const double, 5> FrameProducts::vector(FrameQuantity q) {
  produce(q);
  return const_view(slots_[index(q)].r5);
}

FView<const double, 3> FrameProducts::layer(FrameQuantity q) {
  produce(q);
  return const_view(slots_[index(q)].r3);
}

FView<const cplx, 3> FrameProducts::coefficients(FrameQuantity q) {
  produce(q);
  return const_view(slots_[index(q)].c3);
}

FView<const cplx, 4> FrameProducts::spectrum(FrameQuantity q) {
  produce(q);
  return const_view(slots_[index(q)].c4);
}

FView<double, 4> FrameProducts::scalar_storage(FrameQuantity q) { return storage(q, scalar_layout(grid.gl)); }

FView<double, 4> FrameProducts::storage(FrameQuantity q, const std::array<Range, 4>& b) {
  return allocated(slots_[index(q)].r4, b);
}

FView<double, 5> FrameProducts::storage(FrameQuantity q, const std::array<Range, 5>& b) {
  return allocated(slots_[index(q)].r5, b);
}

FView<double, 3> FrameProducts::storage(FrameQuantity q, const std::array<Range, 3>& b) {
  return allocated(slots_[index(q)].r3, b);
}

FView<cplx, 3> FrameProducts::storage(FrameQuantity q, const std::array<Range, 3>& b, cplx) {
  return allocated(slots_[index(q)].c3, b);
}

FView<cplx, 4> FrameProducts::storage(FrameQuantity q, const std::array<Range, 4>& b, cplx) {
  return allocated(slots_[index(q)].c4, b);
}

FView<double, 5> FrameProducts::residual_storage() { return storage(Q::residuals, vp_layout(grid.gl)); }

}  // namespace orv
