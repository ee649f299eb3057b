// The geoid of a frame on the spherical shell, from the internal density
// anomalies and the dynamic topography of the two boundaries, with the
// self-gravitation of the deflected boundaries (each boundary's topography
// is shifted by its own geoid height before its mass sheet counts).
#pragma once

#include "base/farray.hpp"
#include "diagnostics/spherical_harmonics.hpp"

namespace orv {

// rho: density (scalar field; only each layer's anomaly from its global
// mean is used); cs_in (1:2, -1:nx, -1:ny, 1:nb): topography of the
// core-mantle boundary (1) and the surface (2). Fills, for degrees
// 2..lmax (0 and 1 stay 0), geoid_lm (1:2, 0:lmax, 0:lmax), the potential
// at both boundaries divided by 4 pi G (geoid heights in metres in a
// dimensional run), and cs_new_lm, the topography with the self-gravitation
// shift; geoidr and cs_out are both evaluated on the grid. Prints the
// degree table on process 0 unless quiet. Stops the run ("ERROR: Geoid only
// compatible with spherical geometry") outside the spherical shapes.
// Collective.
void calc_geoid(FView<const double, 4> rho, FView<const double, 4> cs_in, int lmax, FView<cplx, 3> geoid_lm,
                FView<double, 4> geoidr, FView<cplx, 3> cs_new_lm, FView<double, 4> cs_out);

}  // namespace orv
