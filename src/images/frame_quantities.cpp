/*
 * Computes the derived fields of a frame on demand and keeps them for later requests. A read
 * accessor goes through produce, which runs the row's routine unless the quantity already counts a
 * run; the routine writes into storage that is allocated on the spot and noted in the list fresh_
 * points to. When it returns, that list tells which quantities gain a run, both in this object's
 * slots and in the process-wide computations vector. Routines that build on another quantity ask
 * the same object for it, so runs can nest.
 */
#include "images/frame_quantities.hpp"

#include <algorithm>
#include <string>
#include <utility>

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

namespace Q = frame_quantity;

// The quantities computed on this process, each with its count of runs, in
// the order of their first computation.
std::vector<FrameComputationCount> computations;

// The routines, in a namespace of their own so that the rows below, which
// take the names of the quantities, can name them.
namespace routine {

// Bounds are inclusive, with one ghost layer on either side in x and y: for nxpn = 64, x runs from
// -1 to 64, which is 66 entries.
std::array<Range, 4> surface_layout(const geominfo& g, int n) {
  return {Range{1, n}, Range{-1, g.nxpn}, Range{-1, g.nypn}, Range{1, g.nbpn}};
}

// Both invariants come from one strain-rate tensor.
void stress_and_strain_rate(const FrameFields& in, FrameProducts& p) {
  const FView<double, 4> stress = p.scalar_storage(Q::stress);
  calc_stress_edot(in.u, in.eta, stress, p.scalar_storage(Q::strain_rate), grid.gl);
}

void dissipation(const FrameFields& in, FrameProducts& p) {
  visc_diss(in.u, in.eta, p.scalar_storage(Q::dissipation), grid.gl);
}

void deformation_work(const FrameFields&, FrameProducts& p) {
  // The first call runs stress_and_strain_rate if neither invariant exists yet; that run fills
  // both, so the second call only hands out a view.
  const FView<const double, 4> stress = p.field(Q::stress), edot = p.field(Q::strain_rate);
  const FView<double, 4> w = p.scalar_storage(Q::deformation_work);
  // The flat index pairs entries only because all three fields have the scalar layout. Ghost cells
  // are multiplied too, so no exchange follows. A stress of 3 and a strain rate of 2 give 6.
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
  const geominfo& g = grid.gl;
  ORV_CHECK(in.walls != nullptr, "advected_temperature", "the advected temperature without the wall values");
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
  // Three fields with fractions 0.2, 0.3 and 0.5 give 1 x 0.2 + 2 x 0.3 + 3 x 0.5 = 2.3. The
  // weight is the field number itself, so an oxide run with c_basalt = 3 weights its first field
  // by 3, not by 1.
  const int first = tracerstuff.oxides_compositions ? cp.c_basalt : 1;
  for (int i = first; i <= cp.ncompfieldsbulk; ++i) {
    const FView<const double, 4> c = component(in.comp, i);
    for (std::size_t k = 0; k < w.size(); ++k) w.flat(k) += i * c.flat(k);
  }
  // Arrays of a feature that is off may hold a single element, so fmelt must not be indexed
  // without melting.
  if (!control.melting) return;
  for (std::size_t k = 0; k < w.size(); ++k) {
    double s = 0;
    for (int m = 1; m <= meltstuff.nmeltfieldsrock; ++m) s += component(in.fmelt, m).flat(k);
    // A sum of 1.6 in a cell with s = 0.2 becomes 1.6 / 0.8 = 2. A wholly molten cell would divide
    // by zero and keeps its sum instead.
    if (s != 1.0) w.flat(k) /= 1 - s;
  }
}

void temperature_spectrum(const FrameFields& in, FrameProducts& p) {
  // This array lends only its bounds; the results go into the storage of the quantity.
  const FArray<cplx, 4> shape = spec_array(1, io.lmax, grid.nztot);
  calc_shm_spec(interior_layers(in.temp), io.lmax, p.storage(Q::temperature_spectrum, shape.bounds(), cplx{}),
                SpecLayers::all_layers);
}

void normalised_density(const FrameFields& in, FrameProducts& p) {
  const geominfo& g = grid.gl;
  calc_normaliseddens(in.rho, g.nxpn, g.nypn, g.nzpn, g.nbpn, p.scalar_storage(Q::normalised_density));
}

void dynamic_topography(const FrameFields& in, FrameProducts& p) {
  const geominfo& g = grid.gl;
  topography(in.u, in.eta, in.rho, in.comp, g, p.storage(Q::topography, surface_layout(g, 2)));
}

// The geoid of the density and the topography maps, with both sets of
// coefficients and the topography as the geoid computation returns it.
void geoid(const FrameFields& in, FrameProducts& p) {
  const geominfo& g = grid.gl;
  const int lmax = io.lmax;
  const std::array<Range, 3> lm{Range{1, 2}, Range{0, lmax}, Range{0, lmax}};
  // Asked for before the storages below, so topography has a complete run of its own inside this
  // one. The view stays valid when the storage calls add slots, because a deque does not move its
  // elements when it grows at the end.
  const FView<const double, 4> topo = p.field(Q::topography);
  calc_geoid(in.rho, topo, lmax, p.storage(Q::geoid_coefficients, lm, cplx{}),
             p.storage(Q::geoid, surface_layout(g, 2)), p.storage(Q::topography_coefficients, lm, cplx{}),
             p.storage(Q::geoid_topography, surface_layout(g, 2)));
}

void wall_heat_flux(const FrameFields& in, FrameProducts& p) {
  const geominfo& g = grid.gl;
  double ftop = 0, fbot = 0;
  const FView<double, 4> map = p.storage(Q::heat_flux, surface_layout(g, 2));
  ORV_CHECK(in.walls != nullptr, "heat_flux", "the wall heat flux without the wall values");
  topbotflux(in.temp, in.tcond, *in.walls, g.nxpn, g.nypn, g.nzpn, g.nbpn, ftop, fbot, true, &map);
}

// The two heat flux maps' coefficients, and the maps truncated at degree
// lmax.
void heat_flux_spectrum(const FrameFields&, FrameProducts& p) {
  const geominfo& g = grid.gl;
  const FView<const double, 4> map = p.field(Q::heat_flux);
  FArray<cplx, 4> spec = spec_array(2, io.lmax, 1);
  calc_shm_spec(as_single_layer(map), io.lmax, spec, SpecLayers::single_layer);
  const FView<cplx, 3> one = single_layer_coefficients(spec);
  const FView<cplx, 3> c = p.storage(Q::heat_flux_coefficients, one.bounds(), cplx{});
  // spec ends with this routine, so the coefficients are copied into storage that lives as long as
  // p.
  for (std::size_t k = 0; k < c.size(); ++k) c.flat(k) = one.flat(k);
  spec_to_real2d(FView<const cplx, 3>(c.data(), c.bounds()), io.lmax,
                 p.storage(Q::heat_flux_truncated, surface_layout(g, 2)));
}

void free_surface(const FrameFields& in, FrameProducts& p) {
  const geominfo& g = grid.gl;
  free_surface_topography(in.comp, g, p.storage(Q::free_surface, layer_layout(g)));
}

// Thickness of the basaltic crust, solid plus molten, per column; under a
// sticky-air layer the search starts below the free surface.
void crust(const FrameFields& in, FrameProducts& p) {
  const geominfo& g = grid.gl;
  FArray<double, 4> basalt_all(scalar_layout(g));
  const FView<const double, 4> basalt = component(in.comp, comppars.c_basalt);
  for (std::size_t k = 0; k < basalt_all.size(); ++k) {
    basalt_all.flat(k) = basalt.flat(k);
    if (control.melting) basalt_all.flat(k) += component(in.fmelt, meltstuff.m_basalt).flat(k);
  }
  // Without an air layer the free surface is not requested, so its routine does not run for the
  // crust, and crustal_thickness gets an empty view.
  const FView<const double, 3> zfs = bcs.air_layer ? p.layer(Q::free_surface) : FView<const double, 3>();
  // The null test has to come first: runs without tracers have no budget to read and pass false.
  const bool lininterp = in.tracers != nullptr && in.tracers->budget.cf_used_lininterp;
  crustal_thickness(FView<const double, 4>(basalt_all.data(), basalt_all.bounds()), g, lininterp,
                    p.storage(Q::crustal_thickness, layer_layout(g)), zfs);
}

void divergence(const FrameFields& in, FrameProducts& p) {
  const geominfo& g = grid.gl;
  horz_divergence(in.u, g, g.nxpn, g.nypn, g.nzpn, g.nbpn, p.scalar_storage(Q::divergence));
}

void vorticity(const FrameFields& in, FrameProducts& p) {
  const geominfo& g = grid.gl;
  vert_vorticity(in.u, g, g.nxpn, g.nypn, g.nzpn, g.nbpn, p.scalar_storage(Q::vorticity));
}

void principal_stresses(const FrameFields& in, FrameProducts& p) {
  const geominfo& g = grid.gl;
  calc_princ_stress(in.u, in.eta, p.storage(Q::principal_stresses, vp_layout(g)), g);
}

// A seismic velocity of the owned cells from the thermodynamic tables;
// ghost cells stay 0.
void table_property(const FrameFields& in, const char* prop, FView<double, 4> a) {
  // The x limits depend on iy through yy_ixmin and yy_ixmax. Cells outside them also keep the zero
  // of the fresh storage.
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
  table_property(in, "Vs", p.scalar_storage(Q::shear_velocity));
}

void compressional_velocity(const FrameFields& in, FrameProducts& p) {
  table_property(in, "Vp", p.scalar_storage(Q::compressional_velocity));
}

void bulk_velocity(const FrameFields& in, FrameProducts& p) {
  table_property(in, "Vb", p.scalar_storage(Q::bulk_velocity));
}

// The pressure less its horizontal mean. The ghost layers get the same
// corrected values as the cells they mirror, so that neighbouring processes
// paint equal colours.
void dynamic_pressure(const FrameFields& in, FrameProducts& p) {
  const geominfo& g = grid.gl;
  // Component 4 of u is the pressure. It is copied with its ghost layers, since in.u is a
  // read-only view.
  const FView<double, 4> pd = p.scalar_storage(Q::dynamic_pressure);
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int iz = -1; iz <= g.nzpn; ++iz)
      for (int iy = -1; iy <= g.nypn; ++iy)
        for (int ix = -1; ix <= g.nxpn; ++ix) pd(ix, iy, iz, ib) = in.u(ix, iy, iz, ib, 4);
  global_rm_hmean(pd);
  exchange_sides_scalar(pd, g);
}

