/*
 * Builds the text of the run's time series, one row per step, and reads the step and time of each
 * row back. The header and the row are assembled separately and matched by position alone, so a
 * column added to one must be added at the same place in the other. Both append the atmosphere
 * columns under the same control flag, which therefore has to stay fixed while a file is in use.
 */
#include "driver/time_series.hpp"

#include <fstream>
#include <vector>

#include "base/format.hpp"
#include "base/list_values.hpp"
#include "driver/scalar_files.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"

namespace orv {

std::string time_series_header(bool atmosphere) {
  std::string h =
      "istep  time  F_top  F_bot   Tmin  Tmean Tmax "
      " Vmin  Vrms Vmax  eta_min  eta_mean  eta_max "
      "  ra_eff Nu_top  Nu_bot  "
      " C_min  C_mean  C_max"
      " F_mean  F_max  erupt_rate  erupta erupt_heatflux entrainment Cmass_error"
      " H_int r_innercore"
      " Tsurf "
      " Tcmb ";
  if (atmosphere)
    h +=
        " erupta_total "
        " outgassed_water "
        " Psurf "
        " weathering "
        " mH2O_total  mH2O_mantle  mH2O_crust  dmH2O "
        " outgassed_carbon  outgassed_nitrogen ";
  return h + "\n";
}

// Turns a tracer-property position into an index counted from the first trace element: with te1pos
// = 5, position 7 reads entry 3. A missing budget, an unallocated array or a position outside the
// bounds yields 0, so the row keeps its column.
double outgassed_at(const TracerBudget* budget, int pos) {
  if (budget == nullptr) return 0;
  const FArray<double, 1>& og = budget->outgassed_amount;
  if (!og.allocated()) return 0;
  const int i = pos - tracerstuff.te1pos + 1;
  if (i < og.view().lbound(1) || i > og.view().ubound(1)) return 0;
  return og(i);
}

std::string time_series_row(int istep, double total_time, const step_diagnostics& d, const time_row_state& x) {
  // The last entry is used; an empty array gives kf = 0 and both melt columns print 0.
  const int kf = static_cast<int>(d.fmean.view().size());  // the total-melt entry
  std::vector<double> v = {
      total_time,
      d.ftop,
      d.fbot,
      d.tmin,
      d.tmean,
      d.tmax,
      d.vmin,
      d.vrms,
      d.vmax,
      d.etamin,
      d.etamean,
      d.etamax,
      refstat.ra0 / d.etamean,
      d.topnu,
      d.botnu,
      d.cmin(1),
      d.cmean(1),
      d.cmax(1),
      kf > 0 ? d.fmean(kf) : 0.0,
      kf > 0 ? d.fmax(kf) : 0.0,
      x.melt.erupt_rate / d.surf_area,
      x.melt.erupta_total / grid.gvolume,
      x.melt.erupt_heatflux,
      d.ee,
      x.tracers != nullptr ? x.tracers->cmass_error : 0.0,
      d.rh_gsum,
      x.r_ic,
      x.topt_val,
      x.bott_val,
  };
  if (control.atmosphere) {
    // The erupted total appears here undivided, whereas the base columns hold it per grid volume.
    const double more[] = {x.melt.erupta_total,
                           100 * outgassed_at(x.tracers, tracerstuff.h2opos),
                           x.psurf,
                           x.fw,
                           x.mh2o_total,
                           x.mh2o_mantle,
                           x.mh2o_crust,
                           x.dmh2o,
                           100 * outgassed_at(x.tracers, tracerstuff.co2pos),
                           100 * outgassed_at(x.tracers, tracerstuff.n2pos)};
    v.insert(v.end(), std::begin(more), std::end(more));
  }
  if (refstat.core_stratified) {
    v.push_back(x.s_core);
    v.push_back(x.tc_core);
    v.push_back(x.ts_core);
  }
  // The repeat count follows the optional columns: 29 values give "(i8,29(1pe15.7))", and the
  // atmosphere makes it 39.
  return fformat("(i8," + std::to_string(v.size()) + "(1pe15.7))", istep, v);
}

void start_time_series(const std::string& time_name, bool continue_run, bool overwrite) {
  // Tested first, so overwrite has no effect on a continued run.
  if (continue_run) {
    textfile::require(time_name);
  } else if (overwrite) {
    textfile::start(time_name, time_series_header(control.atmosphere));
  } else {
    textfile::create_new(time_name, time_series_header(control.atmosphere));
  }
}

void append_time_row(const std::string& time_name, const std::string& row) { textfile::append(time_name, row); }

// An unopenable file gives nullopt, while a file without usable rows gives an empty vector.
std::optional<std::vector<time_row_stamp>> read_time_stamps(const std::string& time_name) {
  std::ifstream in(time_name);
  if (!in) return std::nullopt;
  std::vector<time_row_stamp> rows;
  std::string line;
  std::vector<double> v;
  // A last line without its end is a cut row: passed over.
  while (std::getline(in, line) && !in.eof()) {
    v.clear();
    list_values(line, v);
    // Lines yielding fewer than two numbers are skipped.
    if (v.size() >= 2) rows.push_back({static_cast<long long>(v[0]), v[1]});
  }
  return rows;
}

}  // namespace orv
