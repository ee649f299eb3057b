// Keys of group t_init (record init): options of the initial temperature field.
#include "params/param_table.hpp"
#include "state/init.hpp"

namespace orv::params {

// Ties the keys of group t_init to the shared record init, from which the starting temperature
// field is set up. imode_t selects the pattern, and the other keys matter only to the patterns
// that use them, as the last text of an entry tells. The function computes no temperature and does
// not check that a key suits the chosen pattern. The reading modes also rely on input_file and
// input_frame, which are not keys of this group.
ParamGroup group_t_init() {
  // Scalars, the text imode_t and the arrays perturbe_height and perturbe_xy are all reached
  // through this one reference to the shared record. The local takes over the name init, so the
  // record has to be written as orv::init here.
  auto& init = writable(orv::init);
  // The length 14 given for imode_t leaves room for 'read+perturbe', which has 13 characters.
  // Angles are in radians in both unit systems: a slab dipping at 45 degrees needs dip = 0.785.
  // perturbe_rad is a half-width, so in a box the defaults 0.2 and 0.5 reach from x = 0.3 to 0.7.
  // An entry has two unit texts but a single default, so a new default has to be weighed for
  // dimensional and non-dimensional runs alike.
  return {
      "t_init",
      "The initial temperature field: its pattern (imode_t), its interior temperature, boundary layers and "
      "perturbation, or the frame it is read from. Temperatures are in kelvin in a dimensional run and fractions of "
      "the temperature scale otherwise; lengths in metres or in mantle depths.",
      {
          key("imode_t", init.imode_t, 14, "cells",
              {"Initial temperature pattern, among them 'cells' (convection cells), 'conductive', 'constant' "
               "(t0_init), 'bndry_layers', 'erf', 'plume', 'slab', 'bmB4' (linear with a cosine perturbation), 'lm=LM' "
               "(spherical harmonic of degree L and order M), and the reading modes 'read', 'read+ran', 'read+const', "
               "'read_havg', 'read+perturbe' (from frame input_frame of input_file)",
               "none", "none", ""}),
          key("amp_t", init.amp_t, 0.0,
              {"Amplitude of the perturbation of the initial pattern (and the initial melt band)", "K",
               "fraction of the temperature scale", ""}),
          key("blthick", init.blthick, 0.1,
              {"Thickness of the initial thermal boundary layers", "m", "fraction of the mantle depth", ""}),
          key("t0_init", init.t0_init, 0.5,
              {"Initial interior temperature", "K", "fraction of the temperature scale", ""}),
          key("z0_t", init.z0_t, 0.5,
              {"Height of the initial temperature anomaly or of a slab's centre", "m", "fraction of the mantle depth",
               "imode_t with an anomaly or slab"}),
          key("w0_t", init.w0_t, 0.5,
              {"Width of the initial temperature anomaly", "m", "fraction of the mantle depth",
               "imode_t with an anomaly"}),
          key("dip", init.dip, 0.0, {"Dip of an initial slab", "radians", "radians", "imode_t slab or dipping_slab"}),
          key("length", init.length, 0.0,
              {"Length of an initial slab", "m", "fraction of the mantle depth", "imode_t slab or dipping_slab"}),
          key("ocean_age", init.ocean_age, 60.0,
              {"Age of the oceanic lithosphere for the temperature from the plate-identity grid", "Myr",
               "millions of diffusion times", "imode_t read_Pannor"}),
          key("cont_thick", init.cont_thick, 100000.0,
              {"Thickness of the continental lithosphere for the temperature from the plate-identity grid", "m",
               "fraction of the mantle depth", "imode_t read_Pannor"}),
          key("perturbe", init.perturbe, false,
              {"No effect: the perturbation is chosen by imode_t 'read+perturbe'", "none", "none", ""}),
          key("perturbe_scale", init.perturbe_scale, 0.1,
              {"Temperature added inside the perturbation region", "K", "fraction of the temperature scale",
               "imode_t read+perturbe"}),
          key("perturbe_rad", init.perturbe_rad, 0.2,
              {"Half-width of the perturbation region", "mantle depths (box) or radians",
               "mantle depths (box) or radians", "imode_t read+perturbe"}),
          key("perturbe_height", init.perturbe_height, {0.0, 0.1},
              {"Lower and upper height of the perturbation region", "m", "fraction of the mantle depth",
               "imode_t read+perturbe"}),
          key("perturbe_xy", init.perturbe_xy, {0.5},
              {"Horizontal position (x, y) of the centre of the perturbation region", "mantle depths (box) or radians",
               "mantle depths (box) or radians", "imode_t read+perturbe"}),
      }};
}

}  // namespace orv::params
