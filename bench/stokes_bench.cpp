// Stokes solver, every relaxation kernel on the same cases: cycles to
// reach a relative residual of 1e-3 and 1e-6, time per cycle and per
// solve, mean residual reduction per cycle, the relative residual left
// after the 1e-6 solve, peak memory and the memory a kernel keeps per
// finest cell (the stored stencils of all levels, ghost layers included;
// with "cell" also the inverse cell matrices of the finest level; with
// "direct" the dense matrix of the solve; 0 for kernels that keep none),
// for isoviscous eigenmodes (2-D and 3-D), ten falling spheres of high
// viscosity and a 10^6 Arrhenius viscosity contrast. The multigrid kernels
// (V-cycles, default settings): classic, the stored-stencil kernels
// stencil, stencila, stencilc, xyz and xyzNO (the three momentum
// equations together, from the stress tensor or on the fly) and cell (a
// cell's six face velocities with its pressure); the direct kernel is one
// dense solve of the single-grid iteration, as start-up sets it up (one
// step, one process), on the cases whose system has at most 4096
// unknowns (it counts as one cycle). The grid and the solver's level data
// are built directly, without a parameter file. Run as `stokes_bench
// [quick]` (quick: the smaller grids only), under mpirun for several
// processes. Environment settings for exploring: CASE (cases whose name
// holds it), KERNEL (one kernel only), NMIN/NMAX (grid sizes), TIMING (the
// timing table with its per-level rows after each case), LOUD/MEV (the
// solver's lines, per sweep with MEV), REPEAT (timed solves per case),
// MAXITS, and solver keys: NR (nrelax1 = nrelax2), MC (maxcoarseits), MCI
// (more_coarse_its), FC (f_cycle), PI/VI (matrix_dep_pinterp/vinterp), RB
// (redblack), AM/AC (alpha_mom/cont), NHMIN/NZMIN, ANISO/ANISON
// (aniso_visc_shear/normal), LAW (visc_interp_law); SPH the viscosity of
// the spheres.
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "base/farray.hpp"
#include "base/format.hpp"
#include "conditions/sidesbcs.hpp"
#include "parallel/check_geom.hpp"
#include "parallel/global_grid.hpp"
#include "parallel/level_records.hpp"
#include "parallel/message.hpp"
#include "parallel/timing_table.hpp"
#include "params/param_table.hpp"
#include "rheology/interp_visc.hpp"
#include "rheology/viscosity_slots.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/iterpars.hpp"
#include "state/multig.hpp"
#include "state/refstat.hpp"
#include "state/timing.hpp"
#include "state/viscostuff.hpp"
#include "stokes/cycle_control.hpp"
#include "stokes/dense_lu.hpp"
#include "stokes/level_hierarchy.hpp"
#include "stokes/residuals.hpp"
#include "stokes/stokes_solve.hpp"
#include "parallel/field_layout.hpp"

using namespace orv;

