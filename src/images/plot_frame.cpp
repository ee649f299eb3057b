#include "images/plot_frame.hpp"

#include <cmath>
#include <iostream>
#include <optional>
#include <vector>

#include "base/fatal.hpp"
#include "base/format.hpp"
#include "base/text.hpp"
#include "conditions/wall_values.hpp"
#include "images/image_files.hpp"
#include "conditions/free_surface.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/field_stats.hpp"
#include "parallel/halo_exchange.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/io.hpp"
#include "state/meltstuff.hpp"
#include "state/plotpars.hpp"
#include "state/tracerstuff.hpp"
#include "state/viscostuff.hpp"

namespace orv {
namespace {

// One image of the frame: how it is scaled, coloured and overlaid.
struct ImageJob {
  const PaletteSet& pal;
  const std::string& stem;
  int inum;
  ImageOffsets off;
  std::vector<std::uint8_t>& pix;
  const std::string& imgtype;
  const RaftState* rafts;  // the rafts whose marks the images carry

  // Field a under suffix cen with palette `p` (1 to 3), velocity v for the
  // arrows of v_plot.
  void draw(FView<const double, 4> a, const char* cen, int p, FView<const double, 5> v, bool autoscale = true,
            double fmin = 0, double fmax = 0) const {
    plot_pxm_slices(a, v, plotpars.z_xyslice, pix, plotpars.dots, plotpars.v_plot, autoscale, fmin, fmax,
                    pal[p - 1], stem, cen, inum, off, nullptr, imgtype, rafts);
  }
  // Field a in the fixed range 0 to 1 with palette 3, without grid dots
  // and arrows, with the dots of the tracers.
  void draw_tracers(FView<const double, 4> a, const char* cen, FView<const double, 5> v,
                    const TracerStore& tracers) const {
    plot_pxm_slices(a, v, plotpars.z_xyslice, pix, false, false, false, 0, 1, pal[2], stem, cen, inum, off, &tracers,
                    imgtype, rafts);
  }
  // Quantity q of the frame's table, with the suffix, palette and scale of
  // its image.
  void quantity(FrameProducts& prod, FrameQuantity q, FView<const double, 5> v) const {
    const FrameQuantityRow& row = frame_quantity(q);
    const FView<const double, 4> a = prod.field(q);
    if (row.scale == ImageScale::as_is) {
      draw(a, row.image, row.palette, v);
      return;
    }
    FArray<double, 4> shown(a.bounds());
    for (std::size_t k = 0; k < shown.size(); ++k) shown.flat(k) = log10check(a.flat(k));
    draw(shown.view(), row.image, row.palette, v);
  }
};

FArray<double, 4> scalar_work() { return FArray<double, 4>(scalar_layout(grid.gl)); }

// work := component `comp` of a multi-component or velocity-pressure field
// over the scalar layout.
void take_component(FView<const double, 5> a, int comp, FArray<double, 4>& work) {
  const int nx = grid.gl.nxpn, ny = grid.gl.nypn, nz = grid.gl.nzpn, nb = grid.gl.nbpn;
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = -1; iz <= nz; ++iz)
      for (int iy = -1; iy <= ny; ++iy)
        for (int ix = -1; ix <= nx; ++ix) work(ix, iy, iz, ib) = a(ix, iy, iz, ib, comp);
}

template <class F>
void transform(FArray<double, 4>& work, F&& fn) {
  for (double& x : work) x = fn(x);
}

// work(ix, iy, iz, ib) := fn(ix, iy, iz, ib) over the scalar layout, ghost
// layers included.
template <class F>
void fill_cells(FArray<double, 4>& work, F&& fn) {
  const int nx = grid.gl.nxpn, ny = grid.gl.nypn, nz = grid.gl.nzpn, nb = grid.gl.nbpn;
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = -1; iz <= nz; ++iz)
      for (int iy = -1; iy <= ny; ++iy)
        for (int ix = -1; ix <= nx; ++ix) work(ix, iy, iz, ib) = fn(ix, iy, iz, ib);
}

// work := a(feo)/(a(mgo) + a(feo) + 1e-20), the iron share of the
// magnesium and iron oxides of field set a.
void iron_ratio(FView<const double, 5> a, int mgo, int feo, FArray<double, 4>& work) {
  fill_cells(work, [&](int ix, int iy, int iz, int ib) {
    const double fe = a(ix, iy, iz, ib, feo);
    return fe / (a(ix, iy, iz, ib, mgo) + fe + 1e-20);
  });
}

