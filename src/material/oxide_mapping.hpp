// Conversions between the fixed rock components (basalt, harzburgite,
// continental crust, primordial material) and the four oxide fractions
// SiO2, MgO, FeO, XO of one cell or tracer, in oxide mode
// (oxides_compositions). A component vector is one point's values of the
// composition fields (state "solid", indexed by the composition registry)
// or of the melt fields (any other state, indexed by the melt registry):
// entry i of the span is field i. The end-member rows are the oxide tables
// of tracerstuff (fractions summing to 1 once the composition check has
// normalised them).
//
// A value out of range prints its diagnostic lines and ends the run from
// the process that meets it.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace orv {

// Oxide fractions (SiO2, MgO, FeO, XO) that the fixed components of the
// state carry. Returns without touching `oxides` when oxide mode is off.
void map_fixedcomps_to_oxides(std::span<const double> c, std::string_view state, std::array<double, 4>& oxides);

// Basalt, harzburgite (and with continental crust, continental-crust)
// entries of `c` from its four oxide entries, by interpolation in the SiO2
// fraction between the end-members; the oxide entries stay as they are.
// Does nothing when oxide mode is off.
void map_oxides_to_fixedcomps(std::span<double> c, std::string_view state);

// Bulk oxide fractions of a cell from its composition vector `c` and its
// melt vector `f`: the solid's and the melt's oxides weighted by their
// fractions. Four zeros when oxide mode is off.
std::array<double, 4> map_fixed_cf_to_oxides(std::span<const double> c, std::span<const double> f);

}  // namespace orv
