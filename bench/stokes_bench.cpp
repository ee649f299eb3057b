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
// [quick|large]` (quick: the smaller grids only; large: the falling spheres
// at 128^3 too), under mpirun for several processes. Environment settings for exploring: CASE (cases whose name
// holds it), KERNEL (one kernel only), NMIN/NMAX (grid sizes), TIMING (the
// timing table with its per-level rows after each case), LOUD/MEV (the
// solver's lines, per sweep with MEV), REPEAT (timed solves per case),
// MAXITS, and solver keys: NR (nrelax1 = nrelax2), MC (maxcoarseits), MCI
// (more_coarse_its), FC (f_cycle), PI/VI (matrix_dep_pinterp/vinterp), RB
// (redblack), AM/AC (alpha_mom/cont), NHMIN/NZMIN, ANISO/ANISON
// (aniso_visc_shear/normal), LAW (visc_interp_law); SPH the viscosity of
// the spheres.
//
// `stokes_bench table [N3 [N2]]` (not under mpirun) prints the settings
// table for strong viscosity contrasts: the falling spheres at N3^3 cells
// (default 16) and the Arrhenius case at N2^2 (default 64), each with the
// contrasts 1, 10, 100, 1000 and 10^6, solved from rest to a relative
// residual of 1e-6 with every kernel but "direct" and, per kernel, V- or
// F-cycles, nrelax 3 or 6, isotropic or anisotropic coarse viscosities
// (shear, or shear and normal) and alpha_mom 0.7 (the default) or 1.0: by
// default ten combinations that vary one setting at a time (see
// kernel_settings), with TABLE=full all 24. The rows of one kernel run in a
// process of their own (NP=n: under mpirun on n processes); a setting that
// stops the solver ("Severe problems with multigrid convergence") ends only
// its row, and the next process goes on after it. Columns: cycles and
// seconds of the solve (setup: the coarse densities, viscosities and
// stencils that every solve of a time step rebuilds), mean reduction per
// cycle, peak memory of the row, the load average at its start, and how it
// ended. A summary follows: per case and contrast the fastest and the
// fewest-cycle settings, and per case the settings that converge at every
// contrast, fastest first. TABLE_MAXITS (default 200) caps the cycles of a
// row; TABLE_RUNS (default 1) runs each row that many times, each from a
// fresh set-up, and gives the median seconds; KERNEL, CASE ("spheres" or
// "Arrhenius") and CONTRASTS (a list) narrow the table.
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/console_lines.hpp"
#include "base/farray.hpp"
#include "base/format.hpp"
#include "conditions/sidesbcs.hpp"
#include "driver/relax_kernel.hpp"
#include "multigrid/dense_lu.hpp"
#include "multigrid/level_hierarchy.hpp"
#include "parallel/check_geom.hpp"
#include "parallel/field_layout.hpp"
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
#include "state/settings_writer.hpp"
#include "state/viscostuff.hpp"
#include "stokes/cycle_control.hpp"
#include "stokes/residuals.hpp"
#include "stokes/solver_settings.hpp"
#include "stokes/stokes_solve.hpp"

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
  // The bench sets the settings records up as start-up does.
  control_t& control = writable(orv::control);
  grid_t& grid = writable(orv::grid);
  viscostuff_t& viscostuff = writable(orv::viscostuff);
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
  writable(bcs).x_bc = writable(bcs).y_bc = "rr";
  writable(refstat).density_mode = 0;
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

// Peak resident memory of this process since the last reset, in MB, and
// the reset (the kernel's high-water mark falls back to the current use).
double hwm_mb() {
  FILE* f = fopen("/proc/self/status", "r");
  double kb = 0;
  if (f) {
    char line[256];
    while (fgets(line, sizeof line, f))
      if (std::string(line).starts_with("VmHWM:")) kb = atof(line + 6);
    fclose(f);
  }
  return kb / 1024.0;
}
void reset_hwm() {
  if (FILE* f = fopen("/proc/self/clear_refs", "w")) {
    fputs("5", f);
    fclose(f);
  }
}

