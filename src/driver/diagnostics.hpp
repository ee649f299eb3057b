// Per-step diagnostics: after the velocity solve of every pass the state of
// the model is reduced to a few global numbers (heat flux, Nusselt numbers,
// heat flows, internal heating, means and extremes of temperature, speed,
// viscosity, composition and melt, entrainment); process 0 reports them and
// appends the row of the time series.
//
// Fields are passed as the address of their first element in the shared
// layouts of the finest grid: scalar fields (-1:nx, -1:ny, -1:nz, 1:nb), the
// velocity-pressure field with x and y running to nx+1, ny+1; composition and
// melt fields are ncompfields or nmeltfields scalar fields one after another;
// of the viscosity field only the first slot (the cell centre) is read.
#pragma once

#include <string>

#include "base/farray.hpp"
#include "conditions/raft_state.hpp"
#include "melting/melt_budget.hpp"
#include "state/geominfo.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

// Composition statistics are indexed by composition field number 1 .. 25.
constexpr int max_compfields = 25;

struct step_diagnostics {
  double ftop = 0, fbot = 0;  // mean heat flux through the top and the bottom
  double topnu = 0, botnu = 0;
  double topflow = 0, botflow = 0, eruptflow = 0;
  double rh_gsum = 0;  // volume mean of the internal-heating term of the heat budget
  double tmin = 0, tmean = 0, tmax = 0;
  double vmin = 0, vrms = 0, vmax = 0;
  double etamin = 0, etamean = 0, etamax = 0;
  FArray<double, 1> cmin{Range{1, max_compfields}};
  FArray<double, 1> cmean{Range{1, max_compfields}};
  FArray<double, 1> cmax{Range{1, max_compfields}};
  // melt fields 1 .. nmeltfields and the total melt at nmeltfields + 1
  // (one entry when melting is off); sized by allocate_step_diagnostics
  FArray<double, 1> fmin, fmean, fmax;
  double ee = 0;         // entrainment
  double surf_area = 0;  // area of the outer surface (process 0)
};

// Values of the main program that the time series prints besides the
// diagnostics: inner-core radius, atmosphere and water budget, the
// stratified core (thickness, centre and layer-base temperatures), the melt
// budget (which the progress report prints too), and the tracers' budget
// (composition mass error, outgassed amounts; none: 0).
struct time_row_state {
  double r_ic = 0;
  double psurf = 0, fw = 0;
  double mh2o_total = 0, mh2o_mantle = 0, mh2o_crust = 0, dmh2o = 0;
  double s_core = 0, tc_core = 0, ts_core = 0;
  MeltBudget melt;
  const TracerBudget* tracers = nullptr;
  double topt_val = 0, bott_val = 0;  // the wall temperatures in force
};

// Sizes the melt statistics: nmeltfields + 1 entries with melting, else one.
// Runs once, after the melting check has numbered the melt fields.
void allocate_step_diagnostics(step_diagnostics& d);

// Everything every process computes (heat flux to entrainment), from the
// fluxes `ftop`, `fbot`, the eruption heat flux of the melt budget `melt`,
// the fields of the level g (temp, rho4solver scalar layout; u
// velocity-pressure layout; eta, comp, fmelt multi-component layout, of
// which the viscosity's first slot, the composition fields with composition
// or tracers and the melt fields with melting are read) and the heat budget
// `enprof` (1:6, 0:nztot). Fields of other bounds end the run.
// A NaN root-mean-square speed ends the run on every process with
// "ERROR: NaN in velocity field". Collective.
void calc_step_diagnostics(step_diagnostics& d, double ftop, double fbot, const MeltBudget& melt,
                           FView<const double, 4> temp, FView<const double, 5> u, FView<const double, 5> eta,
                           FView<const double, 5> comp, FView<const double, 5> fmelt,
                           FView<const double, 4> rho4solver, FView<const double, 2> enprof, const geominfo& g);

// Process 0's part of the pass: the surface area, the progress report
// (unless quiet) and the rows of "_time.dat" and, with cont_rafts,
// "_cont.dat" (the rafts `rafts`); the rows are skipped on the first pass
// of a continued run (istep equal to istep0). `first` is true on the first
// pass of the run, `h_cool` the cooling heat loss of the pass. Does nothing
// on other processes.
void record_step(step_diagnostics& d, int istep, int istep0, double total_time, bool first, double h_cool,
                 const time_row_state& x, const std::string& time_name, const std::string& cont_name,
                 const RaftState& rafts);

// The end of the diagnostics on every process: adds the wall time of the
// pass (since `pass_start`, a reading of dclock) to the timing slot of a
// time step.
void close_step_diagnostics(double pass_start);

}  // namespace orv
