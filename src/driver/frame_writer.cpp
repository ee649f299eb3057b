#include "driver/frame_writer.hpp"

#include <string>

#include "base/fatal.hpp"
#include "conditions/wall_heat_flux.hpp"
#include "diagnostics/geoid.hpp"
#include "diagnostics/spectrum_files.hpp"
#include "diagnostics/spherical_harmonics.hpp"
#include "diagnostics/topography.hpp"
#include "material/density.hpp"
#include "material/field_point.hpp"
#include "material/property_tables.hpp"
#include "diagnostics/crustal_thickness.hpp"
#include "conditions/free_surface.hpp"
#include "output/field_file.hpp"
#include "tracers/tracer_file.hpp"
#include "parallel/field_layout.hpp"
#include "rheology/dissipation.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/contstuff.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/io.hpp"
#include "state/meltstuff.hpp"
#include "state/tracerstuff.hpp"
#include "stokes/tor_pol.hpp"
#include "tracers/tracer_diagnostics.hpp"

namespace orv {
namespace {

using Q = FrameQuantity;
using CView4 = FView<const double, 4>;

CView4 cview(const FArray<double, 4>& a) { return CView4(a.data(), a.bounds()); }

// The files of one frame: the stem, frame number, step, time and erupted
// total they carry, and a scalar work field that the derived fields of a
// single file reuse.
struct FrameFiles {
  const FrameFields& f;
  FrameProducts& prod;
  int inum;
  int istep;
  double time;
  double erupta;
  double bott_val;  // the bottom wall temperature in force
  const std::string& name = io.output_file_stem;
  FArray<double, 4> wk{scalar_layout(grid.gl)};