// One-minute load average of the machine.
double load_average() {
  double l = 0;
  if (FILE* f = fopen("/proc/loadavg", "r")) {
    if (fscanf(f, "%lf", &l) != 1) l = 0;
    fclose(f);
  }
  return l;
}

// Peak memory of the run so far, or since the last reset (`since_reset`),
// the largest over the processes.
double peak_memory_mb(bool since_reset = false) {
  struct rusage ru {};
  getrusage(RUSAGE_SELF, &ru);
  double mb = since_reset ? hwm_mb() : ru.ru_maxrss / 1024.0;
  grhigh(&mb, 1, grid.gl);
  return mb;
}

double measure(const FinestFields& f, SolverData& sd, double rms) {
  const geominfo& g = grid.gl;
  FArray<double, 5> res(vp_layout(g));
  std::array<double, 4> rrms{}, rmax{};
  calc_residue_all(f.u, f.rho, f.eta, f.rhs, sd.aall[0].view(), g, g.nxpn, g.nypn, g.nzpn, g.nbpn, res.view(), rrms,
                   rmax, sd.form, sd.scratch);
  return residual_measure(rrms, rms, continuity_factor(rms, sd.settings.iter.normalize_res_by_eta));
}

// Unknowns of the direct kernel's dense system for case c.
std::int64_t direct_order(const Case& c) {
  const std::int64_t cells = std::int64_t{c.nx} * c.ny * c.nz;
  return c.ny == 1 ? 3 * cells : 4 * cells;
}

// One case with one kernel. Row `row` (>= 0) of the settings table solves
// once from rest to 1e-6, without the 1e-3 warm-up solve, and prints one
// line that the table reads: ROW, the row, cycles, solve and setup seconds,
// reduction per cycle, residual, peak MB since the row began, the load
// average at its start; or REFUSED,
// the row and the text of a setting that a run's start-up refuses.
void run(const Case& c, const std::string& kernel, int row = -1) {
  // The bench sets the settings records up as start-up does.
  control_t& control = writable(orv::control);
  iterpars_t& iterpars = writable(orv::iterpars);
  multig_t& multig = writable(orv::multig);
  const bool direct = kernel.starts_with("direct");
  if (direct && (direct_order(c) > 4096 || numnodes_global() > 1)) return;
  const double load = row >= 0 ? load_average() : 0.0;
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
  // The direct kernel: the single-grid iteration with one step, as start-up
  // sets it up.
  if (direct) {
    iterpars.maxits = 1;
    iterpars.redblack = false;
  }
  // The solver's data, made once the settings are final. No wall values
  // are bound here: the walls take none.
  static const WallValues no_walls;
  SolverData sd(stokes_settings_of_records(), no_walls);
  if (row >= 0) {
    // What a run's start-up would refuse is refused here, by its text.
    if (const std::string refused = refused_solver_setting(sd.form); !refused.empty()) {
      if (control.me0) std::cout << "REFUSED " << row << ' ' << refused << '\n';
      return;
    }
  }
  ensure_levels(false, sd.levels, sd.settings.multi);
  gsync();
  const double t_setup = dclock();
  rho_multi(rho.view(), sd);
  visc_multi(eta.view(), sd);
  double kept_bytes = 0;
  if (iterpars.store_stencil) {
    stencil_multi(eta.view(), rho.view(), sd);
    for (int ig = 0; ig <= sd.levels.ngrid; ++ig) kept_bytes += sizeof(double) * double(sd.aall[ig].size());
  }
  if (direct) kept_bytes = double(dense_matrix_bytes(direct_order(c)));
  gsync();
  const double setup_s = dclock() - t_setup;
  const FinestFields f{u.view(), rho.view(), eta.view(), rhs.view()};
  const double rms = rhs_scale(rhs.view(), eta.view(), g, sd.settings.iter.normalize_res_by_eta);

  auto direct_solve = [&] {
    iter_solve({}, {}, {}, rho.view(), eta.view(), u.view(), rhs.view(), g, 1e-6, viscostuff.eta_conv, sd);
    return 1;
  };

  u.fill(0.0);
  const int n3 = row >= 0 ? 0 : direct ? direct_solve() : vee_cycles(f, sd, 1e-3);
  u.fill(0.0);
  const double r0 = measure(f, sd, rms);
  timing_reset();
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
  const double tcycle = direct ? tsolve : timing_totals().ti(timing_t::vee) / std::max(1, timing_totals().nt(timing_t::vee));
  const double red = n6 > 0 ? std::pow(r1 / r0, 1.0 / n6) : 0.0;
  if (kernel.starts_with("cell")) kept_bytes += sizeof(double) * double(sd.cell.minv.size());
  const double mem = peak_memory_mb(row >= 0);
  if (getenv("TIMING")) calc_print_timing(g);
  const std::string size = std::to_string(c.nx) + (c.ny > 1 ? "x" + std::to_string(c.ny) : "") + "x" +
                           std::to_string(c.nz);
  const double bytes_per_cell = kept_bytes / (double(nx) * ny * nz);
  if (row >= 0) {
    if (control.me0) console::line(console::each_always, "ROW", row, n6, tsolve, setup_s, red, r1, mem, load);
    return;
  }
  if (control.me0)
    console::form(console::each_always, "(a24,a13,a9,i4,i6,i6,f11.4,f10.3,f9.4,1pe10.2,0pf9.1,f10.0)", c.name, size,
                  kernel, numnodes_global(), n3, n6, tcycle, tsolve, red, r1, mem, bytes_per_cell);
}

