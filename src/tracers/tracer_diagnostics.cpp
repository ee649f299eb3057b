/*
 * Derives reports and fields from the tracers: melting history, surface ages, a basalt profile
 * over depth, entrainment, and a check that mass and trace elements are conserved. The routines
 * share one pattern: loop over the local records, sum over all processes, then normalise and
 * print. Because of these sums, every process has to make the same calls in the same order. Record
 * slots are given by 1-based positions in tracerstuff, hence the - 1 on raw record pointers, while
 * ts.tra takes the position as it is. Only surface_ages and the conservation check change stored
 * state.
 */
#include "tracers/tracer_diagnostics.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/fileout.hpp"
#include "base/format.hpp"
#include "base/text.hpp"
#include "conditions/sidesbcs.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "parallel/timing_table.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"
#include "tracers/tracer_cells.hpp"
#include "tracers/tracer_checks.hpp"

namespace orv {
namespace {

// Weight of a tracer in a grid average.
double weight_of(const double* r) { return r[tracerstuff.masspos - 1] / tracerstuff.tracer_ideal_mass; }

// The gap between 1 and 2 is excluded: 0.7 and 2.7 qualify, 1.5 does not.
bool basalt_harzburgite_type(double type) { return (type >= 0 && type <= 1) || (type >= 2 && type <= 3); }

// One pass gathers two things: global sums over basalt-harzburgite tracers for the printed report,
// and, on request, cell averages over tracers of every type.
void melting_statistics(const TracerStore& ts, bool make_fields, double total_time, const FView<double, 4>& age,
                        const FView<double, 4>& nmelt, int nx, int ny, int nz, int nb) {
  const tracerstuff_t& t = tracerstuff;
  const geominfo& g = grid.gl;
  FArray<double, 4> wk;
  if (make_fields) {
    check_layout(age, scalar_layout(g), "tracers_to_age");
    check_layout(nmelt, scalar_layout(g), "tracers_to_age");
    age.fill(0.0);
    nmelt.fill(0.0);
    // wk collects the tracer weight per cell and is the divisor that turns the summed age and
    // nmelt into weighted means.
    wk.allocate(scalar_layout(g));
    wk.fill(0.0);
  }
  // basalt weight, once melted, repeatedly melted, age sum, retained 40Ar
  double sums[5] = {0, 0, 0, 0, 0};
  // Held in 64 bits because the melting counts are added up over the tracers of all processes.
  std::int64_t count = 0;
  const double lambda = t.k40lambda;
  for (int b = 1; b <= nb; ++b)
    for (int i = 1; i <= ts.ntrl(b); ++i) {
      const double* r = ts.record(i, b);
      const double wt = weight_of(r);
      const double tm = r[t.timepos - 1];
      const int n = static_cast<int>(std::lround(r[t.nmeltpos - 1]));
      const double agetra = total_time - tm;
      if (basalt_harzburgite_type(r[t.typepos - 1])) {
        sums[0] += wt;
        if (n == 1) sums[1] += wt;
        if (n > 1) sums[2] += wt;
        count += n;
        sums[3] += agetra * wt;
        // The share is the decay since the tracer's time tm relative to the decay since time 0: it
        // is 1 for tm = 0 and falls to 0 for tm = total_time. At time 0 the quotient would be 0/0,
        // so the full weight is taken.
        sums[4] += total_time <= 0 ? wt
                                   : wt * (std::exp(-lambda * tm) - std::exp(-lambda * total_time)) /
                                         (1 - std::exp(-lambda * total_time));
      }
      if (make_fields) {
        const TracerCell c = tracer_cell_interior(r);
        age(c.ix, c.iy, c.iz, b) += agetra * wt;
        nmelt(c.ix, c.iy, c.iz, b) += n * wt;
        wk(c.ix, c.iy, c.iz, b) += wt;
      }
    }
  grsum(sums, 5, g);
  gi8sum(&count, 1, g);
  if (make_fields) {
    for (int b = 1; b <= nb; ++b)
      for (int iz = 0; iz < nz; ++iz)
        for (int iy = 0; iy < ny; ++iy)
          for (int ix = 0; ix < nx; ++ix) {
            const double w = wk(ix, iy, iz, b);
            // A cell without tracer weight gets 0, which in the field looks the same as a true age
            // or count of 0.
            age(ix, iy, iz, b) = w > 0 ? age(ix, iy, iz, b) / w : 0.0;
            nmelt(ix, iy, iz, b) = w > 0 ? nmelt(ix, iy, iz, b) / w : 0.0;
          }
    // The halo update has to follow the division, so that the ghost cells receive means and not
    // raw sums.
    scalar_sidesbcs(age, g, 0.0);
    scalar_sidesbcs(nmelt, g, 0.0);
  }
  // Without any basalt-harzburgite tracer every share and mean is 0.
  const double bw = sums[0];
  auto per = [bw](double v) { return bw > 0 ? v / bw : 0.0; };
  const double melted = per(sums[1] + sums[2]) * 100, multiple = per(sums[2]) * 100;
  const double mean_count = per(static_cast<double>(count)), mean_age = per(sums[3]);
  if (control.dimensional_units)
    console::form("(a,f5.1,a,f5.1,a,f6.2,a,1pe8.1,a)", "     Material    melted:", melted, "%; multiple *s",
                  multiple, "%; <#times>=", mean_count, "; <age>=", mean_age / refstat.seconds_in_year, " yr");
  else
    console::form("(a,f5.1,a,f5.1,a,f6.2,a,1pe8.1)", "     Material melted:", melted, "%; multiple *s", multiple,
                  "%; <#times>=", mean_count, "; <age>=", mean_age);
  // The estimate is printed only when the K-Ar system is not carried as trace elements on the
  // tracers.
  if (!t.traceelement_k_ar) console::form("(a,f5.1,a)", "     Estimated 40Ar retained :", per(sums[4]) * 100, "%");
}

// Compares each tracer's present layer with its previous one to see whether it entered, stayed in
// or left the top layer. The slot at agepos holds the time of entry, not an age; the age is the
// difference from total_time. That slot is updated even when no fields are requested.
void surface_ages(TracerStore& ts, bool make_fields, double total_time, const FView<double, 3>& ages, int nx,
                  int ny, int nz, int nb) {
  const tracerstuff_t& t = tracerstuff;
  const geominfo& g = grid.gl;
  FArray<double, 3> wk2;
  if (make_fields) {
    check_layout(ages, layer_layout(g), "tracers_to_age");
    ages.fill(0.0);
    wk2.allocate(layer_layout(g));
    wk2.fill(0.0);
  }
  // at the surface, new, old, gone
  int counts[4] = {0, 0, 0, 0};
  // These start values lose against any real age in the later minimum and maximum, so processes
  // without surface tracers do not disturb the result.
  double amin = 1e10, amax = 0;
  // Processes that do not touch the top skip the loop but still join the reductions below with
  // zero counts.
  if (g.top)
    for (int b = 1; b <= nb; ++b)
      for (int i = 1; i <= ts.ntrl(b); ++i) {
        double* r = ts.record(i, b);
        // The previous height is mapped by the same function as the present one, so the two layers
        // are comparable. The height at prevpos must still be the old one when this runs.
        const int izn = tracer_layer(r[2], nz), izp = tracer_layer(r[t.prevpos - 1], nz);
        double& entered = r[t.agepos - 1];
        if (izn >= nz - 1) {
          ++counts[0];
          // Coming from below, the tracer starts its surface time now, so its age in this call is
          // 0.
          if (izp < nz - 1) {
            entered = total_time;
            ++counts[1];
          } else {
            ++counts[2];
          }
          const double a = total_time - entered;
          amin = std::min(amin, a);
          amax = std::max(amax, a);
          if (make_fields) {
            const TracerCell c = tracer_cell_interior(r);
            const double wt = weight_of(r);
            wk2(c.ix, c.iy, b) += wt;
            ages(c.ix, c.iy, b) += a * wt;
          }
        } else if (izp >= nz - 1) {
          ++counts[3];
          // A tracer that has just left gets an entry time in the future, which marks it as not at
          // the surface. Its next entry overwrites the mark.
          entered = total_time + 1;
        }
      }
  gisum(counts, 4, g);
  // The counts are global, so every process takes this decision alike.
  if (counts[1] + counts[2] != counts[0]) ORV_FAIL(collective, "Something is wrong in surfage age tracking!");
  grlow(&amin, 1, g);
  grhigh(&amax, 1, g);
  int empty = 0;
  if (make_fields) {
    for (int b = 1; b <= nb; ++b)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = 0; ix < nx; ++ix) {
          const double w = wk2(ix, iy, b);
          ages(ix, iy, b) = w > 0 ? ages(ix, iy, b) / w : 0.0;
          // Only owned cells on top processes count as empty. Lower processes have zero weight
          // everywhere and would otherwise add their whole area.
          if (w <= 0 && g.top && ix >= g.yy_ixmin(iy) && ix <= g.yy_ixmax(iy)) ++empty;
        }
    // Every process of a column takes the top process's values.
    grzmax(ages.data(), static_cast<int>(ages.size()), g);
    gisum(&empty, 1, g);
  }
  const double yr = refstat.seconds_in_year;
  console::text(console::always, "     \n");
  console::line(console::always, "--- TRACER-BASED SURFACE AGES ---");
  if (control.dimensional_units)
    console::form(console::always, "(a20,1pe10.3,a,1pe10.3,a6)", "   (abs) Ages range:", amin / yr * 1e-6, "-",
                  amax / yr * 1e-6, " [Myr]");
  else
    console::form(console::always, "(a20,1pe10.3,a,1pe10.3,a6)", "   (abs) Ages range:", amin, "-", amax, " [---]");
  // At time 0 every age is 0: 0 per cent, not 0/0.
  const double rel = total_time != 0 ? 100 / total_time : 0.0;
  console::form(console::always, "(a20,f5.1,a,f5.1,a1)", "   (rel) to total t:", amin * rel, "-", amax * rel, "%");
  console::line(console::always, "   #Tracers: (sur),(new),(old)", counts[0], counts[1], counts[2]);
  console::line(console::always, "   #Empty cells at surface:", empty);
  console::text(console::always, "     \n");
}

}  // namespace

