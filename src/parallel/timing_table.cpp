/*
 * Accumulates elapsed seconds and call counts per slot and per grid level in one record private to
 * each process, and prints them as a table. Callers take a start time from dclock and pass it to
 * an add function, or pass both ends of a span. calc_print_timing sums the times over the
 * processes but leaves the counts local, so its per-call figures assume that the printing
 * process's counts are representative.
 */
#include "parallel/timing_table.hpp"

#include <algorithm>

#include "base/console_lines.hpp"
#include "base/format.hpp"
#include "parallel/message.hpp"
#include "state/control.hpp"

namespace orv {
namespace {

timing_t timing;  // this process's accumulators

constexpr double tiny = 1e-15;  // keeps the per-call division finite for unused slots

// A plain row needs a nonzero slot, because 0 selects the combined form. That form reads three
// consecutive slots from first_of_three on, so the x, y and z slots must stay adjacent.
struct Row {
  const char* label;  // 16 characters
  int slot;           // 0: a combined row of the three momentum equations
  int first_of_three;
};

// The table's rows in print order.
constexpr Row rows[] = {
    {" time step     :", timing_t::step, 0},
    {"  diff+AH+VD   :", timing_t::advdift, 0},
    {"  advection    :", timing_t::advect, 0},
    {" vee cycle     :", timing_t::vee, 0},
    {"  calc visc    :", timing_t::calcvisc, 0},
    {"  visc multi   :", timing_t::viscmulti, 0},
    {"  stencils     :", timing_t::stencil, 0},
    {"  to coarse    :", timing_t::tocoarse, 0},
    {"  to fine      :", timing_t::tofine, 0},
    {"  relax_all    :", timing_t::relax, 0},
    {"   relax_xmom  :", timing_t::xmomt, 0},
    {"     res_xmom  :", timing_t::xres, 0},
    {"     com_xmom  :", timing_t::xmomcom, 0},
    {"   relax_ymom  :", timing_t::ymomt, 0},
    {"     res_ymom  :", timing_t::yres, 0},
    {"     com_ymom  :", timing_t::ymomcom, 0},
    {"   relax_zmom  :", timing_t::zmomt, 0},
    {"     res_zmom  :", timing_t::zres, 0},
    {"     com_zmom  :", timing_t::zmomcom, 0},
    {"   relax_xyzmom:", 0, timing_t::xmomt},
    {"     res_xyzmom:", 0, timing_t::xres},
    {"     com_xyzmom:", 0, timing_t::xmomcom},
    {"   relax_cont  :", timing_t::contt, 0},
    {"     res_cont  :", timing_t::cres, 0},
    {"     com_cont  :", timing_t::contcom, 0},
    {"  ex_sides     :", timing_t::xside, 0},
    {"  enforce vbc  :", timing_t::vbc, 0},
    {" read file     :", timing_t::fread, 0},
    {" write file    :", timing_t::fwrite, 0},
    {" tracer adv    :", timing_t::traadv, 0},
    {" tracers->C    :", timing_t::tra2c, 0},
    {" tracers link  :", timing_t::tralink, 0},
    {" write tra     :", timing_t::trawrite, 0},
    {" read tra      :", timing_t::traread, 0},
    {" read perplx   :", timing_t::perplexread, 0},
    {" interp pplx   :", timing_t::perplexinterp, 0},
};

}  // namespace

// Refers to the live record: later additions show through it, and after calc_print_timing the
// times in it are sums over processes.
const timing_t& timing_totals() { return timing; }

void timing_reset() { timing = timing_t{}; }

// Returns the clock reading that closed the span, so a caller can pass it as the next t0 and time
// adjoining sections without a gap.
double timing_add(int slot, double t0) {
  const double now = dclock();
  timing_add_span(slot, t0, now);
  return now;
}

void timing_add_span(int slot, double t0, double t1) {
  timing.ti(slot) += t1 - t0;
  timing.nt(slot) += 1;
}

void timing_add_level(int level, double t0) { timing_add_level_span(level, t0, dclock()); }

// Levels run from 0, the finest, to max_level.
void timing_add_level_span(int level, double t0, double t1) {
  timing.tg(level) += t1 - t0;
  timing.ntg(level) += 1;
}

// Collective over g's mesh, so every member must call it. The sums replace the local times: 10 s
// on each of 4 processes becomes 40 s, and a second call without timing_reset would make it 160 s.
void calc_print_timing(const geominfo& g) {
  grsum(timing.ti.data(), timing_t::ntime, g);
  grsum(timing.tg.data(), timing_t::max_level + 1, g);

  const double n = numnodes_global();
  // With 4 processes spending 10 s each in 5 calls, this gives 40 / 5 = 8 s; dividing by n then
  // gives 2 s per call and process.
  auto per_call = [](int k) { return timing.ti(k) / (timing.nt(k) + tiny); };

  console::line(console::always, "**************** TIMING ANALYSIS ******************");
  console::line(console::always, "         #cores = ", numnodes_global());
  console::form(console::always, "(a,1pe11.3,a)", "SUMMARY: time per multigrid cycle =", per_call(timing_t::vee) / n,
                "s");
  if (control.tracers)
    console::form(console::always, "(a,1pe11.3,a)",
                  "         time per tracer advection=", per_call(timing_t::traadv) / n, "s");
  console::line(console::always);
  console::line(console::always, "                   Total    Per step   Per call");
  for (const Row& row : rows) {
    double total, p;
    if (row.slot != 0) {
      total = timing.ti(row.slot);
      p = per_call(row.slot);
    } else {
      // x, y and z parts together, per call of the x or y part, whichever
      // ran more often (a 2-D run may relax only one of them).
      const int k = row.first_of_three;
      total = timing.ti(k) + timing.ti(k + 1) + timing.ti(k + 2);
      // If x ran 10 times and y never, the total is divided by 10, not by the sum of the three
      // counts.
      p = total / (std::max(timing.nt(k), timing.nt(k + 1)) + tiny);
    }
    // Prints the time summed over processes, that sum per call, and the per-call sum divided by
    // the process count.
    console::form(console::always, "(a,3(1pe11.3))", row.label, total, p, p / n);
  }

  // The levels up to the coarsest one that was timed; none above the
  // finest: no multigrid ran.
  int coarsest = 0;
  // Scans to the end instead of stopping at the first gap: with counts on levels 0, 1 and 3 the
  // result is 3, and level 2 is still printed.
  for (int l = 1; l <= timing_t::max_level; ++l)
    if (timing.ntg(l) > 0) coarsest = l;
  if (coarsest >= 1) {
    double sum = 0.0;
    // Level 0 counts towards the total, so times of 6, 3 and 1 s read as 60, 30 and 10 %.
    for (int l = 0; l <= timing_t::max_level; ++l) sum += timing.tg(l);
    console::line(console::always, "  --------Solution time on each grid---------");
    for (int l = 0; l <= coarsest; ++l) {
      // Share of the total; no level timed at all reads as 0 %.
      const double share = sum > 0.0 ? 100.0 * timing.tg(l) / sum : 0.0;
      const double p = timing.tg(l) / (timing.ntg(l) + tiny);
      console::form(console::always, "(i3,f6.2,a,3(1pe11.3))", l, share, "%", timing.tg(l), p, p / n);
    }
  }
}

}  // namespace orv
