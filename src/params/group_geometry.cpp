// Keys of group geometry (record grid): shape, cell counts, extent, depth and
// vertical spacing of the domain.
#include "params/param_table.hpp"
#include "state/grid.hpp"

namespace orv::params {

// Collects what fixes the mesh: shape and cell counts, horizontal extent, depth and radius, and
// the refinement of the vertical spacing. Several keys are inputs that the shape may override. On
// the Yin-Yang grid nytot becomes 3 nxtot, so 32 cells in x give 96 in y whatever the file says,
// and aspect_ratio is set too. In curvilinear shapes the extents are cut to pi and 2 pi, so an
// aspect_ratio(2) of 7 ends as 6.283. Code that needs the final mesh must read the record after
// these adjustments.
ParamGroup group_geometry() {
  // As the local reference hides the record of the same name from its own initializer onwards, the
  // record has to be written orv::grid here. The unqualified name would refer to the reference
  // itself and fail to compile.
  auto& grid = writable(orv::grid);
  // Length units differ between keys. Box extents are in mantle depths even in a dimensional run,
  // so aspect_ratio 2 with the default depth is 5780 km, and wresl_ widths are fractions, 0.1
  // being 289 km. r_cmb is in metres there: 3480000 plus 2890000 puts the surface at 6370000 m,
  // while the default 1.19 is in mantle depths and puts it at 2.19. Refinement needs both a
  // suitable zspacing_mode and a dresl_ value other than 1. dresl_660 serves a lone phase
  // transition, the deeper of two or the middle of three. With 'cubic', dresl_surf 2 halves the
  // spacing at both walls relative to mid-depth.
  return {
      "geometry",
      "The shape of the domain (box, annulus, spherical patch or shell, Yin-Yang grid), its cell counts, its extent "
      "and depth, and the vertical spacing of the grid. nytot = 1 gives a two-dimensional x-z domain and nxtot = 1 a "
      "y-z domain. A full spherical annulus is shape 'spherical' with nxtot = 1 and aspect_ratio(2) = "
      "6.283185307179586 (2 pi; a larger value is cut to 2 pi with a warning); with nytot = 1 the 'spherical' shape is "
      "an axisymmetric slice in colatitude, whose aspect_ratio(1) is cut to pi. A 'cylindrical' shape with nytot = 1 "
      "and aspect_ratio(1) = 6.283185307179586 is a full cylinder.",
      {
          key("shape", grid.shape, 12, "cartesian",
              {"Shape of the domain: 'cartesian', 'cylindrical', 'axisymmetric', 'spherical', 'yinyang' or 'yin-yang' "
               "(or with a capital first letter); a 3-D 'spherical' shape covering the whole sphere becomes the "
               "Yin-Yang grid",
               "none", "none", ""}),
          key("nxtot", grid.nxtot, 32,
              {"Number of cells in x (colatitude in curvilinear shapes); 1 gives a y-z domain", "none", "none", ""}),
          key("nytot", grid.nytot, 32,
              {"Number of cells in y (longitude in curvilinear shapes); 1 gives an x-z domain; the Yin-Yang grid sets "
               "it to 3 nxtot",
               "none", "none", ""}),
          key("nztot", grid.nztot, 32, {"Number of cells in z (radius in curvilinear shapes)", "none", "none", ""}),
          key("aspect_ratio", grid.aspect_ratio, {1.0},
              {"Extent of the domain in x and y: in mantle depths in a box, in radians in curvilinear shapes (cut to "
               "pi in colatitude and 2 pi in longitude); set by the Yin-Yang grid",
               "mantle depths (box) or radians (curvilinear)", "mantle depths (box) or radians (curvilinear)", ""}),
          key("theta_position", grid.theta_position, 16, "default",
              {"Where a spherical patch or annulus lies in colatitude: 'default', 'pole', 'equator_centered' or "
               "'equator_start'",
               "none", "none", "shape spherical"}),
          key("zspacing_mode", grid.zspacing_mode, 20, "constant",
              {"Vertical spacing of the cells: 'constant', 'Chebyshev', 'cubic' (finer at both walls by dresl_surf), "
               "'function_tanh' or 'function_exp' (refined zones of the dresl_ and wresl_ keys)",
               "none", "none", ""}),
          key("dresl_topbot", grid.dresl_topbot, 1.0,
              {"Ratio of the grid density at the top to that at the bottom (1 uniform)", "none", "none",
               "zspacing_mode function_tanh or function_exp"}),
          key("d_dimensional", grid.d_dimensional, 2890000.0,
              {"Depth of the mantle (the domain) in a dimensional run; the length scale of output and depth-dependent "
               "laws in a non-dimensional run",
               "m", "m", ""}),
          key("d_dim_top", grid.d_dim_top, 0.0,
              {"Depth of the domain's top below the planet's surface, added to every depth used for the reference "
               "state, property tables, solidus and liquidus",
               "m", "m", ""}),
          key("anti_squeeze", grid.anti_squeeze, true,
              {"Correct the flow of a two-dimensional domain for the missing third dimension; cleared where it does "
               "not apply",
               "none", "none", "a 2-D domain"}),
          key("dresl_air", grid.dresl_air, 1.0,
              {"Refinement of the vertical spacing at the base of the air layer (1 none)", "none", "none",
               "zspacing_mode function_tanh or function_exp; air_layer"}),
          key("dresl_surf", grid.dresl_surf, 1.0,
              {"Refinement of the vertical spacing at the surface (1 none); with 'cubic' the spacing at both walls is "
               "1/dresl_surf of that at mid-depth",
               "none", "none", "zspacing_mode cubic, function_tanh or function_exp"}),
          key("dresl_cmb", grid.dresl_cmb, 1.0,
              {"Refinement of the vertical spacing at the bottom wall (1 none)", "none", "none",
               "zspacing_mode function_tanh or function_exp"}),
          key("dresl_ppv", grid.dresl_ppv, 1.0,
              {"Refinement at the deepest of three phase transitions of phase system 1 (1 none)", "none", "none",
               "zspacing_mode function_tanh or function_exp; phase_changes"}),
          key("dresl_660", grid.dresl_660, 1.0,
              {"Refinement at the middle of three phase transitions of phase system 1, the deeper of two, or the only "
               "one (1 none)",
               "none", "none", "zspacing_mode function_tanh or function_exp; phase_changes"}),
          key("dresl_400", grid.dresl_400, 1.0,
              {"Refinement at the shallowest of three phase transitions of phase system 1, or the shallower of two (1 "
               "none)",
               "none", "none", "zspacing_mode function_tanh or function_exp; phase_changes"}),
          key("wresl_air", grid.wresl_air, 0.1,
              {"Width of the refined zone at the base of the air layer", "fraction of the mantle depth",
               "fraction of the mantle depth", "dresl_air not 1"}),
          key("wresl_surf", grid.wresl_surf, 0.1,
              {"Width of the refined zone at the surface", "fraction of the mantle depth",
               "fraction of the mantle depth", "dresl_surf not 1"}),
          key("wresl_cmb", grid.wresl_cmb, 0.1,
              {"Width of the refined zone at the bottom wall", "fraction of the mantle depth",
               "fraction of the mantle depth", "dresl_cmb not 1"}),
          key("wresl_ppv", grid.wresl_ppv, 0.1,
              {"Width of the refined zone of dresl_ppv", "fraction of the mantle depth", "fraction of the mantle depth",
               "dresl_ppv not 1"}),
          key("wresl_660", grid.wresl_660, 0.1,
              {"Width of the refined zone of dresl_660", "fraction of the mantle depth", "fraction of the mantle depth",
               "dresl_660 not 1"}),
          key("wresl_400", grid.wresl_400, 0.1,
              {"Width of the refined zone of dresl_400", "fraction of the mantle depth", "fraction of the mantle depth",
               "dresl_400 not 1"}),
          key("r_cmb", grid.r_cmb, 1.19,
              {"Radius of the bottom (core-mantle) wall; the surface radius is r_cmb plus the mantle depth (Earth: "
               "3480000 m, or 1.2042 mantle depths)",
               "m", "mantle depths", "shape spherical, cylindrical or yinyang"}),
          key("yy_minoverlap", grid.yy_minoverlap, true,
              {"Yin-Yang grid with the minimum overlap of its two blocks rather than the full overlap", "none", "none",
               "shape yinyang"}),
      }};
}

}  // namespace orv::params
