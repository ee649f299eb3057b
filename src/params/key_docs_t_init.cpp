// What the keys of group t_init mean, for the parameter reference.
#include "params/key_docs.hpp"

namespace orv::params {

// Describes the keys that shape the starting temperature, as a group paragraph followed by
// five-string rows: key, meaning, physical unit, non-dimensional unit, and the condition under
// which the key counts. Nearly everything hangs on imode_t, so its row comes first and the last
// field of many later rows names the patterns that use the key. The two unit fields matter here,
// because the same number is read differently in the two kinds of run. The result is built afresh
// from literals on each call and no temperature is computed.
GroupDoc key_docs_t_init() {
  // The unit order must hold in every row: physical first, non-dimensional second. For blthick,
  // 0.1 means a tenth of the mantle depth in a non-dimensional run but 0.1 m in a physical one.
  // Some rows depart from the group paragraph's general rule on lengths, and their own fields are
  // what tells the reader so: perturbe_rad and perturbe_xy are in mantle depths or radians in both
  // kinds of run, while perturbe_height, for the same region, is in metres in a physical run. An
  // angle such as dip repeats "radians" in both fields rather than leaving one empty.
  return {
      "The initial temperature field: its pattern (imode_t), its interior temperature, boundary layers "
      "and perturbation, or the frame it is read from. Temperatures are in kelvin in a dimensional run "
      "and fractions of the temperature scale otherwise; lengths in metres or in mantle depths.",
      {
          {"imode_t",
           "Initial temperature pattern, among them 'cells' (convection cells), 'conductive', "
           "'constant' (t0_init), 'bndry_layers', 'erf', 'plume', 'slab', 'bmB4' (linear "
           "with a cosine perturbation), 'lm=LM' (spherical harmonic of degree L and order M), "
           "and the reading modes 'read', 'read+ran', 'read+const', 'read_havg', "
           "'read+perturbe' (from frame input_frame of input_file)",
           "none", "none", ""},
          {"amp_t", "Amplitude of the perturbation of the initial pattern (and the initial melt band)", "K",
           "fraction of the temperature scale", ""},
          {"blthick", "Thickness of the initial thermal boundary layers", "m", "fraction of the mantle depth", ""},
          {"t0_init", "Initial interior temperature", "K", "fraction of the temperature scale", ""},
          {"z0_t", "Height of the initial temperature anomaly or of a slab's centre", "m",
           "fraction of the mantle depth", "imode_t with an anomaly or slab"},
          {"w0_t", "Width of the initial temperature anomaly", "m", "fraction of the mantle depth",
           "imode_t with an anomaly"},
          {"dip", "Dip of an initial slab", "radians", "radians", "imode_t slab or dipping_slab"},
          {"length", "Length of an initial slab", "m", "fraction of the mantle depth", "imode_t slab or dipping_slab"},
          {"ocean_age", "Age of the oceanic lithosphere for the temperature from the plate-identity grid", "Myr",
           "millions of diffusion times", "imode_t read_Pannor"},
          {"cont_thick",
           "Thickness of the continental lithosphere for the temperature from the "
           "plate-identity grid",
           "m", "fraction of the mantle depth", "imode_t read_Pannor"},
          {"perturbe", "No effect: the perturbation is chosen by imode_t 'read+perturbe'", "none", "none", ""},
          {"perturbe_scale", "Temperature added inside the perturbation region", "K",
           "fraction of the temperature scale", "imode_t read+perturbe"},
          {"perturbe_rad", "Half-width of the perturbation region", "mantle depths (box) or radians",
           "mantle depths (box) or radians", "imode_t read+perturbe"},
          {"perturbe_height", "Lower and upper height of the perturbation region", "m", "fraction of the mantle depth",
           "imode_t read+perturbe"},
          {"perturbe_xy", "Horizontal position (x, y) of the centre of the perturbation region",
           "mantle depths (box) or radians", "mantle depths (box) or radians", "imode_t read+perturbe"},
      }};
}

}  // namespace orv::params
