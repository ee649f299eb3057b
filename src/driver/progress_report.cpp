/*
 * Assembles the console report of one pass as a single string and leaves the printing to the
 * caller. Each block appends its lines to that string, so the order of the blocks in
 * progress_report is the layout of the report. Which lines appear, and in which units, follows
 * from the global settings, which are read here and not changed. Composition and melt lines come
 * from tables of field_line rows: stats_line formats a row and takes its minimum, mean and maximum
 * through at. Boundary lines go through flux_line in dimensional runs, where the caller decides
 * between fixed and scientific form.
 */
#include "driver/progress_report.hpp"

#include <algorithm>

#include "base/format.hpp"
#include "driver/time_series.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/contstuff.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"

namespace orv {

namespace {

constexpr double tiny = 2.2250738585072014e-308;  // smallest normal 64-bit real

// Statistic of field number i, 0 for a field the registry does not have.
double at(const FArray<double, 1>& a, int i) {
  // The allocation test comes first, since the bounds are asked only of an array with storage. A
  // row that is switched on still prints when this gives 0.
  if (!a.allocated() || i < a.view().lbound(1) || i > a.view().ubound(1)) return 0;
  return a(i);
}

// One composition or melt line.
struct field_line {
  bool on;
  const char* dim_label;
  const char* scaled_label;  // nullptr: the same as dim_label
  // Index into the statistics arrays handed to stats_line, so the same number means another
  // quantity in the composition table than in the melt table.
  int field;
  bool isotope = false;       // dimensional form E(9,2) in place of F(9,3)
  bool outgassed = false;     // dimensional line ends with the outgassed percentage
  double outgassed_pc = 0;
  const char* scaled_mean = ", mean = ";
};

// Turns one table row into one line. Scaled runs have one format for every row and ignore the
// isotope and outgassing members; dimensional runs choose among four formats by those two flags.
std::string stats_line(const field_line& l, const FArray<double, 1>& mn, const FArray<double, 1>& me,
                       const FArray<double, 1>& mx, bool dim) {
  const double a = at(mn, l.field), b = at(me, l.field), c = at(mx, l.field);
  if (!dim) {
    const char* label = l.scaled_label ? l.scaled_label : l.dim_label;
    return fformat("(a,f10.3,a,f10.3,a,f10.3)", label, a, l.scaled_mean, b, ", max = ", c);
  }
  if (l.isotope) {
    // The 0p before the percentage is needed because a Fortran scale factor stays in force for the
    // descriptors after it: under 1p an F field would show 12.5 as 125.000.
    if (l.outgassed)
      return fformat("(a,1pe9.2,a,1pe9.2,a,1pe9.2,a,0pf7.3,a)", l.dim_label, a, ", mean = ", b, ", max = ", c,
                     ", outgassed =", l.outgassed_pc, "%");
    return fformat("(a,1pe9.2,a,1pe9.2,a,1pe9.2)", l.dim_label, a, ", mean = ", b, ", max = ", c);
  }
  if (l.outgassed)
    return fformat("(a,f9.3,a,f9.3,a,f9.3,a,f7.3,a)", l.dim_label, a, ", mean = ", b, ", max = ", c,
                   ", outgassed =", l.outgassed_pc, "%");
  return fformat("(a,f9.3,a,f9.3,a,f9.3)", l.dim_label, a, ", mean = ", b, ", max = ", c);
}

// Fixed form when every value is below the limit, else scientific.
std::string flux_line(bool fixed, const char* t1, double a, const char* t2, double b, const char* t3 = nullptr,
                      double c = 0, const char* t4 = nullptr) {
  // One descriptor serves all the numbers of the line, so a single value past its limit moves the
  // whole line to scientific form. F9.3 has room for 99999.999 but not for 100000.000, which
  // matches the callers' limit of 1e5.
  const char* f = fixed ? "f9.3" : "1pe9.1";
  // A caller that gives t3 must give t4 as well, because the closing text is then printed.
  if (t3)
    return fformat(std::string("(a,") + f + ",a," + f + ",a," + f + ",a)", t1, a, t2, b, t3, c, t4);
  return fformat(std::string("(a,") + f + ",a," + f + ")", t1, a, t2, b);
}

}  // namespace

std::string progress_report(const step_diagnostics& d, const MeltBudget& melt, bool first, double h_cool,
                            const TracerBudget* tracers, double bott_val) {
  const bool dim = control.dimensional_units;
  const tracerstuff_t& ts = tracerstuff;
  const comppars_t& cp = comppars;
  const meltstuff_t& ms = meltstuff;
  std::string r;

  // Heat flux at the boundaries.
  const double ft = 1000 * d.ftop, fb = 1000 * d.fbot;
  // Scale factors from W/m^2 to mW/m^2 and from W to TW: a flux of 0.08 becomes 80 and a flow of
  // 4e13 becomes 40. Only the dimensional branches read these four values.
  const double top_flow = d.topflow / 1e12, bot_flow = d.botflow / 1e12;
  if (control.spherical || control.cylindrical) {
    if (dim) {
      r += flux_line(ft < 1e5 && d.topnu < 1e5 && top_flow < 1e5, "     Top: flux=", ft, " mW/m^2; Nu=", d.topnu,
                     "; heat flow=", top_flow, " TW");
      // The bottom flux has a lower limit too: -0.00005 mW/m^2 still goes out in fixed form, while
      // -2 sends the line to scientific form.
      r += flux_line(fb < 1e5 && fb > -1e-4 && d.botnu < 1e5 && bot_flow < 1e5, "     Bot: flux=", fb,
                     " mW/m^2; Nu=", d.botnu, "; heat flow=", bot_flow, " TW");
      if (!first) r += fformat("(a,1pe10.3,a)", "     Cooling heat loss = ", h_cool / 1e12, " TW");
    } else {
      r += fformat("(a,f9.3,a,f9.3,a,f9.3)", "     Top: flux=", d.ftop, "; Nu=", d.topnu, "; heat flow=",
                   d.topflow);
      r += fformat("(a,f9.3,a,f9.3,a,f9.3)", "     Bot: flux=", d.fbot, "; Nu=", d.botnu, "; heat flow=",
                   d.botflow);
    }
  } else if (dim) {
    r += flux_line(ft < 1e5 && d.topnu < 1e5, "     Top: flux=", ft, " mW/m^2; Nu=", d.topnu);
    r += flux_line(fb < 1e5 && fb > -1e-4 && d.botnu < 1e5, "     Bot: flux=", fb, " mW/m^2; Nu=", d.botnu);
    if (!first) r += fformat("(a,1pe10.3,a)", "     Cooling heat loss = ", h_cool / 1e12, " TW");
  } else {
    r += fformat("(a,2f9.3,a,2f9.3)", "     Top flux and Nu = ", d.ftop, d.topnu, " ; Bot flux and Nu = ", d.fbot,
                 d.botnu);
  }

  // Eruption heat.
  if (control.melting && ms.eruption) {
    if (dim)
      r += fformat("(a,1pe10.3,a,1pe10.3,a)", "       Eruption: heat flux=", melt.erupt_heatflux,
                   " W/m^2 ; heat flow=", d.eruptflow / 1e12, " TW");
    else
      r += fformat("(a,2f9.3)", "     Eruption-related ht flux and flow = ", melt.erupt_heatflux, d.eruptflow);
  }

  // Internal heating and the Urey ratio.
  const int nrad = std::min(refstat.nradiogenic, 6);
  // This sum only decides whether the line appears: sources that add up to zero print nothing. The
  // production shown is rh_gsum. At most six entries of rh are read, even if nradiogenic is
  // larger.
  double rh_sum = 0;
  for (int i = 1; i <= nrad; ++i) rh_sum += refstat.rh(i);
  if (nrad > 0 && rh_sum != 0) {
    // Production per volume times the volume, spread over the surface. For 2e-8 W/m^3, 9e20 m^3
    // and 5e14 m^2 it is 0.036 W/m^2.
    const double rh_flux = d.rh_gsum * grid.gvolume / d.surf_area;
    // Heating flux over the total loss, eruptions included: 0.036 / (0.08 + 0.01) = 0.4, printed
    // as 40.0%. Adding tiny keeps the divisor from being zero when both losses are zero and is too
    // small to change an ordinary flux.
    const double urey = rh_flux / (d.ftop + melt.erupt_heatflux + tiny);
    if (dim)
      r += fformat("(a,1pe10.3,a,0pf8.3,a,f6.1,a)", "     Int. heat: prod.=", d.rh_gsum, " W/m^3; surf flux=",
                   1000 * rh_flux, " mW/m^2; Urey #=", 100 * urey, "%");
    else
      r += fformat("(a,f8.3,a,f8.3,a,f6.1,a)", "     Int. heat: prod.=", d.rh_gsum, "; surf flux=", rh_flux,
                   "; Urey #=", 100 * urey, "%");
  }

  // Temperature, speed, viscosity.
  {
    const char* label = dim ? "       Temp (K) : min = " : "     Temp : min = ";
    const char* f = dim ? "f9.3" : "f10.3";
    // The format is left without its closing parenthesis because core_cooling may still add a
    // fourth value; each branch below closes it.
    std::string fmt = std::string("(a,") + f + ",a," + f + ",a," + f;
    if (refstat.core_cooling) {
      fmt += std::string(",a,") + f + ")";
      r += fformat(fmt, label, d.tmin, ", mean = ", d.tmean, ", max = ", d.tmax, ", CMB = ", bott_val);
    } else {
      r += fformat(fmt + ")", label, d.tmin, ", mean = ", d.tmean, ", max = ", d.tmax);
    }
  }
  if (dim) {
    const double c = refstat.cm_yr;
    r += fformat("(a,1pe9.3,a,1pe9.3,a,1pe9.3)", "     vel (cm/a) : min = ", d.vmin * c, ",  rms = ", d.vrms * c,
                 ", max = ", d.vmax * c);
    r += fformat("(a,1pe9.3,a,1pe9.3,a,1pe9.3)", "   Visc. (Pa.s) : min = ", d.etamin, ", mean = ", d.etamean,
                 ", max = ", d.etamax);
  } else {
    r += fformat("(a,1pe10.3,a,1pe10.3,a,1pe10.3)", "      vel : min = ", d.vmin, ",  rms = ", d.vrms,
                 ", max = ", d.vmax);
    r += fformat("(a,1pe10.3,a,1pe10.3,a,1pe10.3)", "     Visc : min = ", d.etamin, ", mean = ", d.etamean,
                 ", max = ", d.etamax);
  }

  // Composition fields.
  if (control.composition || control.tracers) {
    // Outgassed amount as a percentage of scale. Argon and helium divide by their initial
    // concentration, so 0.002 out of 0.005 gives 40; water, carbon and nitrogen pass 1, which
    // leaves the amount times 100. It is evaluated also for rows that are switched off.
    auto pct = [tracers](int pos, double scale) { return 100 * outgassed_at(tracers, pos) / scale; };
    const contstuff_t& cs = contstuff;
    // The order of the rows is the order of the lines. The rows fill field_line by position, so a
    // new member belongs at its end, with a default, or later values shift into the wrong members.
    const field_line lines[] = {
        {ts.oxides_compositions, "     solid SiO2 : min = ", nullptr, cp.c_sio2},
        {ts.oxides_compositions, "     solid  FeO : min = ", nullptr, cp.c_feo},
        {ts.oxides_compositions, "     solid  MgO : min = ", nullptr, cp.c_mgo},
        {ts.oxides_compositions, "     solid   XO : min = ", nullptr, cp.c_xo},
        {ts.basalt_harzburgite, "   solid basalt : min = ", nullptr, cp.c_basalt},
        {ts.basalt_harzburgite, "   solid harz.  : min = ", nullptr, cp.c_harz},
        {ts.continental_crust || cs.cont_crust, "     cont.crust : min = ", "        c.crust : min = ", cp.c_ccrust},
        {control.cont_tracers, "        archean : min = ", nullptr, cp.c_archean},
        {cs.proterozoic_sutures || cs.proterozoic_belts, "     proterozoic: min = ", nullptr, cp.c_proterozoic},
        {cs.phanerozoic_sutures || cs.phanerozoic_belts, "     phanerozoic : min = ", nullptr, cp.c_phanerozoic},
        {bcs.air_layer, "            air : min = ", nullptr, cp.c_air},
        {ts.primordial_layer, "      primitive : min = ", nullptr, cp.c_prim},
        {ts.metal, "    metal solid : min = ", nullptr, cp.c_metal},
        {ts.track_grainsize, "     grain size : min = ", nullptr, cp.c_gs},
        {ts.traceelement_hpe, "            HPE : min = ", nullptr, cp.c_hpe},
        {ts.traceelement_water, "          water : min = ", nullptr, cp.c_h2o, false, true, pct(ts.h2opos, 1)},
        {ts.traceelement_carbon, "          carbon : min = ", nullptr, cp.c_co2, false, true, pct(ts.co2pos, 1)},
        {ts.traceelement_nitrogen, "          nitrogen : min = ", nullptr, cp.c_n2, false, true, pct(ts.n2pos, 1)},
        {ts.traceelement_k_ar, "            K40 : min = ", nullptr, cp.c_k40, true, false, 0, " , mean = "},
        {ts.traceelement_k_ar, "           Ar40 : min = ", nullptr, cp.c_ar40, true, true,
         pct(ts.ar40pos, ts.initialconcentration_40ar)},
        {ts.traceelement_k_ar, "           Ar36 : min = ", nullptr, cp.c_ar36, true, true,
         pct(ts.ar36pos, ts.initialconcentration_36ar)},
        {ts.traceelement_sm_nd, "          Sm147 : min = ", nullptr, cp.c_sm147, true},
        {ts.traceelement_sm_nd, "          Nd143 : min = ", nullptr, cp.c_nd143, true},
        {ts.traceelement_sm_nd, "          Nd144 : min = ", nullptr, cp.c_nd144, true},
        {ts.traceelement_u_th_pb_he, "           U238 : min = ", nullptr, cp.c_u238, true},
        {ts.traceelement_u_th_pb_he, "           U235 : min = ", nullptr, cp.c_u235, true},
        {ts.traceelement_u_th_pb_he, "          Th232 : min = ", nullptr, cp.c_th232, true},
        {ts.traceelement_u_th_pb_he, "          Pb208 : min = ", nullptr, cp.c_pb208, true},
        {ts.traceelement_u_th_pb_he, "          Pb207 : min = ", nullptr, cp.c_pb207, true},
        {ts.traceelement_u_th_pb_he, "          Pb206 : min = ", nullptr, cp.c_pb206, true},
        {ts.traceelement_u_th_pb_he, "          Pb204 : min = ", nullptr, cp.c_pb204, true},
        {ts.traceelement_u_th_pb_he, "            He4 : min = ", nullptr, cp.c_he4, true, true,
         pct(ts.he4pos, ts.initialconcentration_4he)},
        {ts.traceelement_u_th_pb_he, "            He3 : min = ", nullptr, cp.c_he3, true, true,
         pct(ts.he3pos, ts.initialconcentration_3he)},
    };
    for (const field_line& l : lines)
      if (l.on) r += stats_line(l, d.cmin, d.cmean, d.cmax, dim);
  }

  // Melt fields and the eruption rate.
  if (control.melting) {
    const bool ox = ts.oxides_compositions;
    // Basalt is listed in every melting run. The last row reads the slot just after the individual
    // fields, so 4 melt fields take their total from index 5, and it appears only with more than
    // one field.
    const field_line lines[] = {
        {ox, "      melt SiO2 : min = ", "    molten SiO2 : min = ", ms.m_sio2},
        {ox, "      melt  FeO : min = ", "    molten  FeO : min = ", ms.m_feo},
        {ox, "      melt  MgO : min = ", "    molten  MgO : min = ", ms.m_mgo},
        {ox, "      melt   XO : min = ", "    molten   XO : min = ", ms.m_xo},
        {true, "    melt basalt : min = ", "  molten basalt : min = ", ms.m_basalt},
        {ms.harzburgite_melts, "    melt harz.  : min = ", "  molten harz.  : min = ", ms.m_harz},
        {ms.metal_melts, "     metal melt : min = ", nullptr, ms.m_metal},
        {ms.nmeltfields > 1, "       tot melt : min = ", nullptr, ms.nmeltfields + 1},
    };
    for (const field_line& l : lines)
      if (l.on) r += stats_line(l, d.fmin, d.fmean, d.fmax, dim);
    // This line depends on melting alone, not on the eruption switch. Rate per area times seconds
    // per year times 1e6 gives the amount per Ma: 1e6 kg/s over 5e14 m^2 with 3.15e7 s is 6.3e4
    // kg/m^2/Ma.
    if (dim)
      r += fformat("(a,1pe9.3,a,1pe9.3,a)", "     Eruption rate=",
                   melt.erupt_rate / d.surf_area * refstat.seconds_in_year * 1e6, " kg/m^2/Ma; Total erupta=",
                   melt.erupta_total / refstat.global_mass, " mantle masses");
    else
      r += fformat("(a,1pe10.3,a,1pe10.3)", "     eruption rate/area = ", melt.erupt_rate / d.surf_area,
                   ", total erupta (mass fraction) = ", melt.erupta_total / refstat.global_mass);
  }
  return r;
}

}  // namespace orv
