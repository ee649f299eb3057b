#include "material/bicubic.hpp"

#include "base/fatal.hpp"

namespace orv {

namespace {

// Maps the sixteen corner data (values, d/dx1 * d1, d/dx2 * d2,
// d2/dx1dx2 * d1 d2, each over the four corners) to the sixteen
// coefficients, row 4 i + j giving the coefficient of t^i u^j.
constexpr int wt[16][16] = {
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
    {-3, 0, 0, 3, 0, 0, 0, 0, -2, 0, 0, -1, 0, 0, 0, 0},
    {2, 0, 0, -2, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0},
    {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0},
    {0, 0, 0, 0, -3, 0, 0, 3, 0, 0, 0, 0, -2, 0, 0, -1},
    {0, 0, 0, 0, 2, 0, 0, -2, 0, 0, 0, 0, 1, 0, 0, 1},
    {-3, 3, 0, 0, -2, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, -3, 3, 0, 0, -2, -1, 0, 0},
    {9, -9, 9, -9, 6, 3, -3, -6, 6, -6, -3, 3, 4, 2, 1, 2},
    {-6, 6, -6, 6, -4, -2, 2, 4, -3, 3, 3, -3, -2, -1, -1, -2},
    {2, -2, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 2, -2, 0, 0, 1, 1, 0, 0},
    {-6, 6, -6, 6, -3, -3, 3, 3, -4, 4, 2, -2, -2, -2, -1, -1},
    {4, -4, 4, -4, 2, 2, -2, -2, 2, -2, -2, 2, 1, 1, 1, 1}};

}  // namespace

void bcucof(const Corners& y, const Corners& y1, const Corners& y2, const Corners& y12, double d1, double d2,
            std::array<std::array<double, 4>, 4>& c) {
  double x[16];
  for (int k = 0; k < 4; ++k) {
    x[k] = y[k];
    x[k + 4] = y1[k] * d1;
    x[k + 8] = y2[k] * d2;
    x[k + 12] = y12[k] * d1 * d2;
  }
  for (int i = 0; i < 16; ++i) {
    double s = 0.0;
    for (int k = 0; k < 16; ++k) s += wt[i][k] * x[k];
    c[i / 4][i % 4] = s;
  }
}

void bcuint(const Corners& y, const Corners& y1, const Corners& y2, const Corners& y12, double x1l, double x1u,
            double x2l, double x2u, double x1, double x2, double& ay, double& ay1, double& ay2) {
  // Only the process that meets the cell knows: take every process down.
  if (x1u == x1l || x2u == x2l) ORV_FAIL(local, "ERROR in bcuint:bad input");
  std::array<std::array<double, 4>, 4> c;
  bcucof(y, y1, y2, y12, x1u - x1l, x2u - x2l, c);
  const double t = (x1 - x1l) / (x1u - x1l), u = (x2 - x2l) / (x2u - x2l);
  ay = ay1 = ay2 = 0.0;
  for (int i = 3; i >= 0; --i) {
    ay = t * ay + ((c[i][3] * u + c[i][2]) * u + c[i][1]) * u + c[i][0];
    ay2 = t * ay2 + (3.0 * c[i][3] * u + 2.0 * c[i][2]) * u + c[i][1];
    ay1 = u * ay1 + (3.0 * c[3][i] * t + 2.0 * c[2][i]) * t + c[1][i];
  }
  ay1 /= x1u - x1l;
  ay2 /= x2u - x2l;
}

}  // namespace orv
