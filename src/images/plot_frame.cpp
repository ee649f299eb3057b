#include "images/plot_frame.hpp"

#include <cmath>
#include <iostream>
#include <vector>

#include "base/check.hpp"
#include "base/format.hpp"
#include "base/text.hpp"
#include "diagnostics/lyapunov.hpp"
#include "images/image_files.hpp"
#include "material/effective_properties.hpp"
#include "material/temperature_entropy.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/field_stats.hpp"
#include "parallel/halo_exchange.hpp"
#include "rheology/strain_rate.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/io.hpp"
#include "state/plotpars.hpp"
#include "state/viscostuff.hpp"
#include "stokes/residuals.hpp"
#include "tracers/tracer_count.hpp"

namespace orv {
namespace {

// The largest pixel budget accepted: far beyond any useful image, well
// below what would exhaust the memory.
constexpr int max_npix = 100000000;

// One image of the frame: how it is scaled, coloured and overlaid.
struct ImageJob {
  const PaletteSet& pal;
  const std::string& stem;
  int inum;
  ImageOffsets off;
  std::vector<std::uint8_t>& pix;

  // Field a under suffix cen with palette `p` (1 to 3), velocity v for the
  // arrows of v_plot.
  void draw(FView<const double, 4> a, const char* cen, int p, FView<const double, 5> v, bool autoscale = true,
            double fmin = 0, double fmax = 0) const {
    plot_pxm_slices(a, v, plotpars.z_xyslice, pix, plotpars.dots, plotpars.v_plot, autoscale, fmin, fmax,
                    pal[p - 1], stem, cen, inum, off);
  }
  // Field a in the fixed range 0 to 1 with palette 3, without grid dots
  // and arrows, with the dots of the tracers.
  void draw_tracers(FView<const double, 4> a, const char* cen, FView<const double, 5> v,
                    const TracerStore& tracers) const {
    plot_pxm_slices(a, v, plotpars.z_xyslice, pix, false, false, false, 0, 1, pal[2], stem, cen, inum, off, &tracers);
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


}  // namespace

double log10check(double x) {
  if (x > 0) return std::log10(x);
  if (x == 0) return 0;
  return std::log10(std::fabs(x));
}

std::string unavailable_image_feature() {
  if (plotpars.npix < 4) return "ERROR: npix = " + std::to_string(plotpars.npix) + ": an image needs at least 4 pixels";
  if (plotpars.npix > max_npix)
    return "ERROR: npix = " + std::to_string(plotpars.npix) + ": an image may have at most " +
           std::to_string(max_npix) + " pixels";
  return "";
}

void plot_frame(ImageState& st, const FrameFields& fr, const std::string& filestem, int inum, double xoffset,
                double yoffset, double vxoffset, double vyoffset) {
  const plotpars_t& pp = plotpars;
  const geominfo& g = grid.gl;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  check_layout(fr.temp, scalar_layout(g), "plot_frame");
  check_layout(fr.v, vp_layout(g), "plot_frame");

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
  if (!png_present() && trimmed(plotpars.imgtype) == "png") {
    if (control.me0) std::cout << free_line("WARNING: writing ppm images because png library not present");
    plotpars.imgtype = "ppm";
  }

  const ImageJob job{st.pal, filestem, inum, off, pix};
  const FView<const double, 5> v = fr.v;
  FArray<double, 4> work = scalar_work();

  if (pp.t_plot) {
    FView<const double, 4> t = fr.temp;
    if (pp.t_superadiabatic && control.compressible) {
      t_to_s(fr.temp, fr.c, fr.f, work.view(), nx, ny, nz, nb);
      t = work.view();
    }
    job.draw(t, "_T   ", 1, v, pp.auto_t_scale, bcs.topt_val, bcs.bott_val);
    if (pp.dt_plot) {
      for (std::size_t k = 0; k < work.size(); ++k) work.flat(k) = fr.temp.flat(k) - st.temp_last.flat(k);
      job.draw(work.view(), "_dT  ", 2, v, pp.auto_t_scale, bcs.topt_val, bcs.bott_val);
      for (std::size_t k = 0; k < work.size(); ++k) st.temp_last.flat(k) = fr.temp.flat(k);
    }
  }
  if (control.tracers && (pp.tra_plot || pp.trapercell_plot)) {
    ORV_CHECK(fr.tracers != nullptr, "plot_frame", "tracer images without the tracer store");
    if (pp.tra_plot) job.draw_tracers(fr.temp, "_tra ", v, *fr.tracers);
    if (pp.trapercell_plot) {
      tracers_per_cell(*fr.tracers, work.view(), nx, ny, nz, nb);
      job.draw(work.view(), "_tpc ", 3, v);
    }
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
  if (pp.ph_plot && control.phase_changes) {
    calc_phasefld(work.view(), fr.temp, fr.c, fr.f, nx, ny, nz, nb);
    job.draw(work.view(), "_ph  ", 1, v);
  }
  if (pp.edot_plot || pp.stress_plot || pp.vd_plot) {
    FArray<double, 4> stress = scalar_work(), edot = scalar_work();
    calc_stress_edot(v, fr.eta, stress.view(), edot.view(), g);
    if (pp.edot_plot) {
      work = edot;
      transform(work, log10check);
      job.draw(work.view(), "_ed  ", 3, v);
    }
    if (pp.stress_plot) {
      work = stress;
      transform(work, log10check);
      job.draw(work.view(), "_str ", 3, v);
    }
    if (pp.vd_plot) {
      for (std::size_t k = 0; k < work.size(); ++k) work.flat(k) = log10check(stress.flat(k) * edot.flat(k));
      job.draw(work.view(), "_vd  ", 3, v);
    }
  }
  if (pp.lyap_plot) {
    lyapunov(v, nx, ny, nz, nb, g, work.view());
    job.draw(work.view(), "_ly  ", 3, v);
  }
  if (pp.residue_plot) {
    FArray<double, 5> res(vp_layout(g));
    field_residuals(v, fr.rho, fr.eta, fr.rhs, g, nx, ny, nz, nb, res.view());
    take_component(res.view(), 4, work);
    job.draw(work.view(), "_rs  ", 3, res.view());
  }
  if (pp.rhs_plot) {
    take_component(fr.rhs, 4, work);
    job.draw(work.view(), "_rhs ", 3, fr.rhs);
  }
}

void plot_debug_slices(FView<const double, 4> a, const std::string& cen) {
  PaletteSet pal{};
  rgbpal(pal);
  FArray<double, 5> zero(vp_layout(grid.gl));
  std::vector<std::uint8_t> pix(static_cast<std::size_t>(plotpars.npix));
  plot_pxm_slices(a, zero.view(), plotpars.z_xyslice, pix, false, false, true, 0, 0, pal[0], plotpars.plot_file_stem,
                  cen, io.inum, ImageOffsets{});
}

}  // namespace orv
