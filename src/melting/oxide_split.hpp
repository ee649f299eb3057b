// Oxide chemistry of melt and solid. Oxide vectors hold four fractions in
// the order SiO2, MgO, FeO, other oxides (XO). The melt and the solid of a
// bulk composition are mixtures of the basalt and harzburgite end members
// (basalt melts first) whose SiO2 is kept, whose XO keeps the end members'
// ratio of the non-SiO2 shares, and whose FeO and MgO follow a fixed Fe-Mg
// exchange coefficient (FeO/MgO of the solid over that of the melt, 0.25).
#pragma once

#include <array>
#include <span>

#include "base/farray.hpp"
#include "state/geominfo.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

using oxides = std::array<double, 4>;

// x snapped to 1 within 1e-7 of 1, to 0 within 1e-7 of 0, else x.
double truncate01(double x);

// Splits the bulk composition at melt fraction fmelt into the melt and the
// solid, each summing to 1 (or zero when that phase is absent); does nothing
// without oxide compositions. A bulk outside the end members, or a split
// whose equations are not met to 1e-5, stops the run (this process prints).
void oxides_melt_solid_new(const oxides& oxides_bulk, double fmelt, oxides& oxides_melt, oxides& oxides_sol);

// Re-equilibrates every partially molten owned cell of the composition c
// and melt f fields (finest grid g): molten harzburgite freezes while as
// much solid basalt melts, and in oxide mode the cell's oxides are split
// again between melt and solid at its melt fraction. With tracers given,
// the cell lists are rebuilt and the cell's solid and molten tracers take
// the result (type code, and the MgO and FeO slots in oxide mode). Nothing
// without oxides or harzburgite melting, or with fractional melting.
// Collective; process 0 prints the mean and largest basalt moved.
void melt_solid_equilibrate_bulk_composition(FView<double, 5> c, FView<double, 5> f, const geominfo& g,
                                             TracerStore* tracers = nullptr);

// Turns the basalt and harzburgite entries of one cell's melt change df1
// (all melt fields) into the matching changes of the four oxide melt fields,
// from the cell's composition c0 and melt f0 before the change (equilibrium
// or fractional melting and freezing); the basalt and harzburgite entries
// are then recomputed from the oxide changes. Nothing without oxide
// compositions. A change that would leave a negative oxide or a phase's
// SiO2 outside the end members stops the run (this process prints).
void dfhzbs_to_dfoxides(std::span<double> df1, std::span<const double> c0, std::span<const double> f0);

}  // namespace orv
