/*
 * Writes the files of one output frame, block by block, under the stem and frame number held in
 * the global io state. Switches in io decide which blocks run, and the blocks rely on check_io
 * having cleared those whose fields the run lacks. Fields that already exist go to the writers
 * through views; derived ones are first computed into scratch arrays, mainly wk for volume fields
 * and fwk for bottom and top maps, so a result must be written before a later block reuses its
 * array. The geoid needs the topography still in fwk, and temperature closes the frame.
 */
#include "output/frame_writer.hpp"

#include <string>

#include "conditions/wall_heat_flux.hpp"
#include "diagnostics/geoid.hpp"
#include "diagnostics/lyapunov.hpp"
#include "diagnostics/spectrum_files.hpp"
#include "diagnostics/spherical_harmonics.hpp"
#include "diagnostics/topography.hpp"
#include "material/density.hpp"
#include "material/effective_properties.hpp"
#include "material/field_point.hpp"
#include "material/property_tables.hpp"
#include "material/temperature_entropy.hpp"
#include "melting/crustal_thickness.hpp"
#include "melting/free_surface.hpp"
#include "output/field_file.hpp"
#include "output/tracer_file.hpp"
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
#include "tracers/tracer_count.hpp"
#include "stokes/residuals.hpp"
#include "stokes/tor_pol.hpp"
#include "tracers/tracer_diagnostics.hpp"

