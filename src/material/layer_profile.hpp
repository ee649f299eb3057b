// One-dimensional profiles of one layer of one phase system, integrated
// downwards from the layer's surface values through every vertical
// half-level of the reference state (columns (l, s) of the profiles of
// record refstat), with the parametrised law, the third-order
// Birch-Murnaghan equation of state or the property tables; and the matching
// of a lower layer to the layer above it at a phase transition.
#pragma once

namespace orv {

// Half-level of the rock surface: 2*nztot, or with a sticky-air layer twice
// the cell-bottom wall closest to the rock-air interface.
int surface_half_level();

// Sets idsurf and fills column (l, isys) of tref, rhoref, expanref, cpref,
// tcondref (and co, without tables) for half-levels idsurf down to 0 from
// the layer's surface values rho_s and tref_s.
void integrate_down(int l, int isys);

// Adjusts the surface values of layer ll (below the transition at
// half-level id) until, at id, its density is that of layer lu above plus
// drho and its temperature that of lu plus the latent-heat jump of buoyancy
// strength pbuoyi; leaves column ll integrated and returns in rhop the mean
// density at the transition. At most 1000 passes; more, or a value that is
// not finite, ends the run.
void get_correct_jumps(int lu, int ll, int id, double drho, double& rhop, double pbuoyi, int isys);

// Isothermal bulk modulus of the third-order Birch-Murnaghan equation at
// relative volume x = rho0/rho.
double k_birchmurn3(double x, double k0_in, double kp_in);

// Density at pressure p by bisection on the third-order Birch-Murnaghan pressure.
double rho_of_p_bm3(double p, double k0, double kp, double rho0);

}  // namespace orv
