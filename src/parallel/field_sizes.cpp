#include "parallel/field_sizes.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "base/fatal.hpp"

namespace orv {

int factors_of_2(int n) {
  if (n < 1) ORV_FAIL(local, "ERROR in factors_of_2: argument must be at least 1");
  int odd = n;
  while (odd % 2 == 0) odd /= 2;
  return n / odd;
}

int power_of_2(int n) {
  if (n <= 1) return 1;
  const int e = static_cast<int>(std::log(static_cast<double>(n)) / std::log(2.0));
  return 1 << e;
}

namespace {

// A field length as a 32-bit count; a length that does not fit ends the run
// rather than wrapping into a short allocation. The size test runs in
// floating point, which cannot overflow.
int field_length(double factor, double x, double y, double z, double nb, const char* routine) {
  const double n = factor * x * y * z * nb;
  if (!(n <= std::numeric_limits<int>::max()))
    ORV_FAIL(local, std::string("ERROR in ") + routine + ": field too large for 32-bit counts");
  return static_cast<int>(n);
}

}  // namespace

int ngridpoints(int nx, int ny, int nz, int nb) {
  return field_length(1, nx + 2.0, ny + 2.0, nz + 2.0, nb, "ngridpoints");
}

int nvppoints(int nx, int ny, int nz, int nb) {
  return field_length(4, nx + 3.0, ny + 3.0, nz + 2.0, nb, "nvppoints");
}

}  // namespace orv