// Either part can run alone, depending on its switch, and with both off the call costs nothing,
// not even a timing entry. The fields of a part that is off are left untouched.
void tracers_to_age(TracerStore& ts, bool make_fields, double total_time, const FView<double, 4>& age,
                    const FView<double, 4>& nmelt, const FView<double, 3>& ages, int nx, int ny, int nz, int nb) {
  const tracerstuff_t& t = tracerstuff;
  if (!t.tracers_timemelt && !t.tracers_surfage) return;
  const double t0 = dclock();
  if (t.tracers_timemelt) melting_statistics(ts, make_fields, total_time, age, nmelt, nx, ny, nz, nb);
  if (t.tracers_surfage) surface_ages(ts, make_fields, total_time, ages, nx, ny, nz, nb);
  timing_add(timing_t::tra2c, t0);
}

std::string basalt_profile_name(const std::string& file_stem) {
  // The name is held in 100 characters: longer names are cut there.
  return trimmed(padded(trimmed(file_stem) + "_BasaltDepthTime.dat", 100));
}

// Appends one line per call: frame number, time, and the share of the basalt tracers in each layer
// from the bottom up.
void write_basalt_profile(const TracerStore& ts, const std::string& file_stem, int iframe, double time) {
  const tracerstuff_t& t = tracerstuff;
  if (!control.tracers || !t.tracers_everywhere) return;
  const geominfo& g = grid.gl;
  const int nzt = grid.nztot;
  // There is one bin more than layers, because a tracer exactly at the top falls past the last
  // layer: with depth 1 and 4 layers, z = 0.6 goes to bin 2 and z = 1 to bin 4.
  std::vector<int> ncell(static_cast<std::size_t>(nzt) + 1, 0);
  const double h = grid.domain_depth / nzt;
  for (int b = 1; b <= g.nbpn; ++b)
    for (int i = 1; i <= ts.ntrl(b); ++i) {
      const double* r = ts.record(i, b);
      // Only a type of exactly 1.0 counts. Mixed values such as 0.9 and the types from 2 to 3 are
      // left out.
      if (r[t.typepos - 1] != 1.0) continue;
      const double f = std::floor(r[2] / h);
      // Written as a negated range test so that a height that is not a number fails as well,
      // before it is used as an index.
      if (!(f >= 0 && f <= nzt)) ORV_FAIL(local, "ERROR in vertical coordinate");
      ++ncell[static_cast<std::size_t>(f)];
    }
  gisum(ncell.data(), nzt + 1, g);
  // The other processes may leave only after the sum above, in which they all take part.
  if (!control.me0) return;
  double total = 0;
  for (int n : ncell) total += n;
  FmtItems items;
  items.add(iframe);
  items.add(time);
  // Without any basalt tracer every fraction is 0.
  for (int n : ncell) items.add(total > 0 ? n / total : 0.0);
  // One line per frame, however many layers.
  const std::string fmt = "(i10," + std::to_string(nzt + 2) + "es14.6)";
  OutFile out(basalt_profile_name(file_stem), OutFile::Mode::append);
  out.write(fformat_items(fmt, items.items()));
  out.close();
}

