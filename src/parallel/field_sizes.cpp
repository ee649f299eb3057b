#include "parallel/field_sizes.hpp"

#include <cmath>

#include "base/fatal.hpp"

namespace orv {

int factors_of_2(int n) {
  if (n < 1) fatal_abort("ERROR in factors_of_2: argument must be at least 1");
  int odd = n;
  while (odd % 2 == 0) odd /= 2;
  return n / odd;
}

int power_of_2(int n) {
  if (n <= 1) return 1;
  const int e = static_cast<int>(std::log(static_cast<double>(n)) / std::log(2.0));
  return 1 << e;
}

int ngridpoints(int nx, int ny, int nz, int nb) { return (nx + 2) * (ny + 2) * (nz + 2) * nb; }

int nvppoints(int nx, int ny, int nz, int nb) { return 4 * (nx + 3) * (ny + 3) * (nz + 2) * nb; }

}  // namespace orv
