// Parameter group compin: initial composition and compositional buoyancy.
#include "params/param_table.hpp"
#include "state/comppars.hpp"

namespace orv::params {

// Describes the composition field through one pattern name, imode_comp, and a few numbers whose
// meaning depends on it. zcomp is an interface height for 'layered' but the centre for 'sphere',
// while dzcomp is a thickness for 'thinlayer' and a radius for 'sphere'. A new pattern should
// therefore be added to the help of each number it reads, not just to imode_comp.
ParamGroup group_compin() {
  auto& r = writable(comppars);
  // With the defaults, 'layered' and zcomp 0.5, a non-dimensional run starts with composition 1
  // above mid-depth and 0 below, and zcomp -0.5 turns that over. amp_comp 0.0 adds no perturbation
  // to it, but under 'constant' the same default makes the whole field 0. ra_comp takes its
  // default as a braced list because it holds one value per composition field, and it gives way to
  // btr once tracers are on.
  return {"compin",
          "The composition field on the grid: its initial pattern and the buoyancy of each composition field. Runs "
          "with tracers take the buoyancy of their compositions from group tracersin (btr) instead of ra_comp.",
          {key("imode_comp", r.imode_comp, 20, "layered",
               {"Initial composition pattern: 'layered' (1 above height zcomp, 0 below; a negative zcomp turns it "
                "over), 'thinlayer', 'sphere', 'random', 'constant', 'stratified', 'continents', or 'read' (from frame "
                "input_frame of input_file)",
                "none", "none", "composition"}),
           key("zcomp", r.zcomp, 0.5,
               {"Height of the compositional interface ('layered', 'stratified', 'continents'), of the centre of the "
                "thin layer ('thinlayer') or of the sphere ('sphere')",
                "m", "fraction of the mantle depth", "composition"}),
           key("amp_comp", r.amp_comp, 0.0,
               {"Value of the composition ('constant'), upper end of its random values ('random'), or scale of the "
                "random perturbation ('layered', 'thinlayer')",
                "none", "none", "composition"}),
           key("ra_comp", r.ra_comp, {0.0},
               {"Buoyancy of each composition field: a density change when the field is 1 (dimensional) or a "
                "compositional Rayleigh number (non-dimensional)",
                "kg/m^3", "none (compositional Rayleigh number)", "composition; tracers off"}),
           key("lenardic_filter", r.lenardic_filter, false,
               {"Filter the composition field after advection against over- and undershoots (box shapes only)", "none",
                "none", "composition"}),
           key("outc_val", r.outc_val, -1.0,
               {"Composition of material entering through a permeable wall; also the value beyond the walls", "none",
                "none", "composition"}),
           key("dzcomp", r.dzcomp, 0.1,
               {"Thickness of the thin layer ('thinlayer') or radius of the sphere ('sphere')", "m",
                "fraction of the mantle depth", "composition; imode_comp thinlayer or sphere"})}};
}

}  // namespace orv::params