// Ten spheres of radius 0.1 and viscosity `contrast` in a unit cube of
// viscosity 1, buoyant by 1.
Case spheres_case(int n, double contrast) {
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
  return {"falling spheres", n, n, n,
          [inside, contrast](double x, double y, double z) { return inside(x, y, z) ? contrast : 1.0; },
          [inside](double x, double y, double z) { return inside(x, y, z) ? 1.0 : 0.0; }};
}

// Arrhenius law eta = exp(ln(contrast) (0.5 - T)) over a smooth temperature
// between 0 and 1 in a 2-D square, with the reference viscosity at the mid
// temperature as the system's temperature laws set it (t0_eta 0.5). The
// continuity part of the convergence measure is scaled by the reference
// viscosity; referred to the stiff top (eta = 1 at T = 0) it would ask
// `contrast` times more of the weak bottom.
Case arrhenius_case(const std::string& name, int n, double contrast) {
  auto temp = [](double x, double, double z) {
    return std::clamp(1.0 - z + 0.1 * std::cos(pi * x) * std::sin(pi * z), 0.0, 1.0);
  };
  const double l = std::log(contrast);
  return {name, n, 1, n, [temp, l](double x, double y, double z) { return std::exp(l * (0.5 - temp(x, y, z))); },
          [temp](double x, double y, double z) { return temp(x, y, z); }};
}

// ---- The settings table for strong viscosity contrasts ----

struct Setting {
  bool f_cycle;
  int nrelax;
  int coarse;  // 0 isotropic, 1 anisotropic shear, 2 anisotropic shear and normal
  double alpha_mom;
};

const char* coarse_name(int coarse) {
  static const char* names[] = {"iso", "shear", "sh+norm"};
  return names[coarse];
}

std::string label(const std::string& kernel, const Setting& st) {
  std::ostringstream o;
  o << kernel << ' ' << (st.f_cycle ? 'F' : 'V') << " nrelax " << st.nrelax << ' ' << coarse_name(st.coarse)
    << " alpha_mom " << st.alpha_mom;
  return o.str();
}

