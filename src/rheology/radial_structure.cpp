/*
 * Turns a text profile of viscosity against depth into one viscosity per vertical level.
 * init_radial_structure reads the lines through two_numbers, converts them to model units in
 * non-dimensional runs, and looks up a step function of depth for each level. The border levels
 * are overwritten last.
 */
#include "rheology/radial_structure.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/settings_writer.hpp"
#include "state/viscostuff.hpp"

namespace orv {
namespace {

constexpr int kMaxLines = 10000;

// The first two numbers of a free-format line (blanks, tabs or commas between them).
bool two_numbers(const std::string& line, double& a, double& b) {
  const char* p = line.c_str();
  double v[2];
  for (double& x : v) {
    while (*p == ' ' || *p == '\t' || *p == ',' || *p == '\r') ++p;
    char* end = nullptr;
    errno = 0;
    x = std::strtod(p, &end);
    if (end == p) return false;
    p = end;
  }
  a = v[0];
  b = v[1];
  return true;
}

}  // namespace

void init_radial_structure() {
  viscostuff_t& v = writable(viscostuff);
  const std::string& name = v.planet_visc_name;
  std::ifstream in(name);
  if (!in) ORV_FAIL(local, "ERROR in init_radial_structure: cannot open " + name + ": " + std::strerror(errno));
  std::vector<double> eta, depth;
  std::string line;
  int lineno = 0;
  while (lineno < kMaxLines && std::getline(in, line)) {
    ++lineno;
    // Blank lines are skipped but counted, so the line number in a failure matches the file.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    double a, b;
    if (!two_numbers(line, a, b))
      ORV_FAIL(local, "ERROR in init_radial_structure: line " + std::to_string(lineno) + " of " + name +
                  " does not begin with two numbers");
    eta.push_back(a);
    depth.push_back(b);
  }
  const int npz = static_cast<int>(eta.size());
  if (npz < 2) ORV_FAIL(local, "ERROR in init_radial_structure: " + name + " holds fewer than two profile lines");
  if (!control.dimensional_units)
    for (int i = 0; i < npz; ++i) {
      // With eta_scale 1e22 and a depth scale of 2890 km, the line "21 660" becomes viscosity 0.1
      // at depth 0.228.
      depth[i] = depth[i] * 1000.0 / grid.d_dimensional;
      eta[i] = std::pow(10.0, eta[i]) / v.eta_scale;
    }
  const int nz = grid.nztot;
  v.eta_struc.allocate(Range{-1, nz});
  for (int k = -1; k <= nz - 1; ++k) {
    const double z = grid.domain_depth - grid.zg(1, k + 1);
    double e;
    // There is no interpolation: a level takes the first point at or below it. With depths 100,
    // 400 and 660, z = 300 takes the second value, z up to 100 the cap and z beyond 660 the last
    // value.
    if (z <= depth[0]) {
      e = v.eta_scale_max / v.eta_scale;
    } else if (z > depth[npz - 1]) {
      e = eta[npz - 1];
    } else {
      e = eta[npz - 1];
      for (int i = 0; i < npz - 1; ++i)
        if (depth[i] < z && z <= depth[i + 1]) e = eta[i + 1];
    }
    v.eta_struc(k) = e;
  }
  // Must follow the loop, whose values at these border levels it replaces.
  v.eta_struc(-1) = eta[npz - 1];
  if (nz >= 2) v.eta_struc(nz - 1) = v.eta_struc(nz) = v.eta_struc(nz - 2);
}

}  // namespace orv
