// Keys of group viscosity (record viscostuff): viscosity laws and their
// parameters, cut-offs, compositional and melt dependence, plasticity, weak
// zones, radial profiles, staggered-point averaging and the outer iteration.
#include "base/unset.hpp"
#include "params/param_table.hpp"
#include "state/control.hpp"
#include "state/viscostuff.hpp"

namespace orv::params {

namespace {

// Units shared by many keys of the group.
constexpr const char* kVisc = "Pa s";
// Goes in the second unit slot, after kVisc, because an entry gives its dimensional unit first;
// swapping the two would misdescribe the key in both kinds of run. Read in this unit, the default
// cut-offs 0.00001 and 100000 lie five decades either side of the reference viscosity. eta0 has
// its own text here, being the reference itself. eta_scale and eta_scale_max put kVisc in both
// slots, since a non-dimensional run still reads its profile as log10 of Pa s: a line holding 22
// gives 1e22 / 1e21 = 10, and the value above the first depth is 1e25 / 1e21 = 10000.
constexpr const char* kViscNd = "multiples of the reference viscosity";
// Serves lengths in general, not depths alone: weak_dx is a horizontal width and carries the same
// unit. The depths inside the file named by planet_visc_name do not follow this pair, being in km
// for a non-dimensional run and in m for a dimensional one, so the description of that key spells
// them out. A length here may also act as a switch: weak_dz at zero or below makes the weak zones
// span the whole depth, and exactly -1 keeps them to the x = 0 wall. A positive-only test on
// weak_dz would therefore shut out meaningful input.
constexpr const char* kDepth = "m";
constexpr const char* kDepthNd = "fraction of the mantle depth";
// Used for plain temperatures: ts_eta, t0_eta and t0_tmean. Coefficients per degree write their
// own unit, as e_eta_tmean does with 1/K, and e_eta lists one unit per law because its meaning
// changes with ietalaw. The default -1 of ts_eta is a marker and not a temperature: a negative
// value takes topt_val. In law 1 that gives T' = T + topt_val - topt_val = T, so the model
// temperature is used as the absolute one. Any value of zero or more shifts T' by ts_eta -
// topt_val instead, and a non-negative test on this key would remove the marker.
constexpr const char* kTemp = "K";
// A temperature of 0.5 in this unit is half the temperature scale, which is where t0_eta and
// t0_tmean start. The matching coefficients are then per temperature scale, so that their product
// with a temperature difference has no unit. For example, mean_t_eta with t0_tmean 0.5,
// e_eta_tmean 10 and a mean temperature of 0.6 multiplies the viscosity by exp(-(0.6 - 0.5) x 10)
// = 0.37, while a mean of 0.4 multiplies it by 2.72. At the default e_eta_tmean of 0 the factor is
// 1 whatever the mean temperature is.
constexpr const char* kTempNd = "fraction of the temperature scale";
// Yield stresses at zero pressure, cohesions and stress0_eta take this unit; the pressure slopes
// (dstressy_* and frictioncoeff_*) take kNone, being stress per pressure. The smaller of the two
// branches counts. With stressy_eta 100 MPa, dstressy_eta_dp 0, cohesion_eta 10 MPa and
// frictioncoeff_eta 0.1, a pressure of 500 MPa gives min(100, 60) = 60 MPa, and 1 GPa gives
// min(100, 110) = 100 MPa. At 100 MPa and a strain rate of 1e-15 per second, yielding lowers the
// viscosity to 1e8 / (2 x 1e-15) = 5e22 Pa s.
constexpr const char* kStress = "Pa";
// This scale is small, so realistic yield stresses become large numbers: with 1e21 Pa s, a
// diffusivity of 1e-6 m^2/s and a depth of 2890 km it is about 120 Pa, and 100 MPa is entered as
// roughly 8.4e5. It moves with the reference viscosity, so the same physical stress needs a new
// number when that changes. For stress0_eta, also in this unit, the default 1 and n_eta 3.5 mean
// that a stress of 4 multiplies the dislocation creep viscosity by 4^(-2.5) = 1/32.
constexpr const char* kStressNd = "multiples of the stress scale (reference viscosity x diffusivity / depth^2)";
// Fills both unit slots of switches, counts, exponents, fractions and plain factors. It is not the
// same as the empty text in the last slot, which says that a key depends on no other setting. The
// deta_* of the composition laws avoid it because law 6 turns the factor into a viscosity. With D
// = 100, c0 = 0 and c = 0.5, law 1 multiplies by 100^0.5 = 10 and law 2 by 0.5 + 50 = 50.5,
// whereas law 6 takes 100 as the viscosity itself. At c = c0 laws 1, 2 and 3 give a factor of 1.
constexpr const char* kNone = "none";

// Plasticity keys of one material.
constexpr const char* kYieldNeeds = "plasticity, c_dependent_yieldpars and that material's switch";

}  // namespace

// Returns the whole group as one braced list, in which the order of entries carries meaning.
// Several descriptions lean on their neighbours: "that yield stress", "that factor", "that layer"
// and "the keys below" stop making sense if an entry is moved away from its group. ranged covers
// eta0, eta_max, eta_min and maxits_eta, each tested by itself, so a rule between two keys cannot
// be stated here. The relaxation alpha_eta works on logarithms: at 0.5, an old viscosity of 1e20
// and a new one of 1e22 give 1e21, the geometric middle.
ParamGroup group_viscosity() {
  // Binds to the global record so that the entries still refer to live fields after the function
  // returns; the orv:: prefix is needed because the local variable takes the same name. control is
  // used without writable, since this group only looks at its dimensional_units switch and sets
  // nothing there. The eta0 entry hands over the address of that switch instead of its present
  // value, so the test can consult it when it runs and not when the table is built. Array fields
  // such as e_eta take their defaults in braces, scalar fields without, and text fields give a
  // number before the default.
  auto& viscostuff = writable(orv::viscostuff);
  return {
      "viscosity",
      "The rheology: which viscosity law, its activation parameters per creep mechanism, phase layer and phase system, "
      "the cut-offs, the factors of composition and melt, plastic yielding, imposed weak and strong zones and radial "
      "profiles, how viscosities are averaged onto the staggered grid and the outer iteration that makes "
      "stress-dependent viscosity consistent with the flow. Arrays of bounds (1:2,1:5,1:8) are indexed by creep "
      "mechanism (1 diffusion, 2 dislocation), layer of a phase system (1 the deepest) and phase system (numbered by "
      "the sys_* keys of group phase); (1:5,1:8) by layer and phase system. Without phase_dep_eeta only the entries of "
      "layer 1 of system 1 are used. In a dimensional run the gas constant is 8.3144598 J/(mol K); in a "
      "non-dimensional run it is 1 and eta0 is set to 1.",
      {
          key("ietalaw", viscostuff.ietalaw, 1,
              {"Viscosity law: 0 constant eta0; 1 Arrhenius exp((E+pV)/(R T')) with T' = T + ts_eta - top temperature; "
               "2 exponential exp(-E (T-t0_eta) + V (p-p0)); 3 homologous exp(E Tsolidus/T); 4 exp(E/(R T') + V "
               "(p-p0)); 5 exp(E/(T+ts_eta) - E/(ts_eta+0.5)); 6 a fixed fit in temperature; 7 eta_max above depth "
               "d0_eta, 1 below; any other value ends the run",
               kNone, kNone, ""}),
          key("e_eta", viscostuff.e_eta, {0.0},
              {"Activation energy per mechanism, layer and system (laws 1 and 4); the temperature coefficient (law 2), "
               "homologous coefficient (law 3) or temperature constant (law 5)",
               "J/mol (laws 1, 4); 1/K (law 2); none (law 3); K (law 5)",
               "gas constant x temperature scale (laws 1, 4); 1/temperature scale (law 2); none (law 3); fraction of "
               "the temperature scale (law 5)",
               "ietalaw 1 to 5"}),
          key("v_eta", viscostuff.v_eta, {0.0},
              {"Activation volume per mechanism, layer and system (law 1); the pressure coefficient about the "
               "reference pressure (laws 2 and 4)",
               "m^3/mol (law 1); 1/Pa (laws 2, 4)",
               "gas constant x temperature scale / (density x gravity x mantle depth) (law 1); 1/(density x gravity x "
               "mantle depth) (laws 2, 4)",
               "ietalaw 1, 2 or 4"}),
          key("pdecay_v", viscostuff.pdecay_v, {unset_real},
              {"Pressure over which the activation volume decays by a factor e: V exp(-p/pdecay_v)", "Pa",
               "multiples of density x gravity x mantle depth", "pressuredepvact"}),
          key("ts_eta", viscostuff.ts_eta, -1.0,
              {"Temperature offset of the laws: laws 1 and 4 take T + ts_eta - topt_val as absolute temperature, law 5 "
               "T + ts_eta; a negative value takes topt_val",
               kTemp, kTempNd, "ietalaw 1, 4 or 5"}),
          key("n_eta", viscostuff.n_eta, {3.5},
              {"Stress exponent of dislocation creep per layer and system; when no entry exceeds 1 dislocation creep "
               "is switched off",
               kNone, kNone, "dislocation_creep"}),
          // A dimensional run takes eta0 as its reference viscosity in Pa s;
          // a non-dimensional one sets it to 1.
          ranged(key("eta0", viscostuff.eta0, 1.0,
                     {"Reference viscosity: the viscosity of law 0, and of laws 1 to 4 at the reference temperature "
                      "and depth; it also scales the printed Stokes residuals",
                      kVisc, "always 1 (the reference viscosity itself)", ""}),
                 positive_finite, " must be positive and finite", &control.dimensional_units),
          key("t0_eta", viscostuff.t0_eta, 0.5,
              {"Reference temperature at which laws 1 to 4 give eta0", kTemp, kTempNd, "ietalaw 1 to 4"}),
          key("d0_eta", viscostuff.d0_eta, 0.5,
              {"Reference depth at which laws 1 to 4 give eta0 (it fixes the reference pressure); with law 7 the depth "
               "above which the viscosity is eta_max",
               kDepth, kDepthNd, "ietalaw 1 to 4 or 7"}),
          key("stress0_eta", viscostuff.stress0_eta, {1.0},
              {"Reference stress of dislocation creep per layer and system: its viscosity is multiplied by "
               "(stress/stress0_eta)^(1-n_eta)",
               kStress, kStressNd, "dislocation_creep"}),
          key("deta_p", viscostuff.deta_p, {1.0},
              {"Viscosity factor per layer and system: with phase_dep_eeta the factor of that phase layer; otherwise "
               "the factor applied below transition j of system s; with the thermodynamic tables (perplex_properties) "
               "the factors of system 1 by the depth bands of transition_depth_gs",
               kNone, kNone, "phase_changes or perplex_properties"}),
          key("deta_p_correct_jumps", viscostuff.deta_p_correct_jumps, false,
              {"Apply each deta_p jump at the temperature and depth of its own phase change instead of at the "
               "reference temperature and depth",
               kNone, kNone, "phase_dep_eeta"}),
          key("diffusion_creep", viscostuff.diffusion_creep, true,
              {"Include diffusion creep (at least one of the two mechanisms must be on)", kNone, kNone, ""}),
          key("dislocation_creep", viscostuff.dislocation_creep, false,
              {"Include dislocation creep (stress-dependent; turns on the outer viscosity iteration)", kNone, kNone,
               ""}),
          // The cut-offs of every viscosity law (setup_viscosity refuses
          // eta_min above eta_max).
          ranged(key("eta_max", viscostuff.eta_max, 100000.0,
                     {"Upper viscosity cut-off (also the viscosity of law 7 above d0_eta)", kVisc, kViscNd, ""}),
                 positive, " must be positive"),
          ranged(key("eta_min", viscostuff.eta_min, 0.00001, {"Lower viscosity cut-off", kVisc, kViscNd, ""}), positive,
                 " must be positive"),
          key("eta_minmax_depthmax", viscostuff.eta_minmax_depthmax, unset_real,
              {"The cut-offs apply only shallower than this depth; unset means everywhere", kDepth, kDepthNd, ""}),
          key("deta_basalt", viscostuff.deta_basalt, 1.0,
              {"Viscosity contrast of basalt in its composition law (set to 1 with phase_dep_eeta)",
               "none (Pa s with etalaw_basalt 6)", "none (reference viscosity with etalaw_basalt 6)",
               "basalt_harzburgite"}),
          key("deta_ccrust", viscostuff.deta_ccrust, 1.0,
              {"Viscosity contrast of continental crust in its composition law (set to 1 with phase_dep_eeta)",
               "none (Pa s with etalaw_ccrust 6)", "none (reference viscosity with etalaw_ccrust 6)",
               "continental_crust, or cont_tracers with cont_crust"}),
          key("deta_primordial", viscostuff.deta_primordial, 1.0,
              {"Viscosity contrast of primordial material in its composition law (set to 1 with phase_dep_eeta)",
               "none (Pa s with etalaw_primordial 6)", "none (reference viscosity with etalaw_primordial 6)",
               "primordial_layer"}),
          key("deta_metal", viscostuff.deta_metal, 1.0,
              {"Viscosity contrast of metal in its composition law (set to 1 with phase_dep_eeta)",
               "none (Pa s with etalaw_metal 6)", "none (reference viscosity with etalaw_metal 6)", "metal"}),
          key("deta_water", viscostuff.deta_water, 1.0,
              {"Viscosity contrast of water content in its composition law", "none (Pa s with etalaw_water 6)",
               "none (reference viscosity with etalaw_water 6)", "traceelement_water"}),
          key("deta_archean", viscostuff.deta_archean, 1.0,
              {"Viscosity contrast of Archean crust in its composition law (set to 1 with phase_dep_eeta)",
               "none (Pa s with etalaw_archean 6)", "none (reference viscosity with etalaw_archean 6)",
               "cont_tracers"}),
          key("deta_proterozoic", viscostuff.deta_proterozoic, 1.0,
              {"Viscosity contrast of Proterozoic crust in its composition law (set to 1 with phase_dep_eeta)",
               "none (Pa s with etalaw_proterozoic 6)", "none (reference viscosity with etalaw_proterozoic 6)",
               "cont_tracers with proterozoic_belts or proterozoic_sutures"}),
          key("deta_phanerozoic", viscostuff.deta_phanerozoic, 1.0,
              {"Viscosity contrast of Phanerozoic crust in its composition law (set to 1 with phase_dep_eeta)",
               "none (Pa s with etalaw_phanerozoic 6)", "none (reference viscosity with etalaw_phanerozoic 6)",
               "cont_tracers with phanerozoic_belts or phanerozoic_sutures"}),
          key("etalaw_archean", viscostuff.etalaw_archean, 1,
              {"Composition law of Archean crust (c its fraction, c0 its c0eta, D its deta): 0, 7, 8 none; 1 D^(c-c0); "
               "2 linear (1-c+cD)/(1-c0+c0 D); 3 D^(-1/2) at c 0, 1 at c0, D^(1/2) at c 1; 4 as 2 where c >= c0; 5 "
               "towards eta_air (air); 6 viscosity D where c > c0; other values end the run",
               kNone, kNone, "cont_tracers"}),
          key("etalaw_proterozoic", viscostuff.etalaw_proterozoic, 1,
              {"Composition law of Proterozoic crust, choices as etalaw_archean", kNone, kNone,
               "cont_tracers with proterozoic_belts or proterozoic_sutures"}),
          key("etalaw_phanerozoic", viscostuff.etalaw_phanerozoic, 1,
              {"Composition law of Phanerozoic crust, choices as etalaw_archean", kNone, kNone,
               "cont_tracers with phanerozoic_belts or phanerozoic_sutures"}),
          key("etalaw_basalt", viscostuff.etalaw_basalt, 1,
              {"Composition law of basalt, choices as etalaw_archean", kNone, kNone, "basalt_harzburgite"}),
          key("etalaw_ccrust", viscostuff.etalaw_ccrust, 1,
              {"Composition law of continental crust, choices as etalaw_archean", kNone, kNone,
               "continental_crust, or cont_tracers with cont_crust"}),
          key("etalaw_metal", viscostuff.etalaw_metal, 1,
              {"Composition law of metal, choices as etalaw_archean", kNone, kNone, "metal"}),
          key("etalaw_melt", viscostuff.etalaw_melt, 1,
              {"Melt law: 1 factor deta_melt where melt is present or the temperature reaches the solidus; 2 factor "
               "deta_melt^(melt fraction); other values end the run",
               kNone, kNone, "eta_melt"}),
          key("etalaw_primordial", viscostuff.etalaw_primordial, 1,
              {"Composition law of primordial material, choices as etalaw_archean", kNone, kNone, "primordial_layer"}),
          key("etalaw_water", viscostuff.etalaw_water, 1,
              {"Composition law of water content, choices as etalaw_archean", kNone, kNone, "traceelement_water"}),
          key("c0eta_basalt", viscostuff.c0eta_basalt, 0.0,
              {"Reference basalt fraction of its composition law (harzburgite takes 1 minus it)", kNone, kNone,
               "basalt_harzburgite"}),
          key("c0eta_ccrust", viscostuff.c0eta_ccrust, 0.0,
              {"Reference continental-crust fraction of its composition law", kNone, kNone,
               "continental_crust, or cont_tracers with cont_crust"}),
          key("c0eta_primordial", viscostuff.c0eta_primordial, 0.0,
              {"Reference primordial-material fraction of its composition law", kNone, kNone, "primordial_layer"}),
          key("c0eta_metal", viscostuff.c0eta_metal, 0.0,
              {"Reference metal fraction of its composition law", kNone, kNone, "metal"}),
          key("c0eta_water", viscostuff.c0eta_water, 0.0,
              {"Reference water content of its composition law", kNone, kNone, "traceelement_water"}),
          key("c0eta_archean", viscostuff.c0eta_archean, 0.0,
              {"Reference Archean-crust fraction of its composition law", kNone, kNone, "cont_tracers"}),
          key("c0eta_proterozoic", viscostuff.c0eta_proterozoic, 0.0,
              {"Reference Proterozoic-crust fraction of its composition law", kNone, kNone,
               "cont_tracers with proterozoic_belts or proterozoic_sutures"}),
          key("c0eta_phanerozoic", viscostuff.c0eta_phanerozoic, 0.0,
              {"Reference Phanerozoic-crust fraction of its composition law", kNone, kNone,
               "cont_tracers with phanerozoic_belts or phanerozoic_sutures"}),
          key("weak_line", viscostuff.weak_line, false,
              {"Impose weak zones, where the viscosity is capped at weak_eta: along the side walls down to weak_dz, or "
               "through the whole depth when weak_dz <= 0",
               kNone, kNone, ""}),
          key("weak_dx", viscostuff.weak_dx, 0.1,
              {"Horizontal extent of the weak zones from each side wall; also the width of the weak fault of "
               "tracers_weakfault",
               kDepth, kDepthNd, "weak_line or tracers_weakfault"}),
          key("weak_dz", viscostuff.weak_dz, 0.05,
              {"Depth of the weak zones; zero or negative makes them reach through the whole depth (exactly -1: at the "
               "x = 0 wall only); also the depth of the weak fault of tracers_weakfault",
               kDepth, kDepthNd, "weak_line or tracers_weakfault"}),
          key("weak_eta", viscostuff.weak_eta, 1.0,
              {"Viscosity cap inside the weak zones (with weak_dz <= 0 the cap rises tenfold per cell beyond them)",
               kVisc, kViscNd, "weak_line"}),
          key("strong_cont_rafts", viscostuff.strong_cont_rafts, false,
              {"Make the mantle under each continental raft, down to strong_dz, at least strong_eta viscous", kNone,
               kNone, "cont_rafts"}),
          key("strong_eta", viscostuff.strong_eta, 1.0,
              {"Least viscosity under the continental rafts", kVisc, kViscNd, "strong_cont_rafts and cont_rafts"}),
          key("strong_dz", viscostuff.strong_dz, 0.05,
              {"Depth to which the rafts are made strong", kDepth, kDepthNd, "strong_cont_rafts and cont_rafts"}),
          key("vertonly_eta", viscostuff.vertonly_eta, false,
              {"Keep only the layer mean of the viscosity (variations with depth only)", kNone, kNone, ""}),
          key("horzonly_eta", viscostuff.horzonly_eta, false,
              {"Divide the viscosity by its layer mean (lateral variations only)", kNone, kNone, "vertonly_eta off"}),
          key("plasticity", viscostuff.plasticity, false,
              {"Include plastic yielding: where the stress would exceed the yield stress, the viscosity is lowered to "
               "yield stress / (2 x strain rate); turns on the outer viscosity iteration",
               kNone, kNone, ""}),
          key("c_dependent_yieldpars", viscostuff.c_dependent_yieldpars, false,
              {"Yield parameters per material (the keys below): the yield stress is the geometric mean over the bulk "
               "composition fields",
               kNone, kNone, "plasticity, and composition or tracers"}),
          key("stressy_eta", viscostuff.stressy_eta, unset_real,
              {"Yield stress at zero pressure; the yield stress is the smaller of stressy_eta + dstressy_eta_dp p and "
               "cohesion_eta + frictioncoeff_eta p; unset means no limit from this branch",
               kStress, kStressNd, "plasticity"}),
          key("dstressy_eta_dp", viscostuff.dstressy_eta_dp, 0.0,
              {"Increase of that yield stress with pressure", kNone, kNone, "plasticity"}),
          key("cohesion_eta", viscostuff.cohesion_eta, unset_real,
              {"Cohesion of the frictional yield stress cohesion_eta + frictioncoeff_eta p", kStress, kStressNd,
               "plasticity"}),
          key("frictioncoeff_eta", viscostuff.frictioncoeff_eta, unset_real,
              {"Friction coefficient of the frictional yield stress", kNone, kNone, "plasticity"}),
          key("stressy_basalt", viscostuff.stressy_basalt, unset_real,
              {"Yield stress of basalt at zero pressure (as stressy_eta)", kStress, kStressNd, kYieldNeeds}),
          key("dstressy_basalt", viscostuff.dstressy_basalt, 0.0,
              {"Pressure increase of the yield stress of basalt", kNone, kNone, kYieldNeeds}),
          key("cohesion_basalt", viscostuff.cohesion_basalt, unset_real,
              {"Cohesion of basalt", kStress, kStressNd, kYieldNeeds}),
          key("frictioncoeff_basalt", viscostuff.frictioncoeff_basalt, unset_real,
              {"Friction coefficient of basalt", kNone, kNone, kYieldNeeds}),
          key("stressy_ccrust", viscostuff.stressy_ccrust, unset_real,
              {"Yield stress of continental crust at zero pressure (as stressy_eta)", kStress, kStressNd, kYieldNeeds}),
          key("dstressy_ccrust", viscostuff.dstressy_ccrust, 0.0,
              {"Pressure increase of the yield stress of continental crust", kNone, kNone, kYieldNeeds}),
          key("cohesion_ccrust", viscostuff.cohesion_ccrust, unset_real,
              {"Cohesion of continental crust", kStress, kStressNd, kYieldNeeds}),
          key("frictioncoeff_ccrust", viscostuff.frictioncoeff_ccrust, unset_real,
              {"Friction coefficient of continental crust", kNone, kNone, kYieldNeeds}),
          key("stressy_archean", viscostuff.stressy_archean, unset_real,
              {"Yield stress of Archean crust at zero pressure (as stressy_eta)", kStress, kStressNd, kYieldNeeds}),
          key("dstressy_archean", viscostuff.dstressy_archean, 0.0,
              {"Pressure increase of the yield stress of Archean crust", kNone, kNone, kYieldNeeds}),
          key("cohesion_archean", viscostuff.cohesion_archean, unset_real,
              {"Cohesion of Archean crust", kStress, kStressNd, kYieldNeeds}),
          key("frictioncoeff_archean", viscostuff.frictioncoeff_archean, unset_real,
              {"Friction coefficient of Archean crust", kNone, kNone, kYieldNeeds}),
          key("stressy_proterozoic", viscostuff.stressy_proterozoic, unset_real,
              {"Yield stress of Proterozoic crust at zero pressure (as stressy_eta)", kStress, kStressNd, kYieldNeeds}),
          key("dstressy_proterozoic", viscostuff.dstressy_proterozoic, 0.0,
              {"Pressure increase of the yield stress of Proterozoic crust", kNone, kNone, kYieldNeeds}),
          key("cohesion_proterozoic", viscostuff.cohesion_proterozoic, unset_real,
              {"Cohesion of Proterozoic crust", kStress, kStressNd, kYieldNeeds}),
          key("frictioncoeff_proterozoic", viscostuff.frictioncoeff_proterozoic, unset_real,
              {"Friction coefficient of Proterozoic crust", kNone, kNone, kYieldNeeds}),
          key("stressy_phanerozoic", viscostuff.stressy_phanerozoic, unset_real,
              {"Yield stress of Phanerozoic crust at zero pressure (as stressy_eta)", kStress, kStressNd, kYieldNeeds}),
          key("dstressy_phanerozoic", viscostuff.dstressy_phanerozoic, 0.0,
              {"Pressure increase of the yield stress of Phanerozoic crust", kNone, kNone, kYieldNeeds}),
          key("cohesion_phanerozoic", viscostuff.cohesion_phanerozoic, unset_real,
              {"Cohesion of Phanerozoic crust", kStress, kStressNd, kYieldNeeds}),
          key("frictioncoeff_phanerozoic", viscostuff.frictioncoeff_phanerozoic, unset_real,
              {"Friction coefficient of Phanerozoic crust", kNone, kNone, kYieldNeeds}),
          key("stressy_metal", viscostuff.stressy_metal, unset_real,
              {"Yield stress of metal at zero pressure (as stressy_eta)", kStress, kStressNd, kYieldNeeds}),
          key("dstressy_metal", viscostuff.dstressy_metal, 0.0,
              {"Pressure increase of the yield stress of metal", kNone, kNone, kYieldNeeds}),
          key("cohesion_metal", viscostuff.cohesion_metal, unset_real,
              {"Cohesion of metal", kStress, kStressNd, kYieldNeeds}),
          key("frictioncoeff_metal", viscostuff.frictioncoeff_metal, unset_real,
              {"Friction coefficient of metal", kNone, kNone, kYieldNeeds}),
          key("stressy_primordial", viscostuff.stressy_primordial, unset_real,
              {"Yield stress of primordial material at zero pressure (as stressy_eta)", kStress, kStressNd,
               kYieldNeeds}),
          key("dstressy_primordial", viscostuff.dstressy_primordial, 0.0,
              {"Pressure increase of the yield stress of primordial material", kNone, kNone, kYieldNeeds}),
          key("cohesion_primordial", viscostuff.cohesion_primordial, unset_real,
              {"Cohesion of primordial material", kStress, kStressNd, kYieldNeeds}),
          key("frictioncoeff_primordial", viscostuff.frictioncoeff_primordial, unset_real,
              {"Friction coefficient of primordial material", kNone, kNone, kYieldNeeds}),
          key("d_etalaw", viscostuff.d_etalaw, 1, {"Read and echoed; not used by the model", kNone, kNone, ""}),
          key("rheal_law", viscostuff.rheal_law, 10, "constant",
              {"Read and echoed; not used by the model", kNone, kNone, ""}),
          key("e_rh", viscostuff.e_rh, 0.0, {"Read and echoed; not used by the model", kNone, kNone, ""}),
          key("f_eta", viscostuff.f_eta, 0.0, {"Read and echoed; not used by the model", kNone, kNone, ""}),
          key("eta_melt", viscostuff.eta_melt, false,
              {"Multiply the viscosity by a melt factor (etalaw_melt, deta_melt)", kNone, kNone, ""}),
          key("deta_melt", viscostuff.deta_melt, 1.0,
              {"Viscosity factor of melt; set to 1 when the melt phase systems carry the melt viscosity and "
               "etalaw_melt is not 1",
               kNone, kNone, "eta_melt"}),
          key("mean_t_eta", viscostuff.mean_t_eta, false,
              {"Multiply the whole viscosity field by exp(-(Tmean - t0_tmean) e_eta_tmean), Tmean the mass-weighted "
               "mean temperature",
               kNone, kNone, ""}),
          key("t0_tmean", viscostuff.t0_tmean, 0.5,
              {"Mean temperature at which that factor is 1", kTemp, kTempNd, "mean_t_eta"}),
          key("e_eta_tmean", viscostuff.e_eta_tmean, 0.0,
              {"Temperature coefficient of that factor", "1/K", "1/temperature scale", "mean_t_eta"}),
          key("eta_conv", viscostuff.eta_conv, 0.01,
              {"The outer viscosity iteration of each Stokes solve (also of the geoid kernels) stops when the rms "
               "relative viscosity change falls to this",
               kNone, kNone, "dislocation_creep or plasticity"}),
          key("alpha_eta", viscostuff.alpha_eta, 1.0,
              {"Relaxation of each outer viscosity update: new^alpha_eta x old^(1-alpha_eta) (1 takes the new "
               "viscosity)",
               kNone, kNone, "dislocation_creep or plasticity"}),
          ranged(key("maxits_eta", viscostuff.maxits_eta, 20,
                     {"Most outer viscosity iterations per Stokes solve", kNone, kNone,
                      "dislocation_creep or plasticity"}),
                 at_least_one, ": the outer viscosity iteration needs at least one pass"),
          key("aniso_visc_shear", viscostuff.aniso_visc_shear, false,
              {"Coarse multigrid levels keep a shear viscosity of their own for each momentum equation instead of one "
               "per edge",
               kNone, kNone, ""}),
          key("aniso_visc_normal", viscostuff.aniso_visc_normal, false,
              {"Coarse levels also keep a normal viscosity of their own per direction (cleared without "
               "aniso_visc_shear)",
               kNone, kNone, "aniso_visc_shear"}),
          key("visc_interp_law", viscostuff.visc_interp_law, 1, "g",
              {"Mean that carries cell viscosities to the cell edges: 'a' arithmetic, 'g' geometric, 'h' harmonic; "
               "another letter ends the run",
               kNone, kNone, ""}),
          key("phase_dep_eeta", viscostuff.phase_dep_eeta, false,
              {"Every layer of every phase system has its own law parameters and the viscosity is mixed over the "
               "phases present; the deta_* of bulk materials (not deta_water) are then set to 1",
               kNone, kNone, "phase_changes"}),
          key("eta_air", viscostuff.eta_air, 1.0,
              {"Viscosity of the air layer (composition law 5); set to 0 with free_surface_duretz", kVisc, kViscNd,
               "air_layer"}),
          key("pressuredeprheology", viscostuff.pressuredeprheology, false,
              {"The laws and the yield stress take the pressure of the flow solution instead of depth x gravity x "
               "density",
               kNone, kNone, "total_pressure"}),
          key("pressuredepvact", viscostuff.pressuredepvact, false,
              {"Activation volume decays with pressure over pdecay_v", kNone, kNone,
               "ietalaw 1 and pressuredeprheology"}),
          // these two have no built-in default of their own: they start as false and zero
          key("rafromrheolpref", viscostuff.rafromrheolpref, false,
              {"Read and echoed; not used by the model", kNone, kNone, ""}),
          key("rheopref", viscostuff.rheopref, {0.0},
              {"Strain-rate prefactors of the creep laws that grain-size evolution uses (only (1,4,1) and (2,4,1) are "
               "read, both must be positive); computed by the calibration with renormrheoparstoanticipategs",
               "1/(Pa s) x µm^grainsize_n_eta (diffusion); 1/(Pa^n_eta s) (dislocation)", "n/a (dimensional runs only)",
               "track_grainsize"}),
          key("visc_jump", viscostuff.visc_jump, false,
              {"Divide the viscosity by dzeta between the depths z_eta_jump(2) and z_eta_jump(1), rescaled to keep the "
               "volume mean",
               kNone, kNone, "phase_changes off"}),
          key("dzeta", viscostuff.dzeta, 30.0, {"Viscosity reduction factor of that layer", kNone, kNone, "visc_jump"}),
          key("z_eta_jump", viscostuff.z_eta_jump, {0.228, 0.0},
              {"Lower and upper depth of the reduced layer", kDepth, kDepthNd, "visc_jump"}),
          key("impose_radial_visc", viscostuff.impose_radial_visc, false,
              {"Replace the law's viscosity, cell layer by cell layer, by the radial profile of file planet_visc_name",
               kNone, kNone, "phase_changes off, visc_jump off"}),
          key("planet_visc_name", viscostuff.planet_visc_name, 100, "visc_Venus.txt",
              {"Profile file: per line the log10 of the viscosity in Pa s and the depth in km (non-dimensional run), "
               "or the viscosity and the depth in m as they stand (dimensional run), from the top down",
               kNone, kNone, "impose_radial_visc"}),
          key("eta_scale", viscostuff.eta_scale, 1e21,
              {"Viscosity by which the profile's values are divided in a non-dimensional run, and by which "
               "eta_scale_max is divided in either",
               kVisc, kVisc, "impose_radial_visc"}),
          key("eta_scale_max", viscostuff.eta_scale_max, 1e25,
              {"The profile above its first depth is eta_scale_max / eta_scale", kVisc, kVisc, "impose_radial_visc"}),
          key("rheological_transition_solid", viscostuff.rheological_transition_solid, false,
              {"The solid mixture changes from the load-bearing (arithmetic) to the interconnected-weak-phase "
               "(harmonic) mean as the weak phase grows past rheological_threshold_weak_phase",
               kNone, kNone, "phase_dep_eeta"}),
          key("rheological_threshold_weak_phase", viscostuff.rheological_threshold_weak_phase, 0.3,
              {"Volume fraction of the weak phase at which that change happens", kNone, kNone,
               "rheological_transition_solid"}),
          key("melt_phase_has_solid_viscosity", viscostuff.melt_phase_has_solid_viscosity, false,
              {"The melt phase systems take the solid's viscosity in the mixture", kNone, kNone,
               "melting, melt_phase_systems and phase_dep_eeta"}),
      }};
}

}  // namespace orv::params