// The images of the composition fields: the composite, the single
// fractions, the vacuum above a free surface, the oxides and the trace
// elements, in this order.
void composition_images(const ImageJob& job, const FrameFields& fr, FrameProducts& prod, FView<const double, 5> v,
                        FArray<double, 4>& work) {
  const plotpars_t& pp = plotpars;
  const comppars_t& cp = comppars;
  const tracerstuff_t& ts = tracerstuff;
  const geominfo& g = grid.gl;
  if (pp.c_plot && cp.ncompfields > 0) job.quantity(prod, FrameQuantity::composite, v);
  auto field = [&](int n, const char* cen, int p) {
    take_component(fr.comp, n, work);
    job.draw(work.view(), cen, p, v);
  };
  if (pp.bs_plot && ts.basalt_harzburgite) field(cp.c_basalt, "_bs  ", 2);
  if (pp.hz_plot && ts.basalt_harzburgite) field(cp.c_harz, "_hz  ", 2);
  if (pp.cc_plot && ts.continental_crust) field(cp.c_ccrust, "_cc  ", 2);
  if (pp.nrc_plot && control.cont_tracers) job.draw(fr.cont_nrc, "_nrc ", 2, v);
  if (pp.air_plot && bcs.air_layer) field(cp.c_air, "_air ", 2);
  if (pp.vacuum_plot && bcs.air_layer && bcs.free_surface_duretz) {
    FArray<double, 3> zfs(layer_layout(g));
    free_surface_topography(fr.comp, g, zfs.view());
    flag_vacuum_cells(zfs.view(), g, work.view());
    job.draw(work.view(), "_vac ", 2, v);
  }
  if (pp.primordial_plot && ts.primordial_layer) field(cp.c_prim, "_prm ", 2);
  if (pp.grainsize_plot && ts.track_grainsize) field(cp.c_gs, "_grs ", 2);
  if (ts.oxides_compositions && pp.oxides_plot) {
    field(cp.c_sio2, "_SiO2", 3);
    field(cp.c_mgo, "_MgO ", 3);
    field(cp.c_feo, "_FeO ", 3);
    field(cp.c_xo, "_XO  ", 3);
    iron_ratio(fr.comp, cp.c_mgo, cp.c_feo, work);
    job.draw(work.view(), "_FeR ", 3, v);
  }
  // The trace elements, each shown when its switch and its element are on.
  const bool hpe = pp.hpe_plot && ts.traceelement_hpe, wtr = pp.water_plot && ts.traceelement_water;
  const bool crb = pp.carbon_plot && ts.traceelement_carbon, ntg = pp.nitrogen_plot && ts.traceelement_nitrogen;
  const bool kar = pp.k_ar_plot && ts.traceelement_k_ar, smnd = pp.sm_nd_plot && ts.traceelement_sm_nd;
  const bool uthpb = pp.u_th_pb_he_plot && ts.traceelement_u_th_pb_he;
  const struct {
    bool on;
    int n;
    const char* cen;
  } elements[] = {{hpe, cp.c_hpe, "_hpe "},     {wtr, cp.c_h2o, "_wtr "},     {crb, cp.c_co2, "_crb "},
                  {ntg, cp.c_n2, "_ntg "},      {kar, cp.c_k40, "_40K "},     {kar, cp.c_ar40, "_40Ar"},
                  {kar, cp.c_ar36, "_36Ar"},    {smnd, cp.c_sm147, "_47Sm"},  {smnd, cp.c_nd144, "_44Nd"},
                  {smnd, cp.c_nd143, "_43Nd"},  {uthpb, cp.c_u238, "_238U"},  {uthpb, cp.c_u235, "_235U"},
                  {uthpb, cp.c_th232, "_32Th"}, {uthpb, cp.c_pb208, "_08Pb"}, {uthpb, cp.c_pb207, "_07Pb"},
                  {uthpb, cp.c_pb206, "_06Pb"}, {uthpb, cp.c_pb204, "_04Pb"}, {uthpb, cp.c_he4, "_4He "},
                  {uthpb, cp.c_he3, "_3He "}};
  for (const auto& e : elements)
    if (e.on) field(e.n, e.cen, 3);
}