void vacuum(const FrameFields&, FrameProducts& p) {
  const FView<const double, 3> zfs = p.layer(Q::free_surface);
  flag_vacuum_cells(zfs, grid.gl, p.scalar_storage(Q::vacuum));
}

void melt_flow(const FrameFields& in, FrameProducts& p) {
  const geominfo& g = grid.gl;
  const FView<double, 5> vm = p.storage(Q::melt_flow, vp_layout(g));
  for (std::size_t k = 0; k < vm.size(); ++k) vm.flat(k) = in.u.flat(k);
  // Component 3 is the vertical velocity: 2 for the flow and 0.5 for the melt give 2.5. The sum
  // covers the ghost layers, so vmelt must span them too.
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int iz = -1; iz <= g.nzpn; ++iz)
      for (int iy = -1; iy <= g.nypn; ++iy)
        for (int ix = -1; ix <= g.nxpn; ++ix) vm(ix, iy, iz, ib, 3) += in.vmelt(ix, iy, iz, ib, 1);
}

}  // namespace routine
}  // namespace

namespace frame_quantity {
// The extern declarations in the header give these constants external linkage, so a row has one
// address in the whole program. Slots and counters compare that address, not the name.
const FrameQuantityRow strain_rate{"strain-rate invariant", routine::stress_and_strain_rate};
const FrameQuantityRow stress{"stress invariant", routine::stress_and_strain_rate};
const FrameQuantityRow dissipation{"viscous dissipation", routine::dissipation};
const FrameQuantityRow deformation_work{"stress times strain rate", routine::deformation_work};
const FrameQuantityRow lyapunov{"Lyapunov exponents", routine::lyapunov_exponents};
const FrameQuantityRow residuals{"Stokes residuals", routine::stokes_residuals};
const FrameQuantityRow phase_index{"phase index", routine::phase_index};
const FrameQuantityRow tracers_per_cell{"tracers per cell", routine::tracer_count};
const FrameQuantityRow advected_temperature{"advected temperature", routine::advected_temperature};
const FrameQuantityRow composite{"composition composite", routine::composite};
const FrameQuantityRow temperature_spectrum{"temperature spectrum", routine::temperature_spectrum};
const FrameQuantityRow normalised_density{"normalised density", routine::normalised_density};
const FrameQuantityRow topography{"dynamic topography", routine::dynamic_topography};
// Four rows share this routine: the first request for one of them, say geoid_coefficients, puts
// the maps in place too, and the other three then need no run.
const FrameQuantityRow geoid{"geoid", routine::geoid};
const FrameQuantityRow geoid_topography{"topography of the geoid", routine::geoid};
const FrameQuantityRow geoid_coefficients{"geoid coefficients", routine::geoid};
const FrameQuantityRow topography_coefficients{"topography coefficients", routine::geoid};
const FrameQuantityRow heat_flux{"wall heat flux", routine::wall_heat_flux};
const FrameQuantityRow heat_flux_coefficients{"heat flux coefficients", routine::heat_flux_spectrum};
const FrameQuantityRow heat_flux_truncated{"truncated heat flux", routine::heat_flux_spectrum};
const FrameQuantityRow free_surface{"free-surface height", routine::free_surface};
const FrameQuantityRow crustal_thickness{"crustal thickness", routine::crust};
const FrameQuantityRow divergence{"horizontal divergence", routine::divergence};
const FrameQuantityRow vorticity{"vertical vorticity", routine::vorticity};
const FrameQuantityRow principal_stresses{"principal stresses", routine::principal_stresses};
const FrameQuantityRow shear_velocity{"shear-wave velocity", routine::shear_velocity};
const FrameQuantityRow compressional_velocity{"compressional-wave velocity", routine::compressional_velocity};
const FrameQuantityRow bulk_velocity{"bulk-sound velocity", routine::bulk_velocity};
const FrameQuantityRow dynamic_pressure{"dynamic pressure", routine::dynamic_pressure};
const FrameQuantityRow vacuum{"vacuum cells", routine::vacuum};
const FrameQuantityRow melt_flow{"flow with the melt velocity", routine::melt_flow};
}  // namespace frame_quantity

