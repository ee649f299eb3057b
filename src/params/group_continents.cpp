// Parameter group continents: rigid rafts or tracer continents, belts and
// sutures, and the temperature-continent correlation analysis.
#include "params/param_table.hpp"
#include "state/contstuff.hpp"

namespace orv::params {

// Gathers the keys of two kinds of continents that cannot be combined, plus those of the
// correlation analysis, in a single record. The condition string of each key tells which kind
// reads it: cont_biot and rafts_move belong to rafts, while the belts, sutures and tapered edges
// belong to tracer continents, and ncont, cont_radius and cont_startpos serve both. A change to
// one of the shared keys has to be checked against both kinds and against continental_crust, which
// reads them too.
ParamGroup group_continents() {
  // The reference leads to the record that the whole program shares. Several flags in it are
  // changed after reading: the belt, suture and cont_crust flags are cleared without cont_tracers,
  // and rafts_move is set when ncont is above 1. The record may therefore differ from the
  // parameter file, and an echo shows what the record holds at that moment.
  auto& r = writable(contstuff);
  // Belts and sutures need two settings, since their widths default to 0: a flag such as
  // proterozoic_belts without w_belt_prot gives belts of no width. In cont_startpos the coordinate
  // index comes first, so (2,3) is the second coordinate of continent 3. suture_fraction is tested
  // from its second entry: with {0.5, 0.2} a draw of 0.1 is Phanerozoic, 0.4 Proterozoic and 0.7
  // Archean, while the default -1.0 rules Phanerozoic out for draws from 0 upwards. Depth pairs go
  // deeper first: for a domain 2890 km deep, z_temp spans about 350 to 249 km and z_comp about 50
  // km to the top.
  return {
      "continents",
      "Continents, of one of two kinds, and the temperature-continent correlation. Rigid rafts (switch `cont_rafts`, "
      "one block only) sit on the top wall, change its temperature and velocity rules beneath them and may move with "
      "the flow. Continents on tracers (switch `cont_tracers`, which turns `tracers` on) are built as Archean cratons "
      "with optional crust, belts and sutures, each a composition of its own; they are placed only when `imode_tra` "
      "(group tracersin) is 'continents': with another `imode_tra` the run prints \"Tracers track Archean cratons\" "
      "but places no continent. The two kinds cannot be combined. Sizes and positions are horizontal coordinates: "
      "lengths in a box (metres in a dimensional run, fractions of the mantle depth in a non-dimensional one), angles "
      "in radians on a sphere or annulus. The depths of the continental layers are keys of group tracersin "
      "(`d_archean`, `d_ccrust`, `d_proterozoic`, `d_phanerozoic`), as are their buoyancies (`b_archean`, ...).",
      {key("ncont", r.ncont, 1,
           {"Number of continents, at most 16 (rafts need at least 1); 'Earth' continents take their number from the "
            "polygon file instead",
            "none", "none", "cont_rafts, or cont_tracers with imode_tra 'continents', or continental_crust"}),
       key("cont_radius", r.cont_radius, {0.1},
           {"Half-width of each continent (1 to 16): half the length of an interval in 2-D, half the side of a square "
            "in a 3-D box (the radius of a disc for `continental_crust`), the angular radius of a cap on a sphere",
            "m in a box, radians on a sphere or annulus",
            "fraction of the mantle depth in a box, radians on a sphere or annulus",
            "cont_rafts, or cont_tracers with imode_tra 'continents', or continental_crust"}),
       key("cont_startpos", r.cont_startpos, {0.5},
           {"Centre of each continent (first index: the two horizontal coordinates, second: the continent): the start "
            "of each raft, the centres of tracer continents with `distribution_mode` 'manual', and the centres of the "
            "`continental_crust` continents",
            "m in a box, radians on a sphere or annulus",
            "fraction of the mantle depth in a box, radians on a sphere or annulus",
            "cont_rafts; cont_tracers with imode_tra 'continents' and distribution_mode 'manual'; or "
            "continental_crust"}),
       key("cont_offsetplot", r.cont_offsetplot, true,
           {"Images follow a fixed raft and mark rafts at their current place (true) or at their start position "
            "(false)",
            "none", "none", "cont_rafts"}),
       key("rafts_move", r.rafts_move, false,
           {"Rafts move with the mean flow beneath them (false: a single raft holds the surface beneath it at rest); "
            "set true with a warning when `ncont` > 1",
            "none", "none", "cont_rafts"}),
       key("cont_collideaction", r.cont_collideaction, 10, "ignore",
           {"What rafts that meet do: 'ignore', 'lock' (they move on together) or 'merge' (they become one raft); "
            "other values act as 'ignore'",
            "none", "none", "cont_rafts, rafts_move, periodic x side"}),
       key("cont_biot", r.cont_biot, 1000000.0,
           {"Biot number of the top temperature under a raft, per unit length: large values hold the top temperature, "
            "small ones give no heat flux through the raft",
            "1/m", "per mantle depth", "cont_rafts"}),
       key("cont_thickness", r.cont_thickness, 100000.0,
           {"Thickness of the continental crust that `continental_crust` places within `cont_radius` of each "
            "`cont_startpos` (the default is a dimensional value)",
            "m", "fraction of the mantle depth", "continental_crust (tracersin), cont_crust off"}),
       key("imode_cont", r.imode_cont, 12, "simple",
           {"Arrangement of tracer continents: 'Earth' (plate polygons from the file `polygon_name`; needs a spherical "
            "run); on the Yin-Yang shell with `distribution_mode` 'auto' one of 'simple' (1 continent), 'bipolar' (2), "
            "'circle' (4) or 'octaeder' (6), another value ending the run; other geometries ignore it and spread the "
            "continents evenly",
            "none", "none", "cont_tracers, imode_tra 'continents'"}),
       key("tapered_edges", r.tapered_edges, false,
           {"Tracer continents have sloping margins, at `taper_angle` from the vertical", "none", "none",
            "cont_tracers, imode_tra 'continents'"}),
       key("taper_angle", r.taper_angle, 0.0,
           {"Angle of the sloping continental margins from the vertical", "radians", "radians",
            "cont_tracers, imode_tra 'continents', tapered_edges"}),
       key("cont_crust", r.cont_crust, false,
           {"Tracer continents carry continental crust down to `d_ccrust` (a composition of its own; not together with "
            "`continental_crust`); cleared without `cont_tracers`",
            "none", "none", "cont_tracers, imode_tra 'continents'"}),
       key("proterozoic_belts", r.proterozoic_belts, false,
           {"Tracer continents have Proterozoic belts of width `w_belt_prot` along their edges, down to "
            "`d_proterozoic`; cleared without `cont_tracers`",
            "none", "none", "cont_tracers, imode_tra 'continents'"}),
       key("phanerozoic_belts", r.phanerozoic_belts, false,
           {"Tracer continents have Phanerozoic belts of width `w_belt_phan` along their edges, down to "
            "`d_phanerozoic`; cleared without `cont_tracers`",
            "none", "none", "cont_tracers, imode_tra 'continents'"}),
       key("proterozoic_sutures", r.proterozoic_sutures, false,
           {"Tracer continents have `nsuture` Proterozoic sutures of width `w_suture_prot` across them, down to "
            "`d_proterozoic`; cleared without `cont_tracers`",
            "none", "none", "cont_tracers, imode_tra 'continents'"}),
       key("phanerozoic_sutures", r.phanerozoic_sutures, false,
           {"Tracer continents have `nsuture` Phanerozoic sutures of width `w_suture_phan` across them, down to "
            "`d_phanerozoic`; cleared without `cont_tracers`",
            "none", "none", "cont_tracers, imode_tra 'continents'"}),
       key("distribution_mode", r.distribution_mode, 6, "auto",
           {"Placement of tracer continents: 'auto' (spread evenly, or the `imode_cont` arrangement on the Yin-Yang "
            "shell) or 'manual' (centres from `cont_startpos`)",
            "none", "none", "cont_tracers, imode_tra 'continents', imode_cont not 'Earth'"}),
       key("nsuture", r.nsuture, 1,
           {"Number of evenly spaced sutures across each continent along each horizontal direction; a cap on a sphere "
            "has one (a cross through its centre) and more ends the run",
            "none", "none", "cont_tracers, imode_tra 'continents', proterozoic_sutures or phanerozoic_sutures"}),
       key("polygon_name", r.polygon_name, 30, "polygon",
           {"Name of the file of continent polygons that 'Earth' continents are read from", "none", "none",
            "cont_tracers, imode_cont 'Earth'"}),
       key("patchy_conts", r.patchy_conts, false,
           {"On a spherical shell (not Yin-Yang) continents are squares in the grid coordinates instead of caps; set "
            "true in a 3-D box and false on the Yin-Yang shell",
            "none", "none", "cont_tracers, imode_tra 'continents', 3-D spherical shell"}),
       key("cont_surf_frac", r.cont_surf_frac, 0.3, {"Read and echoed; not used by the model", "none", "none", ""}),
       key("w_belt_prot", r.w_belt_prot, 0.0,
           {"Width of the Proterozoic belts along the continent edges (no built-in default: 0)",
            "m in a box, radians on a sphere or annulus",
            "fraction of the mantle depth in a box, radians on a sphere or annulus",
            "proterozoic_belts"}),  // starts at zero: no built-in default
       key("w_belt_phan", r.w_belt_phan, 0.0,
           {"Width of the Phanerozoic belts along the continent edges (no built-in default: 0)",
            "m in a box, radians on a sphere or annulus",
            "fraction of the mantle depth in a box, radians on a sphere or annulus",
            "phanerozoic_belts"}),  // starts at zero: no built-in default
       key("w_suture_prot", r.w_suture_prot, 0.0,
           {"Width of the Proterozoic sutures (no built-in default: 0)", "m in a box, radians on a sphere or annulus",
            "fraction of the mantle depth in a box, radians on a sphere or annulus",
            "proterozoic_sutures"}),  // starts at zero: no built-in default
       key("w_suture_phan", r.w_suture_phan, 0.0,
           {"Width of the Phanerozoic sutures (no built-in default: 0)", "m in a box, radians on a sphere or annulus",
            "fraction of the mantle depth in a box, radians on a sphere or annulus",
            "phanerozoic_sutures"}),  // starts at zero: no built-in default
       key("random_sutures", r.random_sutures, false,
           {"'Earth' continents take the age of each column (or point, with `threed_sutures`) at random by "
            "`suture_fraction` instead of from the polygon numbers",
            "none", "none", "cont_tracers, imode_cont 'Earth'"}),
       key("suture_fraction", r.suture_fraction, {0.5, -1.0},
           {"The two shares of the random choice: a draw up to `suture_fraction(2)` is Phanerozoic, up to "
            "`suture_fraction(1)` Proterozoic, above it Archean",
            "none", "none", "random_sutures"}),
       key("threed_sutures", r.threed_sutures, false,
           {"The random age is drawn per point instead of per column; kept only with `random_sutures` and Proterozoic "
            "or Phanerozoic sutures",
            "none", "none", "cont_tracers, random_sutures, proterozoic_sutures or phanerozoic_sutures"}),
       key("fourier_coeff", r.fourier_coeff, false,
           {"At each frame, the correlation of temperature and continents by Fourier harmonics along y, written to "
            "\"_correlation.dat\"",
            "none", "none", "2-D y-z run, cont_tracers, ncont at least 1"}),
       key("n_harmonics", r.n_harmonics, 10,
           {"Number of Fourier harmonics of the correlation", "none", "none", "fourier_coeff"}),
       key("z_temp", r.z_temp, {0.121, 0.086},
           {"The two depths below the top (deeper first) that bound the temperature layer of the correlation",
            "fraction of the domain depth", "fraction of the domain depth", "fourier_coeff"}),
       key("z_comp", r.z_comp, {0.0173, 0.0},
           {"The two depths below the top (deeper first) that bound the continent layer of the correlation",
            "fraction of the domain depth", "fraction of the domain depth", "fourier_coeff"})}};
}

}  // namespace orv::params