// The settings of one kernel, in the order its rows run (isotropic coarse
// viscosities first, so that a row's memory peak is never that of a row
// before it with more viscosity slots). The default list varies one thing
// at a time around the defaults and around F-cycles with alpha_mom 1;
// TABLE=full takes every combination of cycle, nrelax 3 and 6, coarse
// viscosities and alpha_mom 0.7 and 1. The stress-divergence and
// on-the-fly kernels (xyz...) take no anisotropic coarse viscosities (a run
// with them stops) and get none.
std::vector<Setting> kernel_settings(const std::string& kernel) {
  std::vector<Setting> list;
  const bool full = getenv("TABLE") && std::string(getenv("TABLE")) == "full";
  const int max_coarse = kernel.starts_with("xyz") ? 0 : 2;
  if (full) {
    for (int coarse = 0; coarse <= max_coarse; ++coarse)
      for (bool f : {false, true})
        for (int nr : {3, 6})
          for (double am : {0.7, 1.0}) list.push_back({f, nr, coarse, am});
    return list;
  }
  list = {{false, 3, 0, 0.7}, {false, 3, 0, 1.0}, {false, 6, 0, 1.0},
          {true, 3, 0, 0.7},  {true, 3, 0, 1.0},  {true, 6, 0, 1.0}};
  if (max_coarse == 2) {
    for (Setting st : std::vector<Setting>{{true, 6, 1, 1.0}, {true, 3, 2, 1.0}, {true, 6, 2, 0.7}, {true, 6, 2, 1.0}})
      list.push_back(st);
  }
  return list;
}

struct RowResult {
  std::string case_name, contrast, kernel;
  Setting set{};
  int cycles = 0;
  double solve_s = 0, setup_s = 0, red = 0, residual = 0, mb = 0;  // solve_s, setup_s: medians over the runs
  std::vector<double> solves, setups, loads;                        // each run's
  std::string status;  // "converged", "not converged", "stopped: ...", "refused: ..."
  bool converged() const { return status == "converged"; }
};