  void scalar(const char* cen, const CView4& a) const {
    write_scalar_field(name, cen, inum, a, istep, time, erupta, bott_val);
  }
  void vector(const char* cen, const FView<const double, 5>& a) const {
    write_vector_field(name, cen, inum, a, 1.0, istep, time, erupta, bott_val);
  }
  void surface(const char* cen, const CView4& a, int nfields) const {
    write_2d_fields(name, cen, inum, a, istep, time, erupta, bott_val, nfields);
  }
  void comp_field(const char* cen, int c) const { scalar(cen, component(f.comp, c)); }
  CView4 melt_field(int m) const { return component(f.fmelt, m); }
  // Quantity q of the frame's table under its own suffix, when its switch is on.
  void quantity(Q q) const {
    const FrameQuantityRow& row = frame_quantity(q);
    if (io.*row.write) scalar(row.file, prod.field(q));
  }
  // wk := op(a(i), b(i)) over every point, ghosts included.
  template <class Op>
  CView4 combine(const CView4& a, const CView4& b, Op op) {
    for (std::size_t k = 0; k < wk.size(); ++k) wk.flat(k) = op(a.flat(k), b.flat(k));
    return cview(wk);
  }
};

// Temperature spectrum, velocity, toroidal and poloidal parts, density,
// normalised density and phase index.
void flow_files(FrameFiles& w) {
  const io_t& o = io;
  const FrameFields& f = w.f;
  const geominfo& g = grid.gl;
  if (o.t_spectrum_write) {
    // Power spectrum of the temperature in every layer.
    FArray<cplx, 4> spec = spec_array(1, o.lmax, grid.nztot);
    calc_shm_spec(interior_layers(f.temp), o.lmax, spec, SpecLayers::all_layers);
    write_shm_spec_ascii(spec, o.lmax, grid.nztot, w.name, "_tlm", w.inum);
  }
  if (o.vp_write) w.vector("_vp", f.u);
  if (o.torpol_write) {
    w.vector("_to", f.ut);
    w.vector("_po", f.up);
  }
  if (o.rho_write) w.scalar("_rho", f.rho);
  if (o.nrho_write) {
    calc_normaliseddens(f.rho, g.nxpn, g.nypn, g.nzpn, g.nbpn, w.wk);
    w.scalar("_nrh", cview(w.wk));
  }
  w.quantity(Q::phase_index);
}

// Surface maps: field 1 the bottom (core-mantle boundary), field 2 the top.
void surface_files(FrameFiles& w) {
  const io_t& o = io;
  const FrameFields& f = w.f;
  const geominfo& g = grid.gl;
  const int nx = g.nxpn, ny = g.nypn, nb = g.nbpn;
  FArray<double, 4> fwk(Range{1, 2}, Range{-1, nx}, Range{-1, ny}, Range{1, nb});
  if (o.topo_write) {
    topography(f.u, f.eta, f.rho, f.comp, g, fwk);
    w.surface("_cs", cview(fwk), 2);
    if (o.g_write) {
      FArray<double, 4> geoid(fwk.bounds()), cs(fwk.bounds());
      FArray<cplx, 3> geoid_lm(Range{1, 2}, Range{0, o.lmax}, Range{0, o.lmax}), cs_lm(geoid_lm.bounds());
      calc_geoid(f.rho, fwk, o.lmax, geoid_lm, geoid, cs_lm, cs);
      w.surface("_g", cview(geoid), 2);
      w.surface("_csg", cview(cs), 2);
      write_sphharm_ascii(cs_lm, o.lmax, w.name, "_cslm", w.inum);
      write_sphharm_ascii(geoid_lm, o.lmax, w.name, "_glm", w.inum);
    }
  }
  if (o.heatflux_write) {
    double ftop = 0, fbot = 0;
    const FView<double, 4> map = fwk.view();
    topbotflux(f.temp, f.tcond, *f.walls, nx, ny, g.nzpn, nb, ftop, fbot, true, &map);
    w.surface("_hf", cview(fwk), 2);
    if (o.heatflux_spectrum_write) {
      // The two maps' coefficients, and the maps truncated at degree lmax.
      FArray<cplx, 4> spec = spec_array(2, o.lmax, 1);
      calc_shm_spec(as_single_layer(fwk), o.lmax, spec, SpecLayers::single_layer);
      write_sphharm_ascii(single_layer_coefficients(spec), o.lmax, w.name, "_hfs", w.inum);
      spec_to_real2d(single_layer_coefficients(spec), o.lmax, fwk);
      w.surface("_hfs", cview(fwk), 2);
    }
  }
  if (o.crust_write) {
    // Thickness of the basaltic crust, solid plus molten, per column; under
    // a sticky-air layer the search starts below the free surface.
    const CView4 basalt = component(f.comp, comppars.c_basalt);
    for (std::size_t k = 0; k < w.wk.size(); ++k) {
      w.wk.flat(k) = basalt.flat(k);
      if (control.melting) w.wk.flat(k) += w.melt_field(meltstuff.m_basalt).flat(k);
    }
    FArray<double, 3> cthick(layer_layout(g)), zfs;
    if (bcs.air_layer) {
      zfs.allocate(layer_layout(g));
      free_surface_topography(f.comp, g, zfs.view());
    }
    const bool lininterp = w.f.tracers != nullptr && w.f.tracers->budget.cf_used_lininterp;
    crustal_thickness(cview(w.wk), g, lininterp, cthick.view(), zfs.view());
    w.surface("_cr", CView4(cthick.data(), Range{1, 1}, Range{-1, nx}, Range{-1, ny}, Range{1, nb}), 1);
  }
}

// Lyapunov exponents, divergence and vorticity, viscosity.
void deformation_files(FrameFiles& w) {
  const FrameFields& f = w.f;
  const geominfo& g = grid.gl;
  w.quantity(Q::lyapunov);
  if (io.divvor_write) {
    horz_divergence(f.u, g, g.nxpn, g.nypn, g.nzpn, g.nbpn, w.wk.view());
    w.scalar("_div", cview(w.wk));
    vert_vorticity(f.u, g, g.nxpn, g.nypn, g.nzpn, g.nbpn, w.wk.view());
    w.scalar("_vor", cview(w.wk));
  }
  if (io.eta_write) w.scalar("_eta", component(f.eta, 1));
}

// The composition: the composite and every single field switched on.
void composition_files(FrameFiles& w) {
  const io_t& o = io;
  const comppars_t& cp = comppars;
  if (o.c_write && cp.ncompfieldsbulk > 0) {
    w.quantity(Q::composite);
  } else if (o.c_write && control.composition && !control.tracers) {
    // A grid composition field of its own (no material field assigned):
    // "_c" holds it, so that a continued run reads it back.
    w.comp_field("_c", 1);
  }
  if (o.bs_write) w.comp_field("_bs", cp.c_basalt);
  if (o.hz_write) w.comp_field("_hz", cp.c_harz);
  if (o.cc_write) w.comp_field("_cc", cp.c_ccrust);
  if (o.cont_write) {
    w.comp_field("_c", cp.c_archean);
    if (contstuff.cont_crust) w.comp_field("_cc", cp.c_ccrust);
    if (contstuff.proterozoic_belts || contstuff.proterozoic_sutures) w.comp_field("_prot", cp.c_proterozoic);
    if (contstuff.phanerozoic_belts || contstuff.phanerozoic_sutures) w.comp_field("_phan", cp.c_phanerozoic);
    // The continent numbers of the cells ("_nrc") come with continents on
    // tracers, which start-up refuses.
  }
  const std::pair<bool, std::pair<const char*, int>> single[] = {
      {o.air_write, {"_air", cp.c_air}},      {o.primordial_write, {"_prm", cp.c_prim}},
      {o.grainsize_write, {"_gs", cp.c_gs}},  {o.hpe_write, {"_hpe", cp.c_hpe}},
      {o.water_write, {"_wtr", cp.c_h2o}},    {o.carbon_write, {"_crb", cp.c_co2}},
      {o.nitrogen_write, {"_ntg", cp.c_n2}},  {o.metal_write, {"_mtl", cp.c_metal}},
      {o.k_ar_write, {"_K40", cp.c_k40}},     {o.k_ar_write, {"_Ar40", cp.c_ar40}},
      {o.k_ar_write, {"_Ar36", cp.c_ar36}},   {o.sm_nd_write, {"_Sm147", cp.c_sm147}},
      {o.sm_nd_write, {"_Nd144", cp.c_nd144}}, {o.sm_nd_write, {"_Nd143", cp.c_nd143}}};
  for (const auto& [on, field] : single)
    if (on) w.comp_field(field.first, field.second);
  if (o.u_th_pb_he_write) {
    const std::pair<const char*, int> iso[] = {{"_U238", cp.c_u238},   {"_U235", cp.c_u235},   {"_Th232", cp.c_th232},
                                               {"_Pb208", cp.c_pb208}, {"_Pb207", cp.c_pb207}, {"_Pb206", cp.c_pb206},
                                               {"_Pb204", cp.c_pb204}, {"_He4", cp.c_he4},     {"_He3", cp.c_he3}};
    for (const auto& [cen, c] : iso) w.comp_field(cen, c);
  }
  if (o.oxides_write) {
    w.comp_field("_SiO2", cp.c_sio2);
    w.comp_field("_MgO", cp.c_mgo);
    w.comp_field("_FeO", cp.c_feo);
    w.comp_field("_XO", cp.c_xo);
    w.scalar("_FeR", w.combine(component(w.f.comp, cp.c_feo), component(w.f.comp, cp.c_mgo),
                               [](double fe, double mg) { return fe / (mg + fe); }));
  }
}

// Surface age and the melt: fractions, ratios, velocity, age and count.
void melt_files(FrameFiles& w) {
  const io_t& o = io;
  const meltstuff_t& ms = meltstuff;
  const FrameFields& f = w.f;
  if (o.agesurf_write) {
    const CView4 s(f.agesurf.data(), Range{1, 1}, f.agesurf.range(1), f.agesurf.range(2), f.agesurf.range(3));
    w.surface("_sage", s, 1);
  }
  if (!control.melting) return;
  if (o.f_write) {
    if (ms.harzburgite_melts) {
      const CView4 b = w.melt_field(ms.m_basalt), h = w.melt_field(ms.m_harz);
      w.scalar("_f", w.combine(b, h, [](double b, double h) { return b + h; }));
      w.scalar("_fc", w.combine(b, h, [](double b, double h) { return b / (h + b + 1e-20); }));
      if (o.oxides_write) {
        w.scalar("_fSiO2", w.melt_field(ms.m_sio2));
        w.scalar("_fMgO", w.melt_field(ms.m_mgo));
        w.scalar("_fFeO", w.melt_field(ms.m_feo));
        w.scalar("_fXO", w.melt_field(ms.m_xo));
        w.scalar("_fFeR", w.combine(w.melt_field(ms.m_feo), w.melt_field(ms.m_mgo),
                                    [](double fe, double mg) { return fe / (mg + fe); }));
      }
    } else {
      w.scalar("_f", w.melt_field(1));
    }
  }
  if (o.vm_write) w.scalar("_vm", component(f.vmelt, 1));
  if (o.age_write) w.scalar("_age", f.age);
  if (o.nmelt_write) w.scalar("_nm", f.nmelt);
}

// Strain rate, stress, conductivity, principal stresses, seismic
// velocities, dissipation and residuals.
void stress_files(FrameFiles& w) {
  const io_t& o = io;
  const FrameFields& f = w.f;
  const geominfo& g = grid.gl;
  w.quantity(Q::strain_rate);
  w.quantity(Q::stress);
  if (o.tcond_write) w.scalar("_k", component(f.tcond, 3));
  if (o.stress_axis_write) {
    FArray<double, 5> sp(vp_layout(g));
    calc_princ_stress(f.u, f.eta, sp.view(), g);
    w.vector("_sx", sp.view());
  }
  // Seismic velocities of the owned cells from the thermodynamic tables;
  // ghost cells stay 0.
  auto table_property = [&](const char* prop, const char* cen) {
    w.wk.fill(0.0);
    PointFractions pf;
    for (int ib = 1; ib <= g.nbpn; ++ib)
      for (int iz = 0; iz < g.nzpn; ++iz)
        for (int iy = 0; iy < g.nypn; ++iy)
          for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix) {
            pf.load(f.comp, f.fmelt, ix, iy, iz, ib);
            w.wk(ix, iy, iz, ib) = fx_thermo(prop, iz, 1, f.temp(ix, iy, iz, ib), 0.0, 0.0, pf.c(), pf.f());
          }
    w.scalar(cen, cview(w.wk));
  };
  if (o.svel_write) table_property("Vs", "_Svel");
  if (o.pvel_write) table_property("Vp", "_Pvel");
  if (o.bvel_write) table_property("Vb", "_Bvel");
  w.quantity(Q::dissipation);
  if (o.residue_write) w.vector(frame_quantity(Q::residuals).file, w.prod.residuals());
}

// The tracers, their count per cell and the basalt profile.
void tracer_files(FrameFiles& w) {
  const io_t& o = io;
  const TracerStore* ts = w.f.tracers;
  if (o.tra_write && control.tracers && ts != nullptr) write_tracers(*ts, w.name, w.inum, w.istep, w.time);
  if (o.trapercell_write && control.tracers && ts != nullptr) w.quantity(Q::tracers_per_cell);
  if (o.morbprof_write && ts != nullptr) write_basalt_profile(*ts, w.name, w.inum, w.time);
}

}  // namespace

void write_frame(FrameProducts& prod, int inum, int istep, double total_time, double erupta_total) {
  const FrameFields& f = prod.inputs();
  ORV_CHECK(f.walls != nullptr, "write_frame", "the field files of a frame without the wall values");
  FrameFiles w{f, prod, inum, istep, total_time, erupta_total, f.walls->bott_val};
  flow_files(w);
  surface_files(w);
  deformation_files(w);
  composition_files(w);
  melt_files(w);
  stress_files(w);
  tracer_files(w);
  // Temperature last: as held in dimensional runs, otherwise the advected
  // variable.
  if (io.t_write) w.scalar("_t", control.dimensional_units ? f.temp : prod.field(Q::advected_temperature));
}

}  // namespace orv
