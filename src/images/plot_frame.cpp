#include "images/plot_frame.hpp"

#include <cmath>
#include <optional>
#include <vector>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "base/text.hpp"
#include "conditions/wall_values.hpp"
#include "images/frame_outputs.hpp"
#include "images/image_files.hpp"
#include "parallel/field_layout.hpp"
#include "state/grid.hpp"
#include "state/plotpars.hpp"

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
};

// The arrows of an image row.
FView<const double, 5> arrows_of(const FrameOutputRow& row, FrameProducts& prod) {
  const FrameFields& fr = prod.inputs();
  switch (row.arrows) {
    case ImageArrows::flow:
      return fr.u;
    case ImageArrows::melt_flow:
      return prod.vector(frame_quantity::melt_flow);
    case ImageArrows::residuals:
      return prod.residuals();
    case ImageArrows::rhs:
      return fr.rhs;
  }
  return fr.u;
}

// The image of one row of the table.
void draw_row(const ImageJob& job, const FrameOutputRow& row, FrameProducts& prod, FrameWork& work) {
  const FrameFields& fr = prod.inputs();
  if (row.range == ImageRange::tracer_dots)
    ORV_CHECK(fr.tracers != nullptr, "tracer images without the tracer store");
  FView<const double, 4> a = row.data(prod, work).s;
  FArray<double, 4> shown;
  if (row.scale == ImageScale::log10) {
    shown.allocate(a.bounds());
    for (std::size_t k = 0; k < shown.size(); ++k) shown.flat(k) = log10check(a.flat(k));
    a = FView<const double, 4>(shown.data(), shown.bounds());
  }
  const FView<const double, 5> v = arrows_of(row, prod);
  switch (row.range) {
    case ImageRange::autoscale:
      job.draw(a, row.suffix, row.palette, v);
      break;
    case ImageRange::wall_temperatures: {
      // The temperature scale spans the wall temperatures in force.
      const WallValues& w = *fr.walls;
      job.draw(a, row.suffix, row.palette, v, plotpars.auto_t_scale, w.topt_val, w.bott_val);
      break;
    }
    case ImageRange::tracer_dots:
      job.draw_tracers(a, row.suffix, v, *fr.tracers);
      break;
  }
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
    console::form(console::always, "(a,$)", "     - loading rgb palettes");
    console::flush(console::always);
    rgbpal(st.pal);
    st.got_pal = true;
  }
  if (st.imgtype.empty()) {
    st.imgtype = trimmed(plotpars.imgtype);
    if (!png_present() && st.imgtype == "png") {
      console::line(console::always, "WARNING: writing ppm images because png library not present");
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
  FrameWork work{FArray<double, 4>(scalar_layout(g)), {}};
  if (st.temp_last.allocated())
    work.previous_temperature = FView<const double, 4>(st.temp_last.data(), st.temp_last.bounds());
  for (const FrameOutputRow& row : frame_output_table())
    if (row.kind == FrameOutputKind::image && frame_output_on(row, fr)) draw_row(job, row, prod, work);
  // The "_dT" image of the next frame shows the change from this one.
  if (pp.t_plot && pp.dt_plot)
    for (std::size_t k = 0; k < fr.temp.size(); ++k) st.temp_last.flat(k) = fr.temp.flat(k);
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