int frame_computations(FrameQuantity q) {
  for (const FrameComputationCount& c : computations)
    if (c.quantity == &q) return c.runs;
  return 0;
}

std::vector<FrameComputationCount> frame_computation_counts() { return computations; }

// Clears the process-wide counts only. A FrameProducts object that already holds a quantity still
// does not compute it again, so reading it there adds nothing to the new count.
void reset_frame_computations() { computations.clear(); }

FrameProducts::Slot& FrameProducts::slot(FrameQuantity q) {
  for (Slot& s : slots_)
    if (s.quantity == &q) return s;
  return slots_.emplace_back(&q);
}

int FrameProducts::runs(FrameQuantity q) const {
  for (const Slot& s : slots_)
    if (s.quantity == &q) return s.runs;
  return 0;
}

void FrameProducts::produce(FrameQuantity q) {
  // The run count goes up only after compute has returned. A routine must therefore write its own
  // quantities through the storage calls; reading one back through field() or layer() would start
  // the same routine again without end.
  if (runs(q) > 0) return;
  // The routine of q fills every quantity it produces; a request of another
  // quantity inside it runs that one's routine with a list of its own.
  std::vector<const FrameQuantityRow*> fresh;
  // Nested runs each get their own list. While geoid runs, its request for topography comes back
  // here: a new list collects topography, then geoid's list is put back and receives its four
  // storages. With one common list, topography would be counted by both runs.
  std::vector<const FrameQuantityRow*>* outer = std::exchange(fresh_, &fresh);
  q.compute(in_, *this);
  fresh_ = outer;
  bool produced = false;
  for (const FrameQuantityRow* r : fresh) {
    // Every quantity of the run is marked, not just q, so a later request for a sibling returns at
    // the first line.
    ++slot(*r).runs;
    produced = produced || r == &q;
    // The slot count belongs to one object, this one to the process: two FrameProducts that each
    // compute stress leave 1 in both slots but 2 here.
    auto c = std::find_if(computations.begin(), computations.end(),
                          [&](const FrameComputationCount& k) { return k.quantity == r; });
    if (c == computations.end())
      computations.push_back({r, 1});
    else
      ++c->runs;
  }
  // Fails when the routine allocated storage for other rows but not for q, for instance when a row
  // is paired with the wrong routine. Storage of q that existed before the run does not count
  // either.
  ORV_CHECK(produced, "FrameProducts", std::string("the routine of the ") + q.name + " did not produce it");
}