namespace orv {
namespace {

// Borrows the array's storage and bounds without copying, so the view shows whatever the array
// holds when it is read and must not outlive it.
FView<const double, 4> cview(const FArray<double, 4>& a) { return FView<const double, 4>(a.data(), a.bounds()); }

}  // namespace

void write_frame(const frame_fields& f, int istep, double total_time) {
  const geominfo& g = grid.gl;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  const std::string& name = io.output_file_stem;
  const int inum = io.inum;
  const io_t& o = io;
  const comppars_t& cp = comppars;
  const meltstuff_t& ms = meltstuff;
  // Scratch volume shared by the blocks below. It still holds the previous block's result, so a
  // block that adds into it, or fills only part of it, has to clear it first.
  FArray<double, 4> wk(Range{-1, nx}, Range{-1, ny}, Range{-1, nz}, Range{1, nb});

  auto scalar = [&](const char* cen, const FView<const double, 4>& a) {
    write_scalar_field(name, cen, inum, a, istep, total_time);
  };
  auto comp_field = [&](const char* cen, int c) { scalar(cen, component(f.comp, c)); };
  auto melt_field = [&](int m) { return component(f.fmelt, m); };
  // wk := op(a(i), b(i)) over every point, ghosts included.
  auto combine = [&](const FView<const double, 4>& a, const FView<const double, 4>& b, auto op) {
    // Pairs points by storage position rather than by index, so a and b must have the same bounds
    // as wk; otherwise values of different points would be combined.
    for (std::size_t k = 0; k < wk.size(); ++k) wk.flat(k) = op(a.flat(k), b.flat(k));
  };

  // Power spectrum of the temperature in every layer.
  if (o.t_spectrum_write) {
    FArray<cplx, 4> spec = spec_array(1, o.lmax, grid.nztot);
    calc_shm_spec(interior_layers(f.temp), o.lmax, spec, SpecLayers::all_layers);
    write_shm_spec_ascii(spec, o.lmax, grid.nztot, name, "_tlm", inum);
  }
  if (o.vp_write) write_vector_field(name, "_vp", inum, f.u, 1.0, istep, total_time);
  if (o.torpol_write) {
    write_vector_field(name, "_to", inum, f.ut, 1.0, istep, total_time);
    write_vector_field(name, "_po", inum, f.up, 1.0, istep, total_time);
  }
  if (o.rho_write) scalar("_rho", f.rho);
  if (o.nrho_write) {
    calc_normaliseddens(f.rho, nx, ny, nz, nb, wk);
    scalar("_nrh", cview(wk));
  }
  if (o.ph_write) {
    calc_phasefld(wk, f.temp, f.comp, f.fmelt, nx, ny, nz, nb);
    scalar("_ph", cview(wk));
  }

  // Surface arrays: field 1 the bottom (core-mantle boundary), field 2 the top.
  FArray<double, 4> fwk(Range{1, 2}, Range{-1, nx}, Range{-1, ny}, Range{1, nb});
  // The geoid is computed only inside this branch, since calc_geoid takes the topography just left
  // in fwk. Asking for the geoid alone still works because check_io turns topo_write on with
  // g_write.
  if (o.topo_write) {
    topography(f.u, f.eta, f.rho, f.comp, g, fwk);
    write_2d_fields(name, "_cs", inum, fwk, istep, total_time, 2);
    if (o.g_write) {
      FArray<double, 4> geoid(fwk.bounds()), cs(fwk.bounds());
      FArray<cplx, 3> geoid_lm(Range{1, 2}, Range{0, o.lmax}, Range{0, o.lmax}), cs_lm(geoid_lm.bounds());
      // Gives both results twice: as maps, written to _g and _csg, and as coefficients up to
      // degree lmax, written to _glm and _cslm.
      calc_geoid(f.rho, fwk, o.lmax, geoid_lm, geoid, cs_lm, cs);
      write_2d_fields(name, "_g", inum, geoid, istep, total_time, 2);
      write_2d_fields(name, "_csg", inum, cs, istep, total_time, 2);
      write_sphharm_ascii(cs_lm, o.lmax, name, "_cslm", inum);
      write_sphharm_ascii(geoid_lm, o.lmax, name, "_glm", inum);
    }
  }
  if (o.heatflux_write) {
    double ftop = 0, fbot = 0;
    const FView<double, 4> map = fwk.view();
    // Overwrites the topography in fwk with the flux maps, so this block has to stay behind the
    // geoid.
    topbotflux(f.temp, f.tcond, nx, ny, nz, nb, ftop, fbot, true, &map);
    write_2d_fields(name, "_hf", inum, fwk, istep, total_time, 2);
    if (o.heatflux_spectrum_write) {
      // The two maps' coefficients, and the maps truncated at degree lmax.
      FArray<cplx, 4> spec = spec_array(2, o.lmax, 1);
      calc_shm_spec(as_single_layer(fwk), o.lmax, spec, SpecLayers::single_layer);
      write_sphharm_ascii(single_layer_coefficients(spec), o.lmax, name, "_hfs", inum);
      // Replaces the full maps in fwk by those rebuilt from the coefficients, so _hf has to be
      // written before this point.
      spec_to_real2d(single_layer_coefficients(spec), o.lmax, fwk);
      write_2d_fields(name, "_hfs", inum, fwk, istep, total_time, 2);
    }
  }

  if (o.crust_write) {
    // Thickness of the basaltic crust, solid plus molten, per column; under
    // a sticky-air layer the search starts below the free surface.
    for (std::size_t k = 0; k < wk.size(); ++k) {
      // Solid and molten basalt are added because the solid share alone would understate the crust
      // where it is partly molten: 0.7 solid and 0.2 molten count as 0.9.
      wk.flat(k) = component(f.comp, cp.c_basalt).flat(k);
      if (control.melting) wk.flat(k) += melt_field(ms.m_basalt).flat(k);
    }
    // Without an air layer zfs is never allocated and its view is passed on empty. With one, it
    // must be allocated before free_surface_topography can fill it.
    FArray<double, 3> cthick(layer_layout(g)), zfs;
    if (bcs.air_layer) {
      zfs.allocate(layer_layout(g));
      free_surface_topography(f.comp, g, zfs.view());
    }
    crustal_thickness(cview(wk), g, cthick.view(), zfs.view());
    // Presents the thickness as a set of one surface field by putting an index of length 1 in
    // front. Nothing is copied, and an index with a single value leaves the storage order
    // unchanged.
    const FView<const double, 4> one(cthick.data(), Range{1, 1}, Range{-1, nx}, Range{-1, ny}, Range{1, nb});
    write_2d_fields(name, "_cr", inum, one, istep, total_time, 1);
  }

  if (o.lyap_write) {
    lyapunov(f.u, nx, ny, nz, nb, g, wk.view());
    scalar("_ly", cview(wk));
  }
  if (o.divvor_write) {
    // Both quantities use wk, so the divergence is written before the vorticity replaces it.
    horz_divergence(f.u, g, nx, ny, nz, nb, wk.view());
    scalar("_div", cview(wk));
    vert_vorticity(f.u, g, nx, ny, nz, nb, wk.view());
    scalar("_vor", cview(wk));
  }

  if (o.eta_write) scalar("_eta", component(f.eta, 1));

  if (o.c_write && cp.ncompfieldsbulk > 0) {
    // Composition summary: every bulk field weighted by its own number,
    // divided by the solid share where the rock melts do not sum to 1.
    wk.fill(0.0);
    // With oxides_compositions the sum starts at the basalt field. The weights remain the field
    // numbers themselves; they are not counted anew from the starting field.
    const int i0 = tracerstuff.oxides_compositions ? cp.c_basalt : 1;
    for (int i = i0; i <= cp.ncompfieldsbulk; ++i) {
      const FView<const double, 4> c = component(f.comp, i);
      // Two fields with shares 0.2 and 0.6 give 1 * 0.2 + 2 * 0.6 = 1.4. If the remaining 0.2 is
      // melt, the division below by 1 - 0.2 gives 1.75, the mean field number of the solid alone.
      for (std::size_t k = 0; k < wk.size(); ++k) wk.flat(k) += i * c.flat(k);
    }
    if (control.melting) {
      for (std::size_t k = 0; k < wk.size(); ++k) {
        double s = 0;
        for (int m = 1; m <= ms.nmeltfieldsrock; ++m) s += melt_field(m).flat(k);
        // A fully molten point has no solid share to divide by, so its sum is kept as it stands
        // instead of being divided by zero.
        if (s != 1.0) wk.flat(k) /= 1 - s;
      }
    }
    scalar("_c", cview(wk));
  } else if (o.c_write && control.composition && !control.tracers) {
    // A grid composition field of its own (no material field assigned):
    // "_c" holds it, so that a continued run reads it back.
    scalar("_c", component(f.comp, 1));
  }
  // The single-component files start here. These lines do not test that the run carries the field:
  // the number in cp picks the component, and a switch left on for an absent field would pass a
  // number with no such field behind it.
  if (o.bs_write) comp_field("_bs", cp.c_basalt);
  if (o.hz_write) comp_field("_hz", cp.c_harz);
  if (o.cc_write) comp_field("_cc", cp.c_ccrust);
  if (o.cont_write) {
    comp_field("_c", cp.c_archean);
    if (contstuff.cont_crust) comp_field("_cc", cp.c_ccrust);
    if (contstuff.proterozoic_belts || contstuff.proterozoic_sutures) comp_field("_prot", cp.c_proterozoic);
    if (contstuff.phanerozoic_belts || contstuff.phanerozoic_sutures) comp_field("_phan", cp.c_phanerozoic);
    // The continent numbers of the cells ("_nrc") come with continents on
    // tracers, which start-up refuses.
  }
  if (o.air_write) comp_field("_air", cp.c_air);
  if (o.primordial_write) comp_field("_prm", cp.c_prim);
  if (o.grainsize_write) comp_field("_gs", cp.c_gs);
  if (o.hpe_write) comp_field("_hpe", cp.c_hpe);
  if (o.water_write) comp_field("_wtr", cp.c_h2o);
  if (o.carbon_write) comp_field("_crb", cp.c_co2);
  if (o.nitrogen_write) comp_field("_ntg", cp.c_n2);
  if (o.metal_write) comp_field("_mtl", cp.c_metal);
  if (o.k_ar_write) {
    comp_field("_K40", cp.c_k40);
    comp_field("_Ar40", cp.c_ar40);
    comp_field("_Ar36", cp.c_ar36);
  }
  if (o.sm_nd_write) {
    comp_field("_Sm147", cp.c_sm147);
    comp_field("_Nd144", cp.c_nd144);
    comp_field("_Nd143", cp.c_nd143);
  }
  if (o.u_th_pb_he_write) {
    const std::pair<const char*, int> iso[] = {{"_U238", cp.c_u238},   {"_U235", cp.c_u235},   {"_Th232", cp.c_th232},
                                               {"_Pb208", cp.c_pb208}, {"_Pb207", cp.c_pb207}, {"_Pb206", cp.c_pb206},
                                               {"_Pb204", cp.c_pb204}, {"_He4", cp.c_he4},     {"_He3", cp.c_he3}};
    for (const auto& [cen, c] : iso) comp_field(cen, c);
  }
  if (o.oxides_write) {
    comp_field("_SiO2", cp.c_sio2);
    comp_field("_MgO", cp.c_mgo);
    comp_field("_FeO", cp.c_feo);
    comp_field("_XO", cp.c_xo);
    // Iron's share of the two oxides: FeO 0.1 and MgO 0.3 give 0.1 / 0.4 = 0.25.
    combine(component(f.comp, cp.c_feo), component(f.comp, cp.c_mgo), [](double fe, double mg) { return fe / (mg + fe); });
    scalar("_FeR", cview(wk));
  }
  if (o.agesurf_write) {
    // agesurf has only three indices, so a first index of length 1 is added to make it a set of
    // one field; its own ranges are passed on unchanged.
    const FView<const double, 4> s(f.agesurf.data(), Range{1, 1}, f.agesurf.range(1), f.agesurf.range(2),
                                   f.agesurf.range(3));
    write_2d_fields(name, "_sage", inum, s, istep, total_time, 1);
  }
  if (o.f_write && control.melting) {
    if (ms.harzburgite_melts) {
      combine(melt_field(ms.m_basalt), melt_field(ms.m_harz), [](double b, double h) { return b + h; });
      scalar("_f", cview(wk));
      // The tiny term makes a point without melt give 0 / 1e-20 = 0 instead of 0 / 0. It vanishes
      // in rounding for ordinary shares: 0.03 and 0.01 still give 0.75.
      combine(melt_field(ms.m_basalt), melt_field(ms.m_harz), [](double b, double h) { return b / (h + b + 1e-20); });
      scalar("_fc", cview(wk));
      if (o.oxides_write) {
        scalar("_fSiO2", melt_field(ms.m_sio2));
        scalar("_fMgO", melt_field(ms.m_mgo));
        scalar("_fFeO", melt_field(ms.m_feo));
        scalar("_fXO", melt_field(ms.m_xo));
        combine(melt_field(ms.m_feo), melt_field(ms.m_mgo), [](double fe, double mg) { return fe / (mg + fe); });
        scalar("_fFeR", cview(wk));
      }
    } else {
      // With no second rock melt to add or compare, field 1 is the whole of _f and no _fc is
      // written.
      scalar("_f", melt_field(1));
    }
  }
  if (o.vm_write && control.melting) scalar("_vm", component(f.vmelt, 1));
  if (o.age_write && control.melting) scalar("_age", f.age);
  if (o.nmelt_write && control.melting) scalar("_nm", f.nmelt);
  if (o.edot_write) scalar("_ed", f.edot);
  if (o.stress_write) scalar("_str", f.stress);
  if (o.tcond_write) scalar("_k", component(f.tcond, 3));
  if (o.stress_axis_write) {
    FArray<double, 5> sp(vp_layout(g));
    calc_princ_stress(f.u, f.eta, sp.view(), g);
    write_vector_field(name, "_sx", inum, sp.view(), 1.0, istep, total_time);
  }
  // Seismic velocities of the owned cells from the thermodynamic tables;
  // ghost cells stay 0.
  auto table_property = [&](const char* prop, const char* cen) {
    // The loops fill only owned cells and, in each row, only those from yy_ixmin to yy_ixmax.
    // Without this reset the other cells would carry values of an earlier field into the file.
    wk.fill(0.0);
    PointFractions pf;
    for (int ib = 1; ib <= nb; ++ib)
      for (int iz = 0; iz < nz; ++iz)
        for (int iy = 0; iy < ny; ++iy)
          for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix) {
            // pf is reused from point to point, so load must run before c() and f() are handed to
            // the lookup, or the previous point's fractions would be used.
            pf.load(f.comp, f.fmelt, ix, iy, iz, ib);
            wk(ix, iy, iz, ib) = fx_thermo(prop, iz, 1, f.temp(ix, iy, iz, ib), 0.0, 0.0, pf.c(), pf.f());
          }
    scalar(cen, cview(wk));
  };
  if (o.svel_write) table_property("Vs", "_Svel");
  if (o.pvel_write) table_property("Vp", "_Pvel");
  if (o.bvel_write) table_property("Vb", "_Bvel");
  if (o.vd_write) {
    visc_diss(f.u, f.eta, wk.view(), g);
    scalar("_vd", cview(wk));
  }
  if (o.residue_write) {
    // The residuals of the four equations.
    FArray<double, 5> res(vp_layout(g));
    field_residuals(f.u, f.rho, f.eta, f.rhs, g, nx, ny, nz, nb, res.view());
    write_vector_field(name, "_rs", inum, res.view(), 1.0, istep, total_time);
  }

  // A null tracer pointer skips the tracer files without a message, even when their switches are
  // on.
  if (o.tra_write && control.tracers && f.tracers != nullptr) write_tracers(*f.tracers, name, inum, istep, total_time);
  if (o.trapercell_write && control.tracers && f.tracers != nullptr) {
    tracers_per_cell(*f.tracers, wk.view(), nx, ny, nz, nb);
    scalar("_tpc", cview(wk));
  }
  if (o.morbprof_write && f.tracers != nullptr) write_basalt_profile(*f.tracers, name, inum, total_time);

  // Temperature last: as held in dimensional runs, otherwise the advected
  // variable.
  if (o.t_write) {
    // ifile_search recognises a frame by its _t file. With that file written last, a frame broken
    // off earlier gains no _t file and is not taken for a finished one. With t_write off, the
    // search does not see the frame at all.
    if (control.dimensional_units) {
      scalar("_t", f.temp);
    } else {
      // Here _t holds the converted variable and not f.temp, so whoever reads the file has to know
      // which kind of run wrote it.
      t_to_s(f.temp, f.comp, f.fmelt, wk, nx, ny, nz, nb);
      scalar("_t", cview(wk));
    }
  }
}

}  // namespace orv
