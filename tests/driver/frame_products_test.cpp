// The derived quantities of a frame are computed once: a frame that writes
// every output of the table of frame outputs that its fields allow (field
// files, images, radial profiles) runs each routine of a derived quantity
// at most once, counted inside the routine, and prints each routine's
// statistics line once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "driver/frame_output.hpp"
#include "driver/relax_kernel.hpp"
#include "images/frame_outputs.hpp"
#include "output/io_settings.hpp"
#include "parallel/field_layout.hpp"
#include "rheology/viscosity_slots.hpp"
#include "state/io.hpp"
#include "state/iterpars.hpp"
#include "state/plotpars.hpp"
#include "state/viscostuff.hpp"
#include "state/settings_writer.hpp"
#include "support/refstate_setup.hpp"

namespace orv {
namespace {

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

FArray<double, 4> scalar_field(double v) {
  FArray<double, 4> a(scalar_layout(grid.gl));
  a.fill(v);
  return a;
}

TEST(FrameProducts, EachQuantityComputedOncePerFrame) {
  // A compressible non-dimensional box, so that the advected temperature
  // serves both the "_t" file and the "_T" image; phase changes on for the
  // phase index (no phase system: index 0).
  refstatetest::build(false, 8, [] { writable(control).compressible = true; });
  writable(control).phase_changes = true;
  writable(viscostuff).visc_interp_law = "a";
  set_viscosity_slots();
  writable(control).tracers = true;
  writable(control).me0 = true;
  writable(comppars).ncompfields = writable(comppars).ncompfieldsbulk = 1;
  const geominfo& g = grid.gl;

  FieldArrays f;
  f.temp.allocate(scalar_layout(g));
  for (int iz = -1; iz <= g.nzpn; ++iz)
    for (int ix = -1; ix <= g.nxpn; ++ix) f.temp(ix, 0, iz, 1) = 1.0 - 0.1 * (g.iz0 + iz) + 0.01 * (g.ix0 + ix);
  f.u.allocate(vp_layout(g));
  for (int iz = -1; iz <= g.nzpn; ++iz)
    for (int ix = -1; ix <= g.nxpn + 1; ++ix) f.u(ix, 0, iz, 1, 1) = 0.3 * (g.iz0 + iz) * (g.ix0 + ix);
  f.rhs.allocate(vp_layout(g));
  f.eta.allocate(visc_field_bounds(g.nxpn, g.nypn, g.nzpn, g.nbpn));
  f.eta.fill(1.0);
  f.rho4solver = scalar_field(1.0);
  f.heatcap = scalar_field(1.0);
  f.expan = scalar_field(1.0);
  f.conductivity.allocate(multi_layout(g, 3));
  f.conductivity.fill(1.0);
  f.comp.allocate(multi_layout(g, 1));
  f.comp.fill(0.5);
  f.fmelt.allocate(multi_layout(g, 1));
  f.fmelt.fill(0.0);
  allocate_radial_profiles(f.prof, grid.nztot);
  f.enprof.allocate(Range{1, 6}, Range{0, grid.nztot});

  writable(tracerstuff).ntracervar = 3;
  TracerStore ts;
  allocate_tracer_store(ts, 2);
  for (int i = 1; i <= 2; ++i) {
    ts.tra(1, i, 1) = 0.2 * i;
    ts.tra(3, i, 1) = 0.25 * i;
  }
  ts.ntrl(1) = 2;

  ::testsupport::ScratchDir dir{"orvane_frame_products"};
  RunState rs;
  rs.files.rprof_name = dir.file("run_rprof.dat");
  ::testsupport::write_file(rs.files.rprof_name, "");
  writable(io).output_file_stem = dir.file("run");
  writable(plotpars).plot_file_stem = dir.file("img");
  writable(plotpars).imgtype = "ppm";
  writable(plotpars).npix = 20000;
  writable(plotpars).dots = false;
  writable(plotpars).t_plot = writable(plotpars).t_superadiabatic = true;
  const io_t io_before = io;
  const plotpars_t plot_before = plotpars;
  for (const FrameOutputRow& row : frame_output_table()) {
    if (row.write != nullptr) writable(io).*row.write = true;
    if (row.plot != nullptr) writable(plotpars).*row.plot = true;
  }
  // The spherical-harmonic files need a spherical shell.
  writable(io).g_write = writable(io).t_spectrum_write = writable(io).heatflux_spectrum_write = false;
  // The switches as start-up leaves them.
  check_io();

  StokesSolver sd(stokes_settings_of_records(), rs.walls);
  FrameProducts prod(frame_fields_of(f, ts, rs.walls, sd.form(), rs.dt));
  reset_frame_computations();
  testing::internal::CaptureStdout();
  frame_output(rs, f, sd, prod);
  const std::string out = testing::internal::GetCapturedStdout();

  // Each quantity computed was computed at most once, and only through the
  // frame's products.
  for (const FrameComputationCount& c : frame_computation_counts()) {
    EXPECT_LE(c.runs, 1) << c.quantity->name;
    EXPECT_EQ(c.runs, prod.runs(*c.quantity)) << c.quantity->name;
  }
  namespace Q = frame_quantity;
  for (const FrameQuantityRow* q :
       {&Q::strain_rate, &Q::stress, &Q::dissipation, &Q::deformation_work, &Q::lyapunov, &Q::residuals,
        &Q::phase_index, &Q::tracers_per_cell, &Q::advected_temperature, &Q::composite, &Q::normalised_density,
        &Q::topography, &Q::heat_flux, &Q::divergence, &Q::vorticity, &Q::principal_stresses})
    EXPECT_EQ(frame_computations(*q), 1) << q->name;
  // Every output that is on was written.
  const FrameFields& fr = prod.inputs();
  int files = 0, images = 0;
  for (const FrameOutputRow& row : frame_output_table()) {
    if (!frame_output_on(row, fr) || *row.suffix == '\0' || row.kind == FrameOutputKind::tracer_file) continue;
    std::string suffix = row.suffix;
    suffix.erase(suffix.find_last_not_of(' ') + 1);
    if (row.kind == FrameOutputKind::image) {
      ++images;
      EXPECT_TRUE(std::filesystem::exists(dir.file("img" + suffix + "00000.ppm"))) << suffix;
    } else if (row.write != nullptr) {
      ++files;
      const bool ascii = row.kind == FrameOutputKind::spectrum_file || row.kind == FrameOutputKind::harmonics_file;
      EXPECT_TRUE(std::filesystem::exists(dir.file("run" + suffix + "00000" + (ascii ? ".dat" : "")))) << suffix;
    }
  }
  EXPECT_GE(files, 10);
  EXPECT_GE(images, 10);
  EXPECT_TRUE(std::filesystem::exists(dir.file("img_T00000.ppm")));
  // The routines that report their statistics report them once.
  for (const char* line : {"  Strain rate : min = ", "       Stress : min = ", "   Viscous diss: min = ",
                           "  Lyapunov exponents, mean and maximum: ", "Tracers: #/cell(raw)="})
    EXPECT_EQ(count_of(out, line), 1) << line << "\n" << out;

  writable(io) = io_before;
  writable(plotpars) = plot_before;
  writable(plotpars).t_plot = writable(plotpars).t_superadiabatic = false;
  writable(control).tracers = writable(control).compressible = writable(control).phase_changes = false;
  writable(tracerstuff) = tracerstuff_t();
  writable(comppars) = comppars_t();
  writable(io).output_file_stem.clear();
}

}  // namespace
}  // namespace orv