std::string self_path() {
  std::vector<char> buf(4096);
  const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  return n > 0 ? std::string(buf.data(), n) : std::string("stokes_bench");
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0.0 : n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

std::string trimmed(const std::string& line) {
  const auto b = line.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : line.substr(b);
}

// Runs the rows of one kernel, first..end of its settings, in a process of
// its own, and reads their ROW and REFUSED lines into `rows` (indexed like
// the settings). Returns the index of the first row not reported (the end
// of the list when all were), with the reason the process stopped there.
std::size_t run_kernel_rows(const std::string& exe, const std::string& case_key, int n, const std::string& contrast,
                            const std::string& kernel, std::size_t first, int maxits, std::vector<RowResult>& rows,
                            std::string& stop_reason) {
  std::ostringstream cmd;
  cmd << "env MAXITS=" << maxits << " OMPI_MCA_ess_singleton_isolated=1 ";
  if (const char* np = getenv("NP"))
    cmd << "mpirun --oversubscribe --allow-run-as-root --mca mpi_yield_when_idle 1 -np " << atoi(np) << ' ';
  cmd << '\'' << exe << "' row " << case_key << ' ' << n << ' ' << contrast << ' ' << kernel << ' ' << first
      << " 2>&1";
  std::size_t next = first;
  stop_reason.clear();
  FILE* p = popen(cmd.str().c_str(), "r");
  if (!p) {
    stop_reason = "could not start the row";
    return next;
  }
  std::string error;
  char buf[4096];
  while (fgets(buf, sizeof buf, p)) {
    std::string line = buf;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    std::istringstream in(line);
    std::string tag;
    std::size_t idx = 0;
    in >> tag;
    if ((tag == "ROW" || tag == "REFUSED") && (in >> idx) && idx < rows.size()) {
      RowResult& r = rows[idx];
      std::string text;
      double solve = 0, setup = 0, load = 0;
      if (tag == "ROW" && (in >> r.cycles >> solve >> setup >> r.red >> r.residual >> r.mb >> load)) {
        r.solves.push_back(solve);
        r.setups.push_back(setup);
        r.loads.push_back(load);
        r.solve_s = median(r.solves);
        r.setup_s = median(r.setups);
        r.status = r.residual <= 1e-6 ? "converged" : "not converged";
      }
      else if (std::getline(in, text))
        r.status = "refused: " + trimmed(text);
      else
        r.status = "refused";
      next = idx + 1;
      error.clear();
    } else if (error.empty() && line.find("ERROR") != std::string::npos) {
      error = trimmed(line);
    }
  }
  const int status = pclose(p);
  if (next < rows.size())
    stop_reason = !error.empty() ? error
                  : (WIFEXITED(status) && WEXITSTATUS(status) == 0) ? "no report"
                                                                   : "ended with status " + std::to_string(status);
  return next;
}

void print_row(const RowResult& r, const std::string& grid) {
  std::string loads;
  for (double l : r.loads) {
    std::string one = fformat("(f8.1)", l);
    one.pop_back();  // the record's newline
    loads += (loads.empty() ? "" : "/") + trimmed(one);
  }
  if (loads.empty()) loads = "-";
  console::form(console::each_always, "(a10,a8,a5,a9,a4,i3,a8,f6.1,i7,f10.3,f8.3,f9.4,f8.1,1x,a15,2x,a)", r.case_name,
                grid, r.contrast, r.kernel, r.set.f_cycle ? "F" : "V", r.set.nrelax, coarse_name(r.set.coarse),
                r.set.alpha_mom, r.cycles, r.solve_s, r.setup_s, r.red, r.mb, loads, r.status);
}

int settings_table(int argc, char** argv) {
  const int n3 = argc > 2 ? atoi(argv[2]) : 16;
  const int n2 = argc > 3 ? atoi(argv[3]) : 64;
  const int maxits = getenv("TABLE_MAXITS") ? atoi(getenv("TABLE_MAXITS")) : 200;
  const int np = getenv("NP") ? atoi(getenv("NP")) : 1;
  const int runs = getenv("TABLE_RUNS") ? atoi(getenv("TABLE_RUNS")) : 1;
  if (n3 < 8 || n2 < 8 || maxits < 1 || np < 1 || runs < 1 || runs > 9) {
    std::cerr << "usage: stokes_bench table [N3 >= 8 [N2 >= 8]]; TABLE_MAXITS and NP positive, TABLE_RUNS 1 to 9\n";
    return 1;
  }
  std::vector<std::string> contrasts = {"1", "10", "100", "1000", "1e6"};
  if (const char* c = getenv("CONTRASTS")) {
    contrasts.clear();
    std::istringstream in(c);
    for (std::string w; in >> w;) contrasts.push_back(w);
  }
  std::vector<std::string> kernels = {"classic", "stencil", "stencila", "stencilc", "xyz", "xyzNO", "cell"};
  if (getenv("KERNEL")) kernels = {getenv("KERNEL")};
  struct CaseRun {
    std::string key;
    int n;
    std::string grid;
  };
  std::vector<CaseRun> case_runs;
  for (const CaseRun& cr : {CaseRun{"spheres", n3, std::to_string(n3) + "^3"},
                            CaseRun{"Arrhenius", n2, std::to_string(n2) + "^2"}})
    if (!getenv("CASE") || cr.key.find(getenv("CASE")) != std::string::npos) case_runs.push_back(cr);
  const std::string exe = self_path();

  console::form(console::each_always, "(a,i4,a,i5,a,i2,a)", "Stokes solve from rest to a relative residual of 1e-6 on",
                np, " process(es), at most", maxits, " cycles; seconds: median of", runs, " runs");
  console::line(
      console::each_always,
      "s/solve: the cycles; setup: coarse densities, viscosities and stencils, rebuilt by every solve of a step");
  console::line(console::each_always,
                "xyz and xyzNO take no anisotropic coarse viscosities (a run with them stops): rows left out");
  console::form(console::each_always, "(a10,a8,a5,a9,a4,a3,a8,a6,a7,a10,a8,a9,a8,1x,a15,2x,a)", "case", "grid", "eta",
                "kernel", "cyc", "nr", "coarse", "a_mom", "cycles", "s/solve", "setup", "red/cyc", "peak MB", "load",
                "end");
  std::vector<RowResult> all;
  for (const CaseRun& cr : case_runs)
    for (const std::string& contrast : contrasts)
      for (const std::string& kernel : kernels) {
        const std::vector<Setting> settings = kernel_settings(kernel);
        std::vector<RowResult> rows(settings.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
          rows[i].case_name = cr.key;
          rows[i].contrast = contrast;
          rows[i].kernel = kernel;
          rows[i].set = settings[i];
        }
        // A row that stops its process is reported as stopped; the next
        // process goes on after it.
        for (std::size_t first = 0; first < rows.size();) {
          std::string reason;
          first = run_kernel_rows(exe, cr.key, cr.n, contrast, kernel, first, maxits, rows, reason);
          if (first < rows.size()) rows[first++].status = "stopped: " + reason;
        }
        for (const RowResult& r : rows) {
          print_row(r, cr.grid);
          all.push_back(r);
        }
        std::cout.flush();
      }

  // Summary: per case and contrast the fastest converged setting (solve and
  // setup seconds together) and the one with the fewest cycles.
  console::line(console::each_always);
  console::line(console::each_always,
                "Fastest and fewest cycles to 1e-6, per case and contrast (seconds: solve + setup)");
  console::form(console::each_always, "(a10,a8,a5,a46,a7,a9,a8,a46,a7,a9)", "case", "grid", "eta", "fastest", "cycles",
                "seconds", "peak MB", "fewest cycles", "cycles", "seconds");
  for (const CaseRun& cr : case_runs)
    for (const std::string& contrast : contrasts) {
      const RowResult *fast = nullptr, *few = nullptr;
      for (const RowResult& r : all) {
        if (r.case_name != cr.key || r.contrast != contrast || !r.converged()) continue;
        if (!fast || r.solve_s + r.setup_s < fast->solve_s + fast->setup_s) fast = &r;
        if (!few || r.cycles < few->cycles) few = &r;
      }
      if (!fast) {
        console::form(console::each_always, "(a10,a8,a5,a46)", cr.key, cr.grid, contrast, "none converged");
        continue;
      }
      console::form(console::each_always, "(a10,a8,a5,a46,i7,f9.3,f8.1,a46,i7,f9.3)", cr.key, cr.grid, contrast,
                    label(fast->kernel, fast->set), fast->cycles, fast->solve_s + fast->setup_s, fast->mb,
                    label(few->kernel, few->set), few->cycles, few->solve_s + few->setup_s);
    }
  // Settings that converge at every contrast of a case, by their total
  // seconds over the contrasts.
  console::line(console::each_always);
  console::line(console::each_always,
                "Settings converging at every contrast, fastest first (total seconds and cycles over the contrasts)");
  console::form(console::each_always, "(a10,a8,a46,a9,a8)", "case", "grid", "setting", "seconds", "cycles");
  for (const CaseRun& cr : case_runs) {
    std::map<std::string, std::pair<double, int>> total;
    std::map<std::string, int> ok;
    for (const RowResult& r : all)
      if (r.case_name == cr.key && r.converged()) {
        auto& t = total[label(r.kernel, r.set)];
        t.first += r.solve_s + r.setup_s;
        t.second += r.cycles;
        ++ok[label(r.kernel, r.set)];
      }
    std::vector<std::pair<double, std::string>> ranked;
    for (const auto& [name, t] : total)
      if (ok[name] == int(contrasts.size())) ranked.push_back({t.first, name});
    std::sort(ranked.begin(), ranked.end());
    for (std::size_t i = 0; i < ranked.size() && i < 8; ++i)
      console::form(console::each_always, "(a10,a8,a46,f9.3,i8)", cr.key, cr.grid, ranked[i].second, ranked[i].first,
                    total[ranked[i].second].second);
    if (ranked.empty()) console::form(console::each_always, "(a10,a8,a46)", cr.key, cr.grid, "none");
  }
  return 0;
}

// The rows of one kernel in this process: `row CASE N CONTRAST KERNEL
// FIRST`, settings FIRST.. of the kernel's list.
int table_row_child(int argc, char** argv) {
  // The bench sets the settings records up as start-up does.
  control_t& control = writable(orv::control);
  if (argc < 7) return 2;
  const std::string key = argv[2];
  const int n = atoi(argv[3]);
  const double contrast = atof(argv[4]);
  const std::string kernel = argv[5];
  const std::size_t first = std::size_t(atol(argv[6]));
  const int runs = getenv("TABLE_RUNS") ? std::clamp(atoi(getenv("TABLE_RUNS")), 1, 9) : 1;
  // Arrays above 64 kB come from and go back to the system, so that the
  // memory of one row is gone before the next row's peak is taken.
  mallopt(M_MMAP_THRESHOLD, 64 * 1024);
  mpiinitialize();
  control.me0 = mynode_global() == 0;
  const Case c = key == "spheres" ? spheres_case(n, contrast) : arrhenius_case("Arrhenius 2-D", n, contrast);
  const std::vector<Setting> settings = kernel_settings(kernel);
  for (std::size_t i = first; i < settings.size(); ++i) {
    const Setting& st = settings[i];
    setenv("FC", st.f_cycle ? "1" : "0", 1);
    setenv("NR", std::to_string(st.nrelax).c_str(), 1);
    setenv("ANISO", st.coarse >= 1 ? "1" : "0", 1);
    setenv("ANISON", st.coarse == 2 ? "1" : "0", 1);
    setenv("AM", st.alpha_mom == 1.0 ? "1.0" : "0.7", 1);
    for (int k = 0; k < runs; ++k) {
      reset_hwm();
      run(c, kernel, int(i));
      std::cout.flush();
    }
  }
  mpifinalize();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The bench sets the settings records up as start-up does.
  control_t& control = writable(orv::control);
  if (argc > 1 && std::string(argv[1]) == "table") return settings_table(argc, argv);
  if (argc > 1 && std::string(argv[1]) == "row") return table_row_child(argc, argv);
  const bool quick = argc > 1 && std::string(argv[1]) == "quick";
  const bool large = argc > 1 && std::string(argv[1]) == "large";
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
  for (int n : {8, 32, 64, 128}) {
    if ((quick && n > 32) || (!large && n > 64)) break;
    cases.push_back(spheres_case(n, getenv("SPH") ? atof(getenv("SPH")) : 1000.0));
  }
  cases.push_back(arrhenius_case("Arrhenius 1e6 2-D", quick ? 64 : 128, 1e6));

  if (control.me0) {
    console::line(console::each_always,
                  "Stokes solve with each relaxation kernel: V-cycles with default settings; direct: one dense solve");
    console::line(console::each_always,
                  "Stored stencils hold 17 x 4 reals per point: 544 bytes per point of each level");
    console::line(console::each_always,
                  "The cell smoother keeps a 7 x 7 inverse per cell of the level it relaxed last: 392 bytes per cell");
    console::form(console::each_always, "(a24,a13,a9,a4,a6,a6,a11,a10,a9,a10,a9,a10)", "case", "grid", "kernel", "np",
                  "1e-3", "1e-6", "s/cycle", "s/solve", "red/cyc", "residual", "peak MB", "B/cell");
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
