// What the keys of group compin mean, for the parameter reference.
#include "params/key_docs.hpp"

namespace orv::params {

// The needs column is free text for the reader: a semicolon or comma joins conditions that must
// hold together, and "or" separates alternatives. ra_comp also names a switch that must be off,
// since tracers bring their own buoyancy.
GroupDoc key_docs_compin() {
  // zcomp and dzcomp change meaning with imode_comp, so their texts must follow any change to its
  // patterns. With zcomp 0.5 and dzcomp 0.1 in a non-dimensional run, 'thinlayer' fills heights
  // 0.45 to 0.55, as dzcomp is the full thickness, while 'sphere' reaches from 0.4 to 0.6, as it
  // is the radius.
  return {
      "The composition field on the grid: its initial pattern and the buoyancy of each composition field. Runs with "
      "tracers take the buoyancy of their compositions from group tracersin (btr) instead of ra_comp.",
      {
          {"imode_comp",
           "Initial composition pattern: 'layered' (1 above height zcomp, 0 below; a negative zcomp turns it over), "
           "'thinlayer', 'sphere', 'random', 'constant', 'stratified', 'continents', or 'read' (from frame input_frame "
           "of input_file)",
           "none", "none", "composition"},
          {"zcomp",
           "Height of the compositional interface ('layered', 'stratified', 'continents'), of the centre of the thin "
           "layer ('thinlayer') or of the sphere ('sphere')",
           "m", "fraction of the mantle depth", "composition"},
          {"amp_comp",
           "Value of the composition ('constant'), upper end of its random values ('random'), or scale of the random "
           "perturbation ('layered', 'thinlayer')",
           "none", "none", "composition"},
          {"ra_comp",
           "Buoyancy of each composition field: a density change when the field is 1 (dimensional) or a compositional "
           "Rayleigh number (non-dimensional)",
           "kg/m^3", "none (compositional Rayleigh number)", "composition; tracers off"},
          {"lenardic_filter",
           "Filter the composition field after advection against over- and undershoots (box shapes only)", "none",
           "none", "composition"},
          {"outc_val", "Composition of material entering through a permeable wall; also the value beyond the walls",
           "none", "none", "composition"},
          {"dzcomp", "Thickness of the thin layer ('thinlayer') or radius of the sphere ('sphere')", "m",
           "fraction of the mantle depth", "composition; imode_comp thinlayer or sphere"},
      }};
}

}  // namespace orv::params
