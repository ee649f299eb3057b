// What the keys of group viscosity mean, in the order of its key table.
#include "params/key_docs.hpp"

namespace orv::params {

namespace {

// Units shared by many keys of the group.
constexpr const char* kVisc = "Pa s";
// Non-dimensional partner of kVisc: the two are passed side by side, so one row serves both kinds
// of run. With a reference viscosity of 1e21 Pa s, for example, an eta_max of 1e5 stands for 1e26
// Pa s. Three kinds of row depart from the pair and should stay that way: eta0 spells out that it
// is always 1, eta_scale and eta_scale_max give kVisc in both columns because they stay in Pa s in
// either run, and the deta_* contrasts of the composition laws carry texts of their own because
// they are viscosities only under law 6 and plain factors otherwise.
constexpr const char* kViscNd = "multiples of the reference viscosity";
// Used for horizontal extents as well as depths: weak_dx is measured from a side wall but is given
// in the same unit as weak_dz, d0_eta or strong_dz. The depths in the file named by
// planet_visc_name are not covered by this constant; that row states their unit in its own text,
// because it is km in a non-dimensional run and m in a dimensional one.
constexpr const char* kDepth = "m";
// The divisor is the mantle depth for horizontal lengths too, so weak_dx is not a fraction of the
// width of the domain. For a mantle 2.89e6 m deep, a value of 0.1 means 289 km. In weak_dz the
// sign acts as a switch: zero or a negative value asks for weak zones through the whole depth, and
// exactly -1 restricts them to the x = 0 wall, so there the number is not a length in either unit
// system.
constexpr const char* kDepthNd = "fraction of the mantle depth";
// Serves both reference temperatures (t0_eta, t0_tmean) and the offset ts_eta, which is added to
// the temperature inside the laws. Coefficients per kelvin, such as e_eta_tmean or e_eta under law
// 2, must not use it: they scale with the inverse and write their units out in the row.
constexpr const char* kTemp = "K";
// With a temperature scale of 2500 K, for example, a difference of 1600 K is written 0.64. A
// coefficient per temperature goes the other way, by multiplication: 0.004 per K becomes 0.004 x
// 2500 = 10, which is why such rows say 1/temperature scale instead of using this text.
constexpr const char* kTempNd = "fraction of the temperature scale";
// For the stresses of the flow: stress0_eta, the zero-pressure yield stresses and the cohesions,
// both the general ones and those of each material. The pressure pdecay_v is also in Pa but writes
// its units out, because its non-dimensional scale is density x gravity x mantle depth and not the
// stress scale below; pairing it with kStressNd would document a wrong conversion.
constexpr const char* kStress = "Pa";
// Worked example: a reference viscosity of 1e21 Pa s, a diffusivity of 1e-6 m^2/s and a depth of
// 2.89e6 m give a scale of 1e15 / 8.35e12, about 120 Pa. A yield stress of 1e8 Pa is then about
// 8.35e5 in a non-dimensional run, so large numbers are normal for these keys. Because the scale
// contains the reference viscosity, the same non-dimensional yield stress stands for a different
// stress in Pa as soon as that viscosity changes.
constexpr const char* kStressNd = "multiples of the stress scale (reference viscosity x diffusivity / depth^2)";
// Stands in both unit columns for switches, law numbers, counts, names and pure ratios, whose
// value reads the same in a dimensional and a non-dimensional run. The pressure increases of the
// yield stress (dstressy_*) and the friction coefficients belong here because they are a stress
// per pressure, Pa over Pa. A key whose unit depends on the chosen law, such as e_eta, says so in
// its own text, naming the laws for which there is no unit.
constexpr const char* kNone = "none";

// Plasticity keys of one material.
constexpr const char* kYieldNeeds = "plasticity, c_dependent_yieldpars and that material's switch";

}  // namespace

// Returns the group's text followed by one row per key: name, meaning, dimensional unit,
// non-dimensional unit, and the settings under which the key matters. The fields are matched by
// position and all are strings, so two swapped units would still compile. Adjacent literals are
// joined into one, hence the space at the end of each broken piece; a comma lost between two
// literals would merge two fields. Some rows lean on others: the etalaw_* rows refer to the
// choices listed at etalaw_archean, the stressy_* rows to stressy_eta, and wordings such as "that
// factor" or "the keys below" to their neighbours.
GroupDoc key_docs_viscosity() {
  return {
      "The rheology: which viscosity law, its activation parameters per creep mechanism, phase layer and "
      "phase system, the cut-offs, the factors of composition and melt, plastic yielding, imposed weak and "
      "strong zones and radial profiles, how viscosities are averaged onto the staggered grid and the outer "
      "iteration that makes stress-dependent viscosity consistent with the flow. Arrays of bounds (1:2,1:5,1:8) are "
      "indexed by creep mechanism (1 diffusion, 2 dislocation), layer of a phase system (1 the deepest) and "
      "phase system (numbered by the sys_* keys of group phase); (1:5,1:8) by layer and phase system. Without "
      "phase_dep_eeta only the entries of layer 1 of system 1 are used. In a dimensional run the gas constant "
      "is 8.3144598 J/(mol K); in a non-dimensional run it is 1 and eta0 is set to 1.",
      {
          {"ietalaw",
           "Viscosity law: 0 constant eta0; 1 Arrhenius exp((E+pV)/(R T')) with T' = T + ts_eta - top "
           "temperature; 2 exponential exp(-E (T-t0_eta) + V (p-p0)); 3 homologous exp(E Tsolidus/T); 4 "
           "exp(E/(R T') + V (p-p0)); 5 exp(E/(T+ts_eta) - E/(ts_eta+0.5)); 6 a fixed fit in temperature; 7 "
           "eta_max above depth d0_eta, 1 below; any other value ends the run",
           kNone, kNone, ""},
          {"e_eta",
           "Activation energy per mechanism, layer and system (laws 1 and 4); the temperature coefficient "
           "(law 2), homologous coefficient (law 3) or temperature constant (law 5)",
           "J/mol (laws 1, 4); 1/K (law 2); none (law 3); K (law 5)",
           "gas constant x temperature scale (laws 1, 4); 1/temperature scale (law 2); none (law 3); "
           "fraction of the temperature scale (law 5)",
           "ietalaw 1 to 5"},
          {"v_eta",
           "Activation volume per mechanism, layer and system (law 1); the pressure coefficient about the "
           "reference pressure (laws 2 and 4)",
           "m^3/mol (law 1); 1/Pa (laws 2, 4)",
           "gas constant x temperature scale / (density x gravity x mantle depth) (law 1); "
           "1/(density x gravity x mantle depth) (laws 2, 4)",
           "ietalaw 1, 2 or 4"},
          {"pdecay_v", "Pressure over which the activation volume decays by a factor e: V exp(-p/pdecay_v)", "Pa",
           "multiples of density x gravity x mantle depth", "pressuredepvact"},
          {"ts_eta",
           "Temperature offset of the laws: laws 1 and 4 take T + ts_eta - topt_val as absolute temperature, law "
           "5 T + ts_eta; a negative value takes topt_val",
           kTemp, kTempNd, "ietalaw 1, 4 or 5"},
          {"n_eta",
           "Stress exponent of dislocation creep per layer and system; when no entry exceeds 1 dislocation "
           "creep is switched off",
           kNone, kNone, "dislocation_creep"},
          {"eta0",
           "Reference viscosity: the viscosity of law 0, and of laws 1 to 4 at the reference temperature and "
           "depth; it also scales the printed Stokes residuals",
           kVisc, "always 1 (the reference viscosity itself)", ""},
          {"t0_eta", "Reference temperature at which laws 1 to 4 give eta0", kTemp, kTempNd, "ietalaw 1 to 4"},
          {"d0_eta",
           "Reference depth at which laws 1 to 4 give eta0 (it fixes the reference pressure); with law 7 the "
           "depth above which the viscosity is eta_max",
           kDepth, kDepthNd, "ietalaw 1 to 4 or 7"},
          {"stress0_eta",
           "Reference stress of dislocation creep per layer and system: its viscosity is multiplied by "
           "(stress/stress0_eta)^(1-n_eta)",
           kStress, kStressNd, "dislocation_creep"},
          {"deta_p",
           "Viscosity factor per layer and system: with phase_dep_eeta the factor of that phase layer; "
           "otherwise the factor applied below transition j of system s; with the thermodynamic tables "
           "(perplex_properties) the factors of system 1 by the depth bands of transition_depth_gs",
           kNone, kNone, "phase_changes or perplex_properties"},
          {"deta_p_correct_jumps",
           "Apply each deta_p jump at the temperature and depth of its own phase change instead of at the "
           "reference temperature and depth",
           kNone, kNone, "phase_dep_eeta"},
          {"diffusion_creep", "Include diffusion creep (at least one of the two mechanisms must be on)", kNone,
           kNone, ""},
          {"dislocation_creep",
           "Include dislocation creep (stress-dependent; turns on the outer viscosity iteration)", kNone, kNone,
           ""},
          {"eta_max", "Upper viscosity cut-off (also the viscosity of law 7 above d0_eta)", kVisc,
           kViscNd, ""},
          {"eta_min", "Lower viscosity cut-off", kVisc, kViscNd, ""},
          {"eta_minmax_depthmax", "The cut-offs apply only shallower than this depth; unset means everywhere",
           kDepth, kDepthNd, ""},
          {"deta_basalt", "Viscosity contrast of basalt in its composition law (set to 1 with phase_dep_eeta)",
           "none (Pa s with etalaw_basalt 6)", "none (reference viscosity with etalaw_basalt 6)",
           "basalt_harzburgite"},
          {"deta_ccrust",
           "Viscosity contrast of continental crust in its composition law (set to 1 with phase_dep_eeta)",
           "none (Pa s with etalaw_ccrust 6)", "none (reference viscosity with etalaw_ccrust 6)",
           "continental_crust, or cont_tracers with cont_crust"},
          {"deta_primordial",
           "Viscosity contrast of primordial material in its composition law (set to 1 with phase_dep_eeta)",
           "none (Pa s with etalaw_primordial 6)", "none (reference viscosity with etalaw_primordial 6)",
           "primordial_layer"},
          {"deta_metal", "Viscosity contrast of metal in its composition law (set to 1 with phase_dep_eeta)",
           "none (Pa s with etalaw_metal 6)", "none (reference viscosity with etalaw_metal 6)", "metal"},
          {"deta_water", "Viscosity contrast of water content in its composition law",
           "none (Pa s with etalaw_water 6)", "none (reference viscosity with etalaw_water 6)",
           "traceelement_water"},
          {"deta_archean",
           "Viscosity contrast of Archean crust in its composition law (set to 1 with phase_dep_eeta)",
           "none (Pa s with etalaw_archean 6)", "none (reference viscosity with etalaw_archean 6)",
           "cont_tracers"},
          {"deta_proterozoic",
           "Viscosity contrast of Proterozoic crust in its composition law (set to 1 with phase_dep_eeta)",
           "none (Pa s with etalaw_proterozoic 6)", "none (reference viscosity with etalaw_proterozoic 6)",
           "cont_tracers with proterozoic_belts or proterozoic_sutures"},
          {"deta_phanerozoic",
           "Viscosity contrast of Phanerozoic crust in its composition law (set to 1 with phase_dep_eeta)",
           "none (Pa s with etalaw_phanerozoic 6)", "none (reference viscosity with etalaw_phanerozoic 6)",
           "cont_tracers with phanerozoic_belts or phanerozoic_sutures"},
          {"etalaw_archean",
           "Composition law of Archean crust (c its fraction, c0 its c0eta, D its deta): 0, 7, 8 none; 1 "
           "D^(c-c0); 2 linear (1-c+cD)/(1-c0+c0 D); 3 D^(-1/2) at c 0, 1 at c0, D^(1/2) at c 1; 4 as 2 where "
           "c >= c0; 5 towards eta_air (air); 6 viscosity D where c > c0; other values end the run",
           kNone, kNone, "cont_tracers"},
          {"etalaw_proterozoic", "Composition law of Proterozoic crust, choices as etalaw_archean", kNone, kNone,
           "cont_tracers with proterozoic_belts or proterozoic_sutures"},
          {"etalaw_phanerozoic", "Composition law of Phanerozoic crust, choices as etalaw_archean", kNone, kNone,
           "cont_tracers with phanerozoic_belts or phanerozoic_sutures"},
          {"etalaw_basalt", "Composition law of basalt, choices as etalaw_archean", kNone, kNone,
           "basalt_harzburgite"},
          {"etalaw_ccrust", "Composition law of continental crust, choices as etalaw_archean", kNone, kNone,
           "continental_crust, or cont_tracers with cont_crust"},
          {"etalaw_metal", "Composition law of metal, choices as etalaw_archean", kNone, kNone, "metal"},
          {"etalaw_melt",
           "Melt law: 1 factor deta_melt where melt is present or the temperature reaches the solidus; 2 factor "
           "deta_melt^(melt fraction); other values end the run",
           kNone, kNone, "eta_melt"},
          {"etalaw_primordial", "Composition law of primordial material, choices as etalaw_archean", kNone, kNone,
           "primordial_layer"},
          {"etalaw_water", "Composition law of water content, choices as etalaw_archean", kNone, kNone,
           "traceelement_water"},
          {"c0eta_basalt",
           "Reference basalt fraction of its composition law (harzburgite takes 1 minus it)", kNone, kNone,
           "basalt_harzburgite"},
          {"c0eta_ccrust", "Reference continental-crust fraction of its composition law", kNone, kNone,
           "continental_crust, or cont_tracers with cont_crust"},
          {"c0eta_primordial", "Reference primordial-material fraction of its composition law", kNone, kNone,
           "primordial_layer"},
          {"c0eta_metal", "Reference metal fraction of its composition law", kNone, kNone, "metal"},
          {"c0eta_water", "Reference water content of its composition law", kNone, kNone, "traceelement_water"},
          {"c0eta_archean", "Reference Archean-crust fraction of its composition law", kNone, kNone,
           "cont_tracers"},
          {"c0eta_proterozoic", "Reference Proterozoic-crust fraction of its composition law", kNone, kNone,
           "cont_tracers with proterozoic_belts or proterozoic_sutures"},
          {"c0eta_phanerozoic", "Reference Phanerozoic-crust fraction of its composition law", kNone, kNone,
           "cont_tracers with phanerozoic_belts or phanerozoic_sutures"},
          {"weak_line",
           "Impose weak zones, where the viscosity is capped at weak_eta: along the side walls down to weak_dz, or "
           "through the whole depth when weak_dz <= 0",
           kNone, kNone, ""},
          {"weak_dx",
           "Horizontal extent of the weak zones from each side wall; also the width of the weak fault of "
           "tracers_weakfault",
           kDepth, kDepthNd, "weak_line or tracers_weakfault"},
          {"weak_dz",
           "Depth of the weak zones; zero or negative makes them reach through the whole depth (exactly -1: at "
           "the x = 0 wall only); also the depth of the weak fault of tracers_weakfault",
           kDepth, kDepthNd, "weak_line or tracers_weakfault"},
          {"weak_eta",
           "Viscosity cap inside the weak zones (with weak_dz <= 0 the cap rises tenfold per cell beyond them)",
           kVisc, kViscNd, "weak_line"},
          {"strong_cont_rafts",
           "Make the mantle under each continental raft, down to strong_dz, at least strong_eta viscous", kNone,
           kNone, "cont_rafts"},
          {"strong_eta", "Least viscosity under the continental rafts", kVisc, kViscNd,
           "strong_cont_rafts and cont_rafts"},
          {"strong_dz", "Depth to which the rafts are made strong", kDepth, kDepthNd,
           "strong_cont_rafts and cont_rafts"},
          {"vertonly_eta", "Keep only the layer mean of the viscosity (variations with depth only)", kNone, kNone,
           ""},
          {"horzonly_eta", "Divide the viscosity by its layer mean (lateral variations only)", kNone, kNone,
           "vertonly_eta off"},
          {"plasticity",
           "Include plastic yielding: where the stress would exceed the yield stress, the viscosity is lowered "
           "to yield stress / (2 x strain rate); turns on the outer viscosity iteration",
           kNone, kNone, ""},
          {"c_dependent_yieldpars",
           "Yield parameters per material (the keys below): the yield stress is the geometric mean over the "
           "bulk composition fields",
           kNone, kNone, "plasticity, and composition or tracers"},
          {"stressy_eta",
           "Yield stress at zero pressure; the yield stress is the smaller of stressy_eta + dstressy_eta_dp p "
           "and cohesion_eta + frictioncoeff_eta p; unset means no limit from this branch",
           kStress, kStressNd, "plasticity"},
          {"dstressy_eta_dp", "Increase of that yield stress with pressure", kNone, kNone, "plasticity"},
          {"cohesion_eta", "Cohesion of the frictional yield stress cohesion_eta + frictioncoeff_eta p", kStress,
           kStressNd, "plasticity"},
          {"frictioncoeff_eta", "Friction coefficient of the frictional yield stress", kNone, kNone, "plasticity"},
          {"stressy_basalt", "Yield stress of basalt at zero pressure (as stressy_eta)", kStress, kStressNd,
           kYieldNeeds},
          {"dstressy_basalt", "Pressure increase of the yield stress of basalt", kNone, kNone, kYieldNeeds},
          {"cohesion_basalt", "Cohesion of basalt", kStress, kStressNd, kYieldNeeds},
          {"frictioncoeff_basalt", "Friction coefficient of basalt", kNone, kNone, kYieldNeeds},
          {"stressy_ccrust", "Yield stress of continental crust at zero pressure (as stressy_eta)", kStress,
           kStressNd, kYieldNeeds},
          {"dstressy_ccrust", "Pressure increase of the yield stress of continental crust", kNone, kNone,
           kYieldNeeds},
          {"cohesion_ccrust", "Cohesion of continental crust", kStress, kStressNd, kYieldNeeds},
          {"frictioncoeff_ccrust", "Friction coefficient of continental crust", kNone, kNone, kYieldNeeds},
          {"stressy_archean", "Yield stress of Archean crust at zero pressure (as stressy_eta)", kStress,
           kStressNd, kYieldNeeds},
          {"dstressy_archean", "Pressure increase of the yield stress of Archean crust", kNone, kNone, kYieldNeeds},
          {"cohesion_archean", "Cohesion of Archean crust", kStress, kStressNd, kYieldNeeds},
          {"frictioncoeff_archean", "Friction coefficient of Archean crust", kNone, kNone, kYieldNeeds},
          {"stressy_proterozoic", "Yield stress of Proterozoic crust at zero pressure (as stressy_eta)", kStress,
           kStressNd, kYieldNeeds},
          {"dstressy_proterozoic", "Pressure increase of the yield stress of Proterozoic crust", kNone, kNone,
           kYieldNeeds},
          {"cohesion_proterozoic", "Cohesion of Proterozoic crust", kStress, kStressNd, kYieldNeeds},
          {"frictioncoeff_proterozoic", "Friction coefficient of Proterozoic crust", kNone, kNone, kYieldNeeds},
          {"stressy_phanerozoic", "Yield stress of Phanerozoic crust at zero pressure (as stressy_eta)", kStress,
           kStressNd, kYieldNeeds},
          {"dstressy_phanerozoic", "Pressure increase of the yield stress of Phanerozoic crust", kNone, kNone,
           kYieldNeeds},
          {"cohesion_phanerozoic", "Cohesion of Phanerozoic crust", kStress, kStressNd, kYieldNeeds},
          {"frictioncoeff_phanerozoic", "Friction coefficient of Phanerozoic crust", kNone, kNone, kYieldNeeds},
          {"stressy_metal", "Yield stress of metal at zero pressure (as stressy_eta)", kStress, kStressNd,
           kYieldNeeds},
          {"dstressy_metal", "Pressure increase of the yield stress of metal", kNone, kNone, kYieldNeeds},
          {"cohesion_metal", "Cohesion of metal", kStress, kStressNd, kYieldNeeds},
          {"frictioncoeff_metal", "Friction coefficient of metal", kNone, kNone, kYieldNeeds},
          {"stressy_primordial", "Yield stress of primordial material at zero pressure (as stressy_eta)", kStress,
           kStressNd, kYieldNeeds},
          {"dstressy_primordial", "Pressure increase of the yield stress of primordial material", kNone, kNone,
           kYieldNeeds},
          {"cohesion_primordial", "Cohesion of primordial material", kStress, kStressNd, kYieldNeeds},
          {"frictioncoeff_primordial", "Friction coefficient of primordial material", kNone, kNone, kYieldNeeds},
          {"d_etalaw", "Read and echoed; not used by the model", kNone, kNone, ""},
          {"rheal_law", "Read and echoed; not used by the model", kNone, kNone, ""},
          {"e_rh", "Read and echoed; not used by the model", kNone, kNone, ""},
          {"f_eta", "Read and echoed; not used by the model", kNone, kNone, ""},
          {"eta_melt", "Multiply the viscosity by a melt factor (etalaw_melt, deta_melt)", kNone, kNone, ""},
          {"deta_melt",
           "Viscosity factor of melt; set to 1 when the melt phase systems carry the melt viscosity and "
           "etalaw_melt is not 1",
           kNone, kNone, "eta_melt"},
          {"mean_t_eta",
           "Multiply the whole viscosity field by exp(-(Tmean - t0_tmean) e_eta_tmean), Tmean the mass-weighted "
           "mean temperature",
           kNone, kNone, ""},
          {"t0_tmean", "Mean temperature at which that factor is 1", kTemp, kTempNd, "mean_t_eta"},
          {"e_eta_tmean", "Temperature coefficient of that factor", "1/K", "1/temperature scale", "mean_t_eta"},
          {"eta_conv",
           "The outer viscosity iteration of each Stokes solve (also of the geoid kernels) stops when the rms "
           "relative viscosity change falls to this",
           kNone, kNone, "dislocation_creep or plasticity"},
          {"alpha_eta",
           "Relaxation of each outer viscosity update: new^alpha_eta x old^(1-alpha_eta) (1 takes the new "
           "viscosity)",
           kNone, kNone, "dislocation_creep or plasticity"},
          {"maxits_eta", "Most outer viscosity iterations per Stokes solve", kNone, kNone,
           "dislocation_creep or plasticity"},
          {"aniso_visc_shear",
           "Coarse multigrid levels keep a shear viscosity of their own for each momentum equation instead of "
           "one per edge",
           kNone, kNone, ""},
          {"aniso_visc_normal",
           "Coarse levels also keep a normal viscosity of their own per direction (cleared without "
           "aniso_visc_shear)",
           kNone, kNone, "aniso_visc_shear"},
          {"visc_interp_law",
           "Mean that carries cell viscosities to the cell edges: 'a' arithmetic, 'g' geometric, 'h' harmonic; "
           "another letter ends the run",
           kNone, kNone, ""},
          {"phase_dep_eeta",
           "Every layer of every phase system has its own law parameters and the viscosity is mixed over the "
           "phases present; the deta_* of bulk materials (not deta_water) are then set to 1",
           kNone, kNone, "phase_changes"},
          {"eta_air", "Viscosity of the air layer (composition law 5); set to 0 with free_surface_duretz", kVisc,
           kViscNd, "air_layer"},
          {"pressuredeprheology",
           "The laws and the yield stress take the pressure of the flow solution instead of depth x gravity x "
           "density",
           kNone, kNone, "total_pressure"},
          {"pressuredepvact", "Activation volume decays with pressure over pdecay_v", kNone, kNone,
           "ietalaw 1 and pressuredeprheology"},
          {"rafromrheolpref", "Read and echoed; not used by the model", kNone, kNone, ""},
          {"rheopref",
           "Strain-rate prefactors of the creep laws that grain-size evolution uses (only (1,4,1) and (2,4,1) "
           "are read, both must be positive); computed by the calibration with renormrheoparstoanticipategs",
           "1/(Pa s) x µm^grainsize_n_eta (diffusion); 1/(Pa^n_eta s) (dislocation)",
           "n/a (dimensional runs only)", "track_grainsize"},
          {"visc_jump",
           "Divide the viscosity by dzeta between the depths z_eta_jump(2) and z_eta_jump(1), rescaled to keep "
           "the volume mean",
           kNone, kNone, "phase_changes off"},
          {"dzeta", "Viscosity reduction factor of that layer", kNone, kNone, "visc_jump"},
          {"z_eta_jump", "Lower and upper depth of the reduced layer", kDepth, kDepthNd, "visc_jump"},
          {"impose_radial_visc",
           "Replace the law's viscosity, cell layer by cell layer, by the radial profile of file "
           "planet_visc_name",
           kNone, kNone, "phase_changes off, visc_jump off"},
          {"planet_visc_name",
           "Profile file: per line the log10 of the viscosity in Pa s and the depth in km (non-dimensional run), "
           "or the viscosity and the depth in m as they stand (dimensional run), from the top down",
           kNone, kNone, "impose_radial_visc"},
          {"eta_scale",
           "Viscosity by which the profile's values are divided in a non-dimensional run, and by which "
           "eta_scale_max is divided in either",
           kVisc, kVisc, "impose_radial_visc"},
          {"eta_scale_max", "The profile above its first depth is eta_scale_max / eta_scale", kVisc, kVisc,
           "impose_radial_visc"},
          {"rheological_transition_solid",
           "The solid mixture changes from the load-bearing (arithmetic) to the interconnected-weak-phase "
           "(harmonic) mean as the weak phase grows past rheological_threshold_weak_phase",
           kNone, kNone, "phase_dep_eeta"},
          {"rheological_threshold_weak_phase", "Volume fraction of the weak phase at which that change happens",
           kNone, kNone, "rheological_transition_solid"},
          {"melt_phase_has_solid_viscosity", "The melt phase systems take the solid's viscosity in the mixture",
           kNone, kNone, "melting, melt_phase_systems and phase_dep_eeta"},
      }};
}

}  // namespace orv::params
