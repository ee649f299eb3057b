// Bicubic interpolation in one rectangular cell from the values, the first
// derivatives along both axes and the cross derivative at its four corners
// (corners counter-clockwise from (x1l, x2l): (x1l, x2l), (x1u, x2l),
// (x1u, x2u), (x1l, x2u)). The patch is the bicubic polynomial that matches
// all sixteen data, so it reproduces any bicubic polynomial exactly.
#pragma once

#include <array>

namespace orv {

using Corners = std::array<double, 4>;

// Coefficients c[i][j] of t^i u^j (t, u the unit coordinates of the cell)
// from the corner data; derivatives are per unit of x1 and x2, d1 and d2 the
// cell sizes.
void bcucof(const Corners& y, const Corners& y1, const Corners& y2, const Corners& y12, double d1, double d2,
            std::array<std::array<double, 4>, 4>& c);

// Value ay of the patch at (x1, x2) and its derivatives ay1, ay2 along x1
// and x2. A cell of zero width ends the run ("ERROR in bcuint:bad input").
void bcuint(const Corners& y, const Corners& y1, const Corners& y2, const Corners& y12, double x1l, double x1u,
            double x2l, double x2u, double x1, double x2, double& ay, double& ay1, double& ay2);

}  // namespace orv
