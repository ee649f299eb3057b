/*
 * Prints and tabulates the finished reference state without changing it. The console summaries are
 * called while the state is being built, one per system and one for heat, and choose their number
 * formats by whether units are dimensional. The table is written at the end: each system layer by
 * layer, then its adiabat if it has several layers, then the combined adiabat. Rows run from the
 * surface half-level down to the bottom, and are either copied from the stored profiles or looked
 * up for a composition by lookup_row.
 */
#include "material/refstate_report.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "base/fileout.hpp"
#include "material/material_messages.hpp"
#include "material/property_lookups.hpp"
#include "material/property_tables.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/phase_change.hpp"
#include "state/refstat.hpp"

namespace orv {
namespace {

bool dim() { return control.dimensional_units; }
// The closing $ suppresses the line break, so that print_system_summary can append a note before
// ending the line itself.
const char* fmt_layer() { return dim() ? "(i4,2f7.1,$)" : "(i4,2f7.4,$)"; }
const char* fmt_transition() {
  return dim() ? "(f8.0,': ',2f10.2,2(1pe10.2),2(0pf10.6))" : "(f7.4,': ',6f10.6)";
}
const char* fmt_wall() { return dim() ? "(a10,2f10.2,2(1pe10.2),2(0pf10.6))" : "(a9,6f10.6)"; }
const char* fmt_rise() { return dim() ? "(a,f9.1)" : "(a,f9.6)"; }

// Grueneisen parameter of layer l of system s at half-level k.
double grueneisen(int k, int l, int s) {
  const refstat_t& r = refstat;
  return r.gr_s(l, s) * std::pow(r.rho_s(l, s) / r.rhoref(k, l, s), r.q_gamma(l, s));
}

// One looked-up row of the table: height, temperature, density, expansivity,
// conductivity and pressure of the mixture c at half-level k on the combined adiabat.
std::string lookup_row(int k, const std::vector<double>& c) {
  const refstat_t& r = refstat;
  const int ids = r.idsurf, iz0 = grid.gl.iz0;
  // Splits a global half-level into cell and position, less iz0 because the lookups take local
  // cells: with iz0 = 0, half-level 7 is cell 3, position 1.
  const int iz = k / 2 - iz0, ih = k % 2;
  const std::vector<double> f(static_cast<std::size_t>(std::max(meltstuff.nmeltfields, 1)), 0.0);
  const FArray<double, 1>& ta = r.tref_adiabat;
  const double t = ta(k), tp = ta(std::min(k + 2, ids)), tm = ta(std::max(k - 2, 0));
  double rho, expan;
  if (r.perplex_properties) {
    // Table values are in SI units and are divided by the dimensional scales to match the units of
    // the stored profiles.
    rho = fx_thermo("density", iz, ih, t, tp, tm, c, f) / r.dens_dimensional;
    expan = fx_thermo("expan", iz, ih, t, tp, tm, c, f) / r.expan_dimensional;
  } else {
    rho = fx(r.rhoref, iz, ih, t, tp, tm, c, f);
    expan = fx(r.expanref, iz, ih, t, tp, tm, c, f);
  }
  return fformat("(6es14.6)", grid.zg2(k), fx(r.tref, iz, ih, t, tp, tm, c, f), rho, expan,
                 fx(r.tcondref, iz, ih, t, tp, tm, c, f), r.pref_adiabat(k));
}

void write_system(OutFile& out, int s) {
  const refstat_t& r = refstat;
  const phase_change_t& p = phase_change;
  const comppars_t& cp = comppars;
  const int ids = r.idsurf;
  if (p.nphase_systems > 1) out.write_free("SYSTEM : ", s);
  for (int l = 1; l <= r.nlyr(s); ++l) {
    out.write_free("       z       Tref      rho    expan        Cp      Tcond");
    out.write_free("LAYER: ", l);
    for (int k = ids; k >= 0; --k)
      out.writef("(7es14.6)", grid.zg2(k), r.tref(k, l, s), r.rhoref(k, l, s), r.expanref(k, l, s), r.cpref(k, l, s),
                 r.tcondref(k, l, s));
  }
  // With one layer, the block just written is already the whole adiabat.
  if (r.nlyr(s) <= 1) return;
  out.write_free("ADIABAT:z      Tref     rhoref  expan        Cp      Tcond");
  std::vector<double> c(static_cast<std::size_t>(std::max(cp.ncompfields, 2)), 0.0);
  // Makes the composition pure in the field that corresponds to this system. A field number of 0
  // is skipped, and the system then falls back on its stored profiles.
  auto mark = [&](int sys, int field) {
    if (s == sys && field > 0) c[field - 1] = 1;
  };
  mark(p.sys_ol, cp.c_harz);
  mark(p.sys_pxgt, cp.c_basalt);
  mark(p.sys_prim, cp.c_prim);
  mark(p.sys_ccrust, cp.c_ccrust);
  double csum = 0;
  for (double v : c) csum += v;
  // Stored profiles serve the sys_ol system and those without a composition field; the others are
  // looked up for their pure composition on the combined adiabat.
  if (s == p.sys_ol || csum == 0) {
    int m = r.nlyr(s);
    for (int k = ids; k >= 0; --k) {
      // Walks down and switches to the deeper layer on the transition level itself. With three
      // layers and idph 10 and 30, half-level 31 uses layer 3, 30 uses layer 2 and 10 uses layer
      // 1.
      if (m > 1 && k == p.idph(m - 1, s)) --m;
      out.writef("(7es14.6)", grid.zg2(k), r.tref(k, m, s), r.rhoref(k, m, s), r.expanref(k, m, s), r.cpref(k, m, s),
                 r.tcondref(k, m, s));
    }
  } else {
    for (int k = ids; k >= 0; --k) out.write(lookup_row(k, c));
  }
}

}  // namespace

void print_system_summary(int s) {
  const refstat_t& r = refstat;
  const phase_change_t& p = phase_change;
  const int ids = r.idsurf, top = r.nlyr(s);
  const bool tables = r.perplex_properties;
  say0("  # rho_s   T_s");
  for (int l = top; l >= 1; --l) {
    std::string line = fformat(fmt_layer(), l, r.rho_s(l, s), r.tref_s(l, s));
    // Transition l is the upper boundary of layer l, so a negative half-level means the whole
    // layer lies below the domain. The top layer has no such transition.
    if (l < top && p.idph(l, s) < 0) line += fformat("(a,$)", " (below domain; higher P)");
    console::text(console::always, line + "\n");
  }
  if (tables) {
    say0("            density      T      expan     cond ");
    say0_fmt(fmt_wall(), " Surface:  ", r.rhoref(ids, top, s), r.tref(ids, top, s), r.expanref(ids, top, s),
             r.tcondref(ids, top, s));
  } else {
    say0("            density      T      expan     cond        Gr");
    say0_fmt(fmt_wall(), " Surface:  ", r.rhoref(ids, top, s), r.tref(ids, top, s), r.expanref(ids, top, s),
             r.tcondref(ids, top, s), r.gr_s(top, s));
    for (int j = p.nphase(s); j >= 1; --j) {
      const int k = p.idph(j, s);
      if (k < 0) continue;
      // Two rows at the same half-level, the layer above first and then the one below, show the
      // jump across the transition.
      for (int l : {j + 1, j})
        say0_fmt(fmt_transition(), p.dp0(j, s), r.rhoref(k, l, s), r.tref(k, l, s), r.expanref(k, l, s),
                 r.tcondref(k, l, s), grueneisen(k, l, s));
    }
  }
  // Tables supply no Grueneisen parameter, so these rows end one column earlier.
  if (tables)
    say0_fmt(fmt_wall(), "  CMB  : ", r.rhoref(0, 1, s), r.tref(0, 1, s), r.expanref(0, 1, s), r.tcondref(0, 1, s));
  else
    say0_fmt(fmt_wall(), "  CMB  : ", r.rhoref(0, 1, s), r.tref(0, 1, s), r.expanref(0, 1, s), r.tcondref(0, 1, s),
             grueneisen(0, 1, s));
  say0_fmt(fmt_rise(), "   Adiabatic T rise :", r.tref(0, 1, s) - r.tref(ids, top, s));
  // If temperature grows as exp(Di * depth) over unit depth, the logarithm of the ratio recovers
  // Di: 2500 over 1600 gives 0.446. The test avoids the logarithm of zero.
  const double mean_di = r.tref(0, 1, s) == 0 ? 0.0 : std::log(r.tref(0, 1, s) / r.tref(ids, top, s));
  say0_fmt("(a,f9.6)", "   Mean Di = ", mean_di);
}

void print_heat_summary(double t_top, double h, double rho_m, double length) {
  const refstat_t& r = refstat;
  // The upper bound is bottom material carried up adiabatically: t_top 1600 with tratio_up 1.5
  // gives 2400. The next line does the reverse for surface material carried down.
  say0_fmt("(a,2f11.4)", "    Top T bc & max possible T : ", bcs.topt_val, t_top * r.tratio_up);
  say0_fmt("(a,2f11.4)", " Bottom T bc & min possible T : ", bcs.bott_val, bcs.bott_val * r.tratio_lo / r.tratio_up);
  if (dim()) {
    say0_fmt("(a,f7.3,a)", " Conductive heat flux across mid-mantle  : ", 1000 * r.fcond, " mW/m^2");
    // h is per unit mass, so the mean density turns it into heating per volume; length then turns
    // that into a flux through the surface.
    say0_fmt("(a,1pe10.3,a)", " Mean heat input due to internal heating : ", h * rho_m, " W/m^3");
    say0_fmt("(a,f7.3,a)", " Surface heat flux from internal heating : ", 1000 * h * rho_m * length, " mW/m^2");
  } else {
    say0_fmt("(a,f7.3)", " Conductive heat flux across mid-mantle  : ", r.fcond);
    say0_fmt("(a,f7.3)", " Mean heat input due to internal heating : ", h * rho_m);
    say0_fmt("(a,f7.3)", " Surface heat flux from internal heating : ", h * rho_m * length);
  }
}

void write_refstat_table(const std::string& filename) {
  // Other processes return before the file is touched, so there is a single writer.
  if (!control.me0) return;
  std::optional<OutFile> file = OutFile::try_open(filename, OutFile::Mode::create);
  // Only process 0 meets a failure here: it takes every process down.
  if (!file) ORV_FAIL(local, free_text("ERROR opening file ", filename, " - check directory exists"));
  OutFile& out = *file;
  const refstat_t& r = refstat;
  for (int s = 1; s <= phase_change.nphase_systems; ++s) write_system(out, s);
  out.write_free("COMBINED ADIABAT: z    T     rho     expan      tcond     P");
  // At least two entries, whatever ncompfields is, because both reference fractions are stored
  // below.
  std::vector<double> c(static_cast<std::size_t>(std::max(comppars.ncompfields, 2)), 0.0);
  c[0] = phase_change.basalt_frac_ref;
  c[1] = 1 - phase_change.basalt_frac_ref;
  for (int k = r.idsurf; k >= 0; --k) out.write(lookup_row(k, c));
  out.close();
}

}  // namespace orv
