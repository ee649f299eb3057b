// Run-wide record `tracerstuff`: the keys of parameter group tracersin, then the values its owner derives from them.
// Plain data, one instance per process.
#pragma once

#include <array>
#include <string>

#include "base/farray.hpp"
#include "state/settings_record.hpp"

namespace orv {

// A four-entry oxide table (SiO2, MgO, FeO, XO).
inline FArray<double, 1> oxide_table(double sio2, double mgo, double feo, double xo) {
  FArray<double, 1> a{Range{1, 4}};
  a(1) = sio2;
  a(2) = mgo;
  a(3) = feo;
  a(4) = xo;
  return a;
}

struct tracerstuff_t {
  int ntracers = 0;
  int ntracers_per_cell = 0;
  std::string imode_tra;
  double b_basalt = 0.0;
  double b_ccrust = 0.0;
  double b_metal = 0.0;
  double d_crust = 0.0;
  double w_crust = 0.0;
  bool ctr_truncate = false;
  bool ctr_lininterp = false;
  bool ttr_lininterp = false;
  bool trastrain_diagnostics = false;
  bool tracers_everywhere = false;
  bool tracers_strain = false;
  bool tracers_timemelt = false;
  bool tracers_recstartpos = false;
  int tracers_advord = 0;
  bool tracers_interp2ord = false;
  bool tracers_weakcrust = false;
  double weakcrust_maxdepth = 0.0;
  bool tracers_temperature = false;
  bool oxides_compositions = false;
  bool basalt_harzburgite = false;
  bool continental_crust = false;
  bool tracers_weakfault = false;
  bool traceelement_hpe = false;
  bool traceelement_water = false;
  bool traceelement_carbon = false;
  bool traceelement_nitrogen = false;
  bool traceelement_k_ar = false;
  bool traceelement_sm_nd = false;
  bool traceelement_u_th_pb_he = false;
  bool tracers_surfage = false;
  bool track_grainsize = false;
  bool metal = false;
  double ddens_sio2 = 0.0;
  double ddens_mgo = 0.0;
  double ddens_feo = 0.0;
  double ddens_xo = 0.0;
  double dtmelting_dfeo = 0.0;
  bool primordial_layer = false;
  double d_primordial = 0.0;
  double r_primordial = 0.0;
  double b_primordial = 0.0;
  std::string imode_primordial;
  std::string imode_metal;
  double d_metal = 0.0;
  double d_ccrust = 0.0;
  double b_archean = 0.0;
  double d_archean = 0.0;
  double b_phanerozoic = 0.0;
  double b_proterozoic = 0.0;
  double d_proterozoic = 0.0;
  double d_phanerozoic = 0.0;
  bool tracers_horizontaladvection = false;
  bool tracers_noadvection = false;
  bool tracers_merge_whole_cell = false;
  bool tracers_merge_supercells = false;
  bool merge_erupting_tracers = false;
  double dpartition_feo = 0.0;
  double dpartition_hpe = 0.0;
  double dpartition_water = 0.0;
  double dpartition_carbon = 0.0;
  double dpartition_nitrogen = 0.0;
  double dpartition_k = 0.0;
  double dpartition_ar = 0.0;
  double dpartition_sm = 0.0;
  double dpartition_nd = 0.0;
  double dpartition_u = 0.0;
  double dpartition_th = 0.0;
  double dpartition_pb = 0.0;
  double dpartition_he = 0.0;
  bool ingas_water = false;
  double ingas_depth = 0.0;
  double outgas_fraction_water = 0.0;
  double outgas_fraction_ar = 0.0;
  double outgas_fraction_he = 0.0;
  double outgas_fraction_carbon = 0.0;
  double outgas_fraction_nitrogen = 0.0;
  double intrudedbasalthydrationfraction = 0.0;
  double initialconcentration_water = 0.0;
  double initialconcentration_40k = 0.0;
  double initialconcentration_40ar = 0.0;
  double initialconcentration_36ar = 0.0;
  double initialconcentration_147sm = 0.0;
  double initialconcentration_144nd = 0.0;
  double initialconcentration_143nd = 0.0;
  double initialconcentration_238u = 0.0;
  double initialconcentration_235u = 0.0;
  double initialconcentration_232th = 0.0;
  double initialconcentration_208pb = 0.0;
  double initialconcentration_207pb = 0.0;
  double initialconcentration_206pb = 0.0;
  double initialconcentration_204pb = 0.0;
  double initialconcentration_4he = 0.0;
  double initialconcentration_3he = 0.0;
  // derived
  FArray<double, 1> btr{Range{1, 25}};  // buoyancy coefficient of each composition field
  bool traceelement_cell_mass = true;  // composition from tracers scaled by the cell mass
  // Set by the composition registry check.
  bool tracers_distantparallel_advection = false;  // tracers move in several sweeps per step
  bool traceelements = false;                      // any trace element is tracked
  int ntraceelements = 0;                          // number of trace-element fields
  // Set by the tracer set-up.
  bool tracers_start_molten = false;  // new tracers start molten (magma-ocean start)
  double c_mass = 0.0;                // mass of the basalt-bearing part of the tracer region
  bool strain_2d = false;             // two strain values instead of the nine-slot tensor (never set)
  double tracer_ideal_mass = 0.0;     // mass of the tracer region divided by the number of tracers
  // What changes while the run goes on (composition mass error, outgassed
  // amounts, the weights of the last composition fields) is the tracer
  // store's budget (TracerBudget, tracers/tracer_store.hpp).
  // Record layout: slots per record, their 16-character names and default values.
  int ntracervar = 0;
  std::array<std::string, 30> tracervarname;
  FArray<double, 1> tra_default{Range{1, 30}};
  int ncolours = 0;  // colour slots: type, mass, continent, melting record, oxides, trace elements, grain size
  // Slot numbers in the tracer record, 0 when the slot is absent.
  int overlappos = 0, remaindtpos = 0, temppos = 0, typepos = 0, masspos = 0, contpos = 0;
  int nmeltpos = 0, timepos = 0, agepos = 0, prevpos = 0, xx1pos = 0, mgopos = 0, feopos = 0;
  int te1pos = 0, hpepos = 0, h2opos = 0, co2pos = 0, n2pos = 0, k40pos = 0, ar40pos = 0, ar36pos = 0;
  int sm147pos = 0, nd144pos = 0, nd143pos = 0, u238pos = 0, u235pos = 0, th232pos = 0;
  int pb208pos = 0, pb207pos = 0, pb206pos = 0, pb204pos = 0, he4pos = 0, he3pos = 0, tenpos = 0;
  int gspos = 0, gs2pos = 0, curvpos = 0, xxnpos = 0, defpos = 0, startpos = 0;
  // Decay constants per unit of model time.
  double k40lambda = 0, sm147lambda = 0, u238lambda = 0, u235lambda = 0, th232lambda = 0;
  // Per trace element (slot te1pos + i - 1): partition coefficient and outgassed fraction.
  FArray<double, 1> dpartition;
  FArray<double, 1> outgas_fraction;
  // Oxide compositions of the end members in percent: SiO2, MgO, FeO, XO.
  FArray<double, 1> oxides_basalt = oxide_table(50.61, 10.54, 7.71, 31.14);
  FArray<double, 1> oxides_harz = oxide_table(43.48, 46.45, 8.08, 1.99);
  FArray<double, 1> oxides_ccrust = oxide_table(78.36, 1.15, 1.53, 18.96);
  FArray<double, 1> oxides_prim = oxide_table(45.0, 38.8, 8.0, 8.2);
};

ORV_SETTINGS_RECORD(tracerstuff_t, tracerstuff);

}  // namespace orv