namespace {

constexpr double pi = 3.141592653589793;

// Cell-centre viscosity and z-face buoyancy as functions of the position.
struct Case {
  std::string name;
  int nx, ny, nz;
  std::function<double(double, double, double)> eta;   // at cell centres
  std::function<double(double, double, double)> rhs_z;  // at z-faces
};

void build_grid(const Case& c) {
  deallocate_geom();
  grid.gl = geominfo{};
  params::assign_defaults();
  control.me0 = mynode_global() == 0;
  control.quiet = true;
  control.dimensional_units = false;
  grid.shape = "cartesian";
  grid.nxtot = c.nx;
  grid.nytot = c.ny;
  grid.nztot = c.nz;
  grid.domain_depth = 1;
  grid.aspect_ratio(1) = double(c.nx) / c.nz;
  grid.aspect_ratio(2) = double(c.ny) / c.nz;
  bcs.x_bc = bcs.y_bc = "rr";
  refstat.density_mode = 0;
  if (getenv("ANISO")) viscostuff.aniso_visc_shear = atoi(getenv("ANISO"));
  if (getenv("ANISON")) viscostuff.aniso_visc_normal = atoi(getenv("ANISON"));
  if (getenv("LAW")) viscostuff.visc_interp_law = getenv("LAW");
  std::cout.setstate(std::ios::failbit);
  check_geom();
  grid_generation();
  std::cout.clear();
  // On by default in 2-D; only the on-the-fly kernel minds (it refuses it),
  // and an incompressible Cartesian flow has no term it changes.
  grid.anti_squeeze = false;
  set_viscosity_slots();
}

double peak_memory_mb() {
  struct rusage ru {};
  getrusage(RUSAGE_SELF, &ru);
  double mb = ru.ru_maxrss / 1024.0;
  grhigh(&mb, 1, grid.gl);
  return mb;
}

double measure(const FinestFields& f, SolverData& sd, double rms) {
  const geominfo& g = grid.gl;
  FArray<double, 5> res(vp_layout(g));
  std::array<double, 4> rrms{}, rmax{};
  calc_residue_all(f.u, f.rho, f.eta, f.rhs, sd.aall[0].view(), g, g.nxpn, g.nypn, g.nzpn, g.nbpn, res.view(), rrms,
                   rmax, sd.scratch);
  return residual_measure(rrms, rms, continuity_factor(rms));
}

// Unknowns of the direct kernel's dense system for case c.
std::int64_t direct_order(const Case& c) {
  const std::int64_t cells = std::int64_t{c.nx} * c.ny * c.nz;
  return c.ny == 1 ? 3 * cells : 4 * cells;
}

void run(const Case& c, const std::string& kernel) {
  const bool direct = kernel.starts_with("direct");
  if (direct && (direct_order(c) > 4096 || numnodes_global() > 1)) return;
  build_grid(c);
  iterpars.relax_kernel = kernel;
  iterpars.store_stencil = kernel.starts_with("stencil") || kernel.starts_with("cell") || direct;
  const geominfo& g = grid.gl;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn;
  FArray<double, 5> u(vp_layout(g)), rhs(vp_layout(g));
  FArray<double, 4> rho(scalar_layout(g));
  FArray<double, 5> eta(multi_layout(g, viscostuff.nviscpoints));
  rho.fill(1.0);
  const double dx = g.dx, dy = g.dy;
  for (int k = -1; k <= nz; ++k)
    for (int j = -1; j <= ny; ++j)
      for (int i = -1; i <= nx; ++i) {
        const double x = (g.ix0 + i + 0.5) * dx, y = (g.iy0 + j + 0.5) * dy;
        eta(i, j, k, 1, viscostuff.exx) = c.eta(x, y, g.z(1, k));
        rhs(i, j, k, 1, 3) = k >= 0 ? c.rhs_z(x, y, g.z(0, k)) : 0.0;
      }
  scalar_sidesbcs(component(eta.view(), viscostuff.exx), g, -1.0);
  interp_visc(eta.view(), rho.view(), g, true);

  SolverData sd;
  if (getenv("LOUD")) control.quiet = false;
  if (getenv("MEV")) control.me_verbose = true;
  if (getenv("NR")) multig.nrelax1 = multig.nrelax2 = atoi(getenv("NR"));
  if (getenv("PI")) multig.matrix_dep_pinterp = atoi(getenv("PI"));
  if (getenv("VI")) multig.matrix_dep_vinterp = atoi(getenv("VI"));
  if (getenv("RB")) iterpars.redblack = atoi(getenv("RB"));
  if (getenv("AM")) iterpars.alpha_mom = atof(getenv("AM"));
  if (getenv("AC")) iterpars.alpha_cont = atof(getenv("AC"));
  if (getenv("FC")) multig.f_cycle = atoi(getenv("FC"));
  if (getenv("MC")) multig.maxcoarseits = atoi(getenv("MC"));
  if (getenv("NHMIN")) multig.nhmin = atoi(getenv("NHMIN"));
  if (getenv("NZMIN")) multig.nzmin = atoi(getenv("NZMIN"));
  if (getenv("MCI")) multig.more_coarse_its = atoi(getenv("MCI"));
  iterpars.maxits = getenv("MAXITS") ? atoi(getenv("MAXITS")) : 100;
  iterpars.minits = 0;
  setup_multi(false, sd.gm);
  rho_multi(rho.view(), sd);
  visc_multi(eta.view(), sd);
  double kept_bytes = 0;
  if (iterpars.store_stencil) {
    stencil_multi(eta.view(), rho.view(), sd);
    for (int ig = 0; ig <= multig.ngrid; ++ig) kept_bytes += sizeof(double) * double(sd.aall[ig].size());
  }
  if (direct) kept_bytes = double(dense_matrix_bytes(direct_order(c)));
  const FinestFields f{u.view(), rho.view(), eta.view(), rhs.view()};
  const double rms = rhs_scale(rhs.view(), eta.view(), g);

  // The direct kernel: the single-grid iteration with one step, as start-up
  // sets it up.
  auto direct_solve = [&] {
    iterpars.maxits = 1;
    iterpars.redblack = false;
    iter_solve({}, {}, {}, rho.view(), eta.view(), u.view(), rhs.view(), g, 1e-6, viscostuff.eta_conv, sd);
    return 1;
  };

  u.fill(0.0);
  const int n3 = direct ? direct_solve() : vee_cycles(f, sd, 1e-3);
  u.fill(0.0);
  const double r0 = measure(f, sd, rms);
  timing.ti.fill(0.0);
  timing.nt.fill(0);
  gsync();
  const double t0 = dclock();
  const int repeats = getenv("REPEAT") ? std::max(1, atoi(getenv("REPEAT"))) : 1;
  int n6 = direct ? direct_solve() : vee_cycles(f, sd, 1e-6);
  for (int r = 1; r < repeats; ++r) {
    u.fill(0.0);
    n6 = direct ? direct_solve() : vee_cycles(f, sd, 1e-6);
  }
  gsync();
  const double tsolve = (dclock() - t0) / repeats;
  const double r1 = measure(f, sd, rms);
  const double tcycle = direct ? tsolve : timing.ti(timing_t::vee) / std::max(1, timing.nt(timing_t::vee));
  const double red = n6 > 0 ? std::pow(r1 / r0, 1.0 / n6) : 0.0;
  if (kernel.starts_with("cell")) kept_bytes += sizeof(double) * double(sd.cell.minv.size());
  const double mem = peak_memory_mb();
  if (getenv("TIMING")) calc_print_timing(g);
  free_level_records(sd.gm);
  const std::string size = std::to_string(c.nx) + (c.ny > 1 ? "x" + std::to_string(c.ny) : "") + "x" +
                           std::to_string(c.nz);
  const double bytes_per_cell = kept_bytes / (double(nx) * ny * nz);
  if (control.me0)
    fprint("(a24,a13,a9,i4,i6,i6,f11.4,f10.3,f9.4,1pe10.2,0pf9.1,f10.0)", c.name, size, kernel, numnodes_global(), n3,
           n6, tcycle, tsolve, red, r1, mem, bytes_per_cell);
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::string(argv[1]) == "quick";
  mpiinitialize();
  control.me0 = mynode_global() == 0;
  std::vector<Case> cases;
  auto one = [](double, double, double) { return 1.0; };
  for (int n : {16, 32, 64, 128, 256, 512}) {
    if (quick && n > 128) break;
    cases.push_back({"eigenmode 2-D", n, 1, n, one,
                     [](double x, double, double z) { return std::cos(pi * x) * std::sin(pi * z); }});
  }
  for (int n : {32, 64, 128}) {
    if (quick && n > 32) break;
    cases.push_back({"eigenmode 3-D", n, n, n, one, [](double x, double y, double z) {
                       return std::cos(pi * x) * std::cos(pi * y) * std::sin(pi * z);
                     }});
  }
  static const double centres[10][3] = {{0.25, 0.25, 0.25}, {0.75, 0.25, 0.5}, {0.25, 0.75, 0.6}, {0.75, 0.75, 0.3},
                                        {0.5, 0.5, 0.5},    {0.3, 0.5, 0.8},   {0.7, 0.5, 0.2},   {0.5, 0.2, 0.7},
                                        {0.5, 0.8, 0.4},    {0.15, 0.4, 0.45}};
  auto inside = [](double x, double y, double z) {
    for (const auto& s : centres) {
      const double dx = x - s[0], dy = y - s[1], dz = z - s[2];
      if (dx * dx + dy * dy + dz * dz < 0.01) return true;
    }
    return false;
  };
  for (int n : {8, 32, 64}) {
    if (quick && n > 32) break;
    cases.push_back({"falling spheres", n, n, n,
                     [inside](double x, double y, double z) { return inside(x, y, z) ? (getenv("SPH") ? atof(getenv("SPH")) : 1000.0) : 1.0; },
                     [inside](double x, double y, double z) { return inside(x, y, z) ? 1.0 : 0.0; }});
  }
  // Arrhenius law eta = exp(ln(1e6) (0.5 - T)) over a smooth temperature
  // between 0 and 1: a contrast of 10^6, with the reference viscosity at the
  // mid temperature as the system's temperature laws set it (t0_eta 0.5).
  // The continuity part of the convergence measure is scaled by the
  // reference viscosity; referred to the stiff top (eta = 1 at T = 0) it
  // would ask 10^6 times more of the weak bottom.
  auto temp = [](double x, double, double z) {
    return std::clamp(1.0 - z + 0.1 * std::cos(pi * x) * std::sin(pi * z), 0.0, 1.0);
  };
  cases.push_back({"Arrhenius 1e6 2-D", quick ? 64 : 128, 1, quick ? 64 : 128,
                   [temp](double x, double y, double z) { return std::exp(std::log(1e6) * (0.5 - temp(x, y, z))); },
                   [temp](double x, double y, double z) { return temp(x, y, z); }});

  if (control.me0) {
    print_free("Stokes solve with each relaxation kernel: V-cycles with default settings; direct: one dense solve");
    print_free("Stored stencils hold 17 x 4 reals per point: 544 bytes per point of each level");
    print_free("The cell smoother keeps a 7 x 7 inverse per cell of the level it relaxed last: 392 bytes per cell");
    fprint("(a24,a13,a9,a4,a6,a6,a11,a10,a9,a10,a9,a10)", "case", "grid", "kernel", "np", "1e-3", "1e-6", "s/cycle",
           "s/solve", "red/cyc", "residual", "peak MB", "B/cell");
  }
  std::vector<std::string> kernels = {"classic", "stencil", "stencila", "stencilc", "xyz", "xyzNO", "cell", "direct"};
  if (getenv("KERNEL")) kernels = {getenv("KERNEL")};
  for (const Case& c : cases)
    if ((!getenv("CASE") || c.name.find(getenv("CASE")) != std::string::npos) && (!getenv("NMIN") || c.nx >= atoi(getenv("NMIN"))) &&
        (!getenv("NMAX") || c.nx <= atoi(getenv("NMAX"))))
      for (const std::string& k : kernels) run(c, k);
  mpifinalize();
  return 0;
}
