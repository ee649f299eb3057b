// Powers of two of grid counts and the lengths of per-process field arrays.
// Used by the decomposition, the multigrid level hierarchy and everyone who
// allocates a level's work array.
#pragma once

namespace orv {

// Largest power of two that divides n (n >= 1; anything else is fatal).
int factors_of_2(int n);

// Largest power of two not greater than n: 2**int(log(n)/log(2)); 1 for n <= 1.
int power_of_2(int n);

// Values of a scalar field with one ghost layer: (nx+2)(ny+2)(nz+2)*nb.
int ngridpoints(int nx, int ny, int nz, int nb);

// Values of a velocity-pressure field: 4(nx+3)(ny+3)(nz+2)*nb.
int nvppoints(int nx, int ny, int nz, int nb);

}  // namespace orv