// Counts the tracers above height d, whose third record value is z. Where tracers fill the whole
// domain, type 0 is left out and the count is set against total * d_crust: 20 tracers out of 1000
// with d_crust = 0.1 give 0.2. Otherwise the divisor is the total alone.
double entrainment(const TracerStore& ts, double d) {
  if (!control.tracers) return 0.0;
  const tracerstuff_t& t = tracerstuff;
  const geominfo& g = grid.gl;
  int n = 0;
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int i = 1; i <= ts.ntrl(ib); ++i)
      if (ts.tra(3, i, ib) > d && (!t.tracers_everywhere || ts.tra(t.typepos, i, ib) != 0.0)) ++n;
  gisum(&n, 1, g);
  double total = 0;
  // ntrg already holds global counts per block, so this total needs no reduction, unlike n.
  for (int ib = 1; ib <= grid.nbtot; ++ib) total += ts.ntrg(ib);
  double e = 0;
  if (t.tracers_everywhere)
    e = t.d_crust != 0 && total > 0 ? n / (total * t.d_crust) : 0.0;
  else
    e = total > 0 ? n / total : 0.0;
  // The second number divides e by the height left above d. The small term keeps that division
  // finite when d equals the domain depth.
  console::form("(a,f5.3,a,2f6.3)", "Entrainment above fractional depth ", d / grid.domain_depth, " = ", e,
                e / (grid.domain_depth - d + 1e-10));
  return e;
}

