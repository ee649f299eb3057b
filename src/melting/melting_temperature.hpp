// Melting temperature of one point from its depth, pressure, solid
// composition and melt content, with the slopes of that temperature per unit
// of melt fraction for a little more melting and a little more freezing.
// Point vectors: c[i-1] is composition field i, f[i-1] melt field i.
#pragma once

#include <optional>
#include <span>

namespace orv {

// d: depth below the top of the domain (run length unit); c_in, f_in: the
// point's composition and melt, read only; p: the local pressure, passed on
// to the solidus. Returns the melting temperature in the unit of the solidus
// and sets the two slopes. Stops the run when the composition-dependent
// melting temperature meets more melt fields than it knows.
double tmelting(double d, std::span<const double> c_in, std::span<const double> f_in, double& dtmelting_df_melt,
                double& dtmelting_df_freeze, std::optional<double> p = std::nullopt);

}  // namespace orv
