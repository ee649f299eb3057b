// Oxide chemistry of melt and solid. Oxide vectors hold four fractions in
// the order SiO2, MgO, FeO, other oxides (XO). The melt and the solid of a
// bulk composition are mixtures of the basalt and harzburgite end members
// (basalt melts first) whose SiO2 is kept, whose XO keeps the end members'
// ratio of the non-SiO2 shares, and whose FeO and MgO follow a fixed Fe-Mg
// exchange coefficient (FeO/MgO of the solid over that of the melt, 0.25).
#pragma once

#include <array>

namespace orv {

using oxides = std::array<double, 4>;

// x snapped to 1 within 1e-7 of 1, to 0 within 1e-7 of 0, else x.
double truncate01(double x);

// Splits the bulk composition at melt fraction fmelt into the melt and the
// solid, each summing to 1 (or zero when that phase is absent); does nothing
// without oxide compositions. A bulk outside the end members, or a split
// whose equations are not met to 1e-5, stops the run (this process prints).
void oxides_melt_solid_new(const oxides& oxides_bulk, double fmelt, oxides& oxides_melt, oxides& oxides_sol);

}  // namespace orv