namespace {
// Per-cent change relative to the new value; a quantity that is 0 now
// (an element the run never held, no basalt) reports 0 when it was 0
// before and -100 when all of it went, never 0/0.
double percent_change(double now, double before) {
  // The new value is the base, so a fall from 100 to 80 reads as -25 per cent, not -20.
  if (now != 0.0) return 100 * (now - before) / now;
  return before == 0.0 ? 0.0 : -100.0;
}
}  // namespace

// Sums the present masses and concentrations, prints them, compares them with those of the
// previous call and then stores them in ts.conservation. A change in tracer mass beyond the limit
// stops the run.
void check_traceelement_conservation(TracerStore& ts, const FView<const double, 4>& rho, int nx, int ny, int nz,
                                     int nb) {
  if (!control.tracers) return;
  const tracerstuff_t& t = tracerstuff;
  const geominfo& g = grid.gl;
  check_layout(rho, scalar_layout(g), "check_traceelement_conservation");
  TracerConservation& c = ts.conservation;
  const int nte = t.ntraceelements;
  if (c.first_time) {
    // At least one element is allocated, so the array is valid even in a run without trace
    // elements.
    c.conc_old.allocate(Range{1, std::max(nte, 1)});
    c.conc_old.fill(0.0);
  }
  // sums: tracer mass, basalt mass, grid mass, then one per trace element.
  std::vector<double> s(3 + static_cast<std::size_t>(nte), 0.0);
  // Without a mass slot (tracers only in some areas) every tracer weighs
  // the ideal mass and carries no type.
  // On the Yin-Yang grid the copies of the other block's tracers do not
  // count: every tracer counts once.
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int i = 1; i <= ts.ntrl(ib); ++i) {
      const double m = (t.masspos > 0 ? ts.tra(t.masspos, i, ib) : t.tracer_ideal_mass) *
                       tracer_census_weight(ts.record(i, ib), ib);
      const double type = t.tracers_everywhere ? ts.tra(t.typepos, i, ib) : 0.0;
      // Type 6, which the census labels as air, adds nothing to the tracer mass or the basalt
      // mass.
      if (type != 6.0) {
        s[0] += m;
        // The type itself is the basalt share: 0.3 means 30 per cent. For types from 2 to 3 the
        // offset 2 is taken off first, so a tracer of type 2.3 and mass 2 adds 0.6.
        if (type >= 0 && type <= 1) s[1] += type * m;
        if (type >= 2 && type <= 3) s[1] += (type - 2) * m;
      }
      // k starts at 1, so the first element lands in s[3], right behind the three masses.
      for (int k = 1; k <= nte; ++k) s[2 + k] += m * ts.tra(t.te1pos + k - 1, i, ib);
    }
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz < nz; ++iz)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix) s[2] += rho(ix, iy, iz, ib) * g.dvol(ix, iy, iz);
  static_cast<void>(nx);
  // The masses and the element sums go through one reduction, and the ratios are formed from
  // global sums afterwards.
  grsum(s.data(), static_cast<int>(s.size()), g);
  const double mt = s[0], mb = s[1], mg = s[2];
  std::vector<double> conc(static_cast<std::size_t>(nte));
  // Without tracer mass (air only) the mean concentrations are 0.
  for (int k = 0; k < nte; ++k) conc[k] = mt != 0 ? s[3 + k] / mt : 0.0;

  console::line("CHECKING MASS & TRACE ELEMENT CONSERVATION:");
  console::line("      total tracer mass / total cell mass  :", mg != 0 ? mt / mg : 0.0);
  console::line(" basalt (sol+melt) mass / total tracer mass:", mt != 0 ? mb / mt : 0.0);
  if (nte > 0) {
    FmtItems items;
    items.add(" mean trace element concentrations:");
    for (double v : conc) items.add(v);
    console::text(free_line_items(items.items()));
  }
  // The first call has no earlier values and only records them.
  if (!c.first_time) {
    console::line(" ----%CHANGE since last time");
    console::line("  total tracer mass : ", percent_change(mt, c.mass_old[0]));
    // The basalt change is only reported, and only in runs with basalt-harzburgite tracers; it
    // does not stop the run.
    if (t.basalt_harzburgite) console::line("  basalt mass       : ", percent_change(mb, c.mass_old[1]));
    console::line("  total cell mass   : ", percent_change(mg, c.mass_old[2]));
    if (nte > 0) {
      FmtItems items;
      items.add("  trael conc.       : ");
      for (int k = 0; k < nte; ++k) items.add(percent_change(conc[k], c.conc_old(k + 1)));
      console::text(free_line_items(items.items()));
    }
    // The sums are global, so every process takes this decision alike.
    // A gain or a loss of more than 0.1 per cent is no rounding: it stops.
    if (std::abs(percent_change(mt, c.mass_old[0])) > 0.1)
      ORV_FAIL(collective, "ERROR: Serious non-conservation of tracer mass");
  }
  // The reference moves forward with each call, so the limit applies to the change between two
  // successive calls, not to the drift since the start.
  c.mass_old[0] = mt;
  c.mass_old[1] = mb;
  c.mass_old[2] = mg;
  for (int k = 0; k < nte; ++k) c.conc_old(k + 1) = conc[k];
  c.first_time = false;
}

}  // namespace orv