// The images of the melt: melt velocity, total melt, the melt's oxides or
// basalt share, tracer age and melting count, with arrows from the melt
// velocity (the solid velocity with the vertical melt velocity added).
void melt_images(const ImageJob& job, const FrameFields& fr, FView<const double, 5> v, FArray<double, 4>& work) {
  const plotpars_t& pp = plotpars;
  const meltstuff_t& ms = meltstuff;
  const bool oxides = tracerstuff.oxides_compositions;
  const bool timemelt = control.tracers && tracerstuff.tracers_timemelt;
  if (!(pp.vm_plot && ms.melt_segregation) && !pp.f_plot && !(timemelt && (pp.age_plot || pp.nmelt_plot))) return;
  const geominfo& g = grid.gl;
  FArray<double, 5> vmv(vp_layout(g));
  for (std::size_t k = 0; k < vmv.size(); ++k) vmv.flat(k) = v.flat(k);
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int iz = -1; iz <= g.nzpn; ++iz)
      for (int iy = -1; iy <= g.nypn; ++iy)
        for (int ix = -1; ix <= g.nxpn; ++ix) vmv(ix, iy, iz, ib, 3) += fr.vmelt(ix, iy, iz, ib, 1);
  const FView<const double, 5> vm = vmv.view();

  if (pp.vm_plot && ms.melt_segregation) {
    take_component(fr.vmelt, 1, work);
    job.draw(work.view(), "_vm  ", 3, vm);
  }
  if (pp.f_plot) {
    auto total = [&](int ix, int iy, int iz, int ib) {
      auto f = [&](int m) { return fr.fmelt(ix, iy, iz, ib, m); };
      if (oxides) return f(ms.m_sio2) + f(ms.m_mgo) + f(ms.m_feo) + f(ms.m_xo);
      return ms.harzburgite_melts ? f(1) + f(2) : f(1);
    };
    fill_cells(work, total);
    job.draw(work.view(), "_f   ", 1, vm);
    if (oxides && pp.oxides_plot) {
      const struct {
        int m;
        const char* cen;
      } parts[] = {{ms.m_sio2, "_fSiO"}, {ms.m_mgo, "_fMgO"}, {ms.m_feo, "_fFeO"}, {ms.m_xo, "_fXO "}};
      for (const auto& e : parts) {
        fill_cells(work, [&](int ix, int iy, int iz, int ib) {
          return fr.fmelt(ix, iy, iz, ib, e.m) / (total(ix, iy, iz, ib) + 1e-20);
        });
        job.draw(work.view(), e.cen, 3, vm);
      }
      iron_ratio(fr.fmelt, ms.m_mgo, ms.m_feo, work);
      job.draw(work.view(), "_fFeR", 3, vm);
    }
    if (!oxides && ms.harzburgite_melts) {
      fill_cells(work, [&](int ix, int iy, int iz, int ib) {
        const double f1 = fr.fmelt(ix, iy, iz, ib, 1);
        return f1 / (f1 + fr.fmelt(ix, iy, iz, ib, 2) + 1e-20);
      });
      job.draw(work.view(), "_fc  ", 1, vm);
    }
  }
  if (timemelt && pp.age_plot) job.draw(fr.age, "_age ", 3, vm);
  if (timemelt && pp.nmelt_plot) job.draw(fr.nmelt, "_nm  ", 3, vm);
}


}  // namespace

double log10check(double x) {
  if (x > 0) return std::log10(x);
  if (x == 0) return 0;
  return std::log10(std::fabs(x));
}