namespace {

template <class T, int R>
FView<const T, R> const_view(const FArray<T, R>& a) {
  return FView<const T, R>(a.data(), a.bounds());
}

}  // namespace

// Only the first call allocates and records; a repeated call returns the same array and ignores
// its bounds. Recording once keeps the run count at 1. Outside a run fresh_ is null, and the
// storage is then made without being credited to a routine.
template <class A, class B>
auto FrameProducts::allocated(FrameQuantity q, A Slot::*member, const B& bounds) {
  A& a = slot(q).*member;
  if (!a.allocated()) {
    a.allocate(bounds);
    if (fresh_ != nullptr) fresh_->push_back(&q);
  }
  return a.view();
}

// produce has to come first, since it fills the member that the view then points into. The member
// must be the one the routine stored to: the other arrays of the slot stay unallocated.
template <class A>
auto FrameProducts::produced(FrameQuantity q, A Slot::*member) {
  produce(q);
  return const_view(slot(q).*member);
}

// The accessor must fit the layout: heat_flux_coefficients lives in c3 and is read with
// coefficients(), while temperature_spectrum has a layer index, lives in c4 and is read with
// spectrum().
FView<const double, 4> FrameProducts::field(FrameQuantity q) { return produced(q, &Slot::r4); }
FView<const double, 5> FrameProducts::vector(FrameQuantity q) { return produced(q, &Slot::r5); }
FView<const double, 3> FrameProducts::layer(FrameQuantity q) { return produced(q, &Slot::r3); }
FView<const cplx, 3> FrameProducts::coefficients(FrameQuantity q) { return produced(q, &Slot::c3); }
FView<const cplx, 4> FrameProducts::spectrum(FrameQuantity q) { return produced(q, &Slot::c4); }

FView<double, 4> FrameProducts::scalar_storage(FrameQuantity q) { return storage(q, scalar_layout(grid.gl)); }

FView<double, 4> FrameProducts::storage(FrameQuantity q, const std::array<Range, 4>& b) {
  return allocated(q, &Slot::r4, b);
}

FView<double, 5> FrameProducts::storage(FrameQuantity q, const std::array<Range, 5>& b) {
  return allocated(q, &Slot::r5, b);
}

FView<double, 3> FrameProducts::storage(FrameQuantity q, const std::array<Range, 3>& b) {
  return allocated(q, &Slot::r3, b);
}

// The unnamed cplx argument is not used; it only separates this overload from the real one with
// the same bounds.
FView<cplx, 3> FrameProducts::storage(FrameQuantity q, const std::array<Range, 3>& b, cplx) {
  return allocated(q, &Slot::c3, b);
}

FView<cplx, 4> FrameProducts::storage(FrameQuantity q, const std::array<Range, 4>& b, cplx) {
  return allocated(q, &Slot::c4, b);
}

FView<double, 5> FrameProducts::residual_storage() { return storage(Q::residuals, vp_layout(grid.gl)); }

}  // namespace orv