void plot_frame(ImageState& st, const FrameFields& fr, const std::string& filestem, int inum, double xoffset,
                double yoffset, double vxoffset, double vyoffset, FrameProducts* products) {
  const plotpars_t& pp = plotpars;
  const geominfo& g = grid.gl;
  check_layout(fr.temp, scalar_layout(g), "plot_frame");
  check_layout(fr.u, vp_layout(g), "plot_frame");

  std::vector<std::uint8_t> pix(static_cast<std::size_t>(pp.npix));
  if (pp.dt_plot && !st.temp_last.allocated()) {
    st.temp_last.allocate(fr.temp.bounds());
    for (std::size_t k = 0; k < fr.temp.size(); ++k) st.temp_last.flat(k) = fr.temp.flat(k);
  }
  const double w1 = grid.domain_width(1), w2 = grid.domain_width(2);
  const ImageOffsets off{std::fmod(2 * w1 - xoffset, w1), std::fmod(2 * w2 - yoffset, w2), vxoffset, vyoffset};
  if (!st.got_pal) {
    if (control.me0) std::cout << fformat("(a,$)", "     - loading rgb palettes") << std::flush;
    rgbpal(st.pal);
    st.got_pal = true;
  }
  if (st.imgtype.empty()) {
    st.imgtype = trimmed(plotpars.imgtype);
    if (!png_present() && st.imgtype == "png") {
      if (control.me0) std::cout << free_line("WARNING: writing ppm images because png library not present");
      st.imgtype = "ppm";
    }
  }

  // The derived quantities come from the frame's products, or from this
  // call's own when the caller has none.
  std::optional<FrameProducts> own;
  if (products == nullptr) own.emplace(fr);
  FrameProducts& prod = products != nullptr ? *products : *own;

  ORV_CHECK(fr.walls != nullptr, "plot_frame", "the images of a frame without the wall values");
  const ImageJob job{st.pal, filestem, inum, off, pix, st.imgtype, &fr.walls->rafts};
  const FView<const double, 5> v = fr.u;
  FArray<double, 4> work = scalar_work();

  if (pp.t_plot) {
    // The temperature scale spans the wall temperatures in force.
    const WallValues& w = *fr.walls;
    FView<const double, 4> t = fr.temp;
    if (pp.t_superadiabatic && control.compressible) t = prod.field(FrameQuantity::advected_temperature);
    job.draw(t, "_T   ", 1, v, pp.auto_t_scale, w.topt_val, w.bott_val);
    if (pp.dt_plot) {
      for (std::size_t k = 0; k < work.size(); ++k) work.flat(k) = fr.temp.flat(k) - st.temp_last.flat(k);
      job.draw(work.view(), "_dT  ", 2, v, pp.auto_t_scale, w.topt_val, w.bott_val);
      for (std::size_t k = 0; k < work.size(); ++k) st.temp_last.flat(k) = fr.temp.flat(k);
    }
  }
  if (control.tracers && (pp.tra_plot || pp.trapercell_plot)) {
    ORV_CHECK(fr.tracers != nullptr, "tracer images without the tracer store");
    if (pp.tra_plot) job.draw_tracers(fr.temp, "_tra ", v, *fr.tracers);
    if (pp.trapercell_plot) job.quantity(prod, FrameQuantity::tracers_per_cell, v);
  }
  if (pp.p_plot) {
    take_component(v, 4, work);
    job.draw(work.view(), "_p   ", 3, v);
  }
  if (control.total_pressure && pp.pd_plot) {
    take_component(v, 4, work);
    global_rm_hmean(work);
    // The ghost layers below get the same corrected values as the cells
    // they mirror, so that neighbouring processes paint equal colours.
    exchange_sides_scalar(work.view(), g);
    job.draw(work.view(), "_pd  ", 3, v);
  }
  if (pp.rho_plot) job.draw(fr.rho, "_rho ", 3, v);
  if (pp.eta_plot && !viscostuff.const_eta) {
    take_component(fr.eta, 1, work);
    transform(work, log10check);
    job.draw(work.view(), "_eta ", 3, v);
  }
  if (pp.tcond_plot) {
    take_component(fr.tcond, 3, work);
    job.draw(work.view(), "_kz  ", 3, v);
    if (!control.twod_yz) {
      take_component(fr.tcond, 1, work);
      job.draw(work.view(), "_kx  ", 3, v);
    }
    if (!control.twod_xz) {
      take_component(fr.tcond, 2, work);
      job.draw(work.view(), "_ky  ", 3, v);
    }
  }
  if (pp.cp_plot) job.draw(fr.cp, "_Cp  ", 3, v);
  if (pp.expan_plot) job.draw(fr.expan, "_ex  ", 3, v);
  if (control.composition || control.tracers) composition_images(job, fr, prod, v, work);
  if (pp.ph_plot && control.phase_changes) job.quantity(prod, FrameQuantity::phase_index, v);
  if (control.melting) melt_images(job, fr, v, work);
  for (FrameQuantity q : {FrameQuantity::strain_rate, FrameQuantity::stress, FrameQuantity::deformation_work,
                          FrameQuantity::lyapunov})
    if (pp.*frame_quantity(q).plot) job.quantity(prod, q, v);
  if (pp.residue_plot) {
    // The continuity residual, with arrows from the momentum residuals.
    const FView<const double, 5> res = prod.residuals();
    take_component(res, 4, work);
    job.draw(work.view(), frame_quantity(FrameQuantity::residuals).image, 3, res);
  }
  if (pp.rhs_plot) {
    take_component(fr.rhs, 4, work);
    job.draw(work.view(), "_rhs ", 3, fr.rhs);
  }
}

void plot_debug_slices(FView<const double, 4> a, const std::string& cen, int inum) {
  PaletteSet pal{};
  rgbpal(pal);
  FArray<double, 5> zero(vp_layout(grid.gl));
  std::vector<std::uint8_t> pix(static_cast<std::size_t>(plotpars.npix));
  plot_pxm_slices(a, zero.view(), plotpars.z_xyslice, pix, false, false, true, 0, 0, pal[0], plotpars.plot_file_stem,
                  cen, inum, ImageOffsets{});
}

}  // namespace orv
