/*
 * Tests each cell's temperature, pressure and composition against two fixed pressure-temperature
 * windows and writes the outcome as text. checkttgformation stores the class from ttg_class in
 * ttgsource; record_ttg_ascii then prints that array beside the fields it came from, so it must
 * run second, on the same state. Both read pressure from component 4 of u and take the water and
 * basalt indices from comppars.
 */
#include "melting/ttg_source.hpp"

#include "base/fatal.hpp"
#include "base/fileout.hpp"
#include "output/field_file.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "parallel/utilities.hpp"
#include "state/comppars.hpp"
#include "state/tracerstuff.hpp"

namespace orv {

int ttg_class(double t, double p, double h2o, double basalt) {
  // Both limits are strict, so a fraction of exactly 0.5 gives class 0; the negated test also
  // sends NaN there.
  if (!(h2o > 0.5 && basalt > 0.5)) return 0;
  auto sq = [](double x) { return x * x; };
  // At 1100 K and 1.2e9 Pa the limits are 1030.75 K, 1273.15 K, about 9.8e7 Pa and 1.94e9 Pa, so
  // the point lies inside and, being above 1e9 Pa, is class 2.
  const bool window1 = t >= 1033.15 - 60 * sq((p - 1.0e9) / 1.0e9) && t <= 1273.15 - 150 * sq((p - 1.2e9) / 1.2e9) &&
                       p >= -(t - 1143.15) * 5.0e8 / 220 && p <= (t - 973.15) * 7.0e8 / 200 + 1.5e9;
  if (window1) return p <= 1.0e9 ? 1 : 2;
  // Touches window 1 only at 1273.15 K, where that window needs 1.2e9 Pa and this one at least
  // 2.35e9 Pa, so no point satisfies both.
  const bool window2 = t >= 1273.15 && t <= (p - 3.5e9) / 3.5e9 * 50 + 1373.15 &&
                       p >= (t - 1273.15) * 1.5e8 / 100 + 2.35e9 && p <= 5.0e9;
  return window2 ? 3 : 0;
}

void checkttgformation(FView<double, 4> ttgsource, FView<const double, 4> t, FView<const double, 5> c,
                       FView<const double, 5> u, const geominfo& g) {
  // These stops must precede the loop, which uses c_h2o and c_basalt as component indices of c.
  if (!tracerstuff.traceelement_water) ORV_FAIL(collective, "must switch on traceelement_water to get TTG formation");
  if (comppars.c_basalt == -1) ORV_FAIL(collective, "must use basalt to get TTG formation");
  constexpr const char* routine = "checkttgformation";
  check_layout(ttgsource, scalar_layout(g), routine);
  check_layout(t, scalar_layout(g), routine);
  check_layout(c, multi_layout(g, comppars.ncompfields), routine);
  check_layout(u, vp_layout(g), routine);
  const int h2o = comppars.c_h2o, bas = comppars.c_basalt;
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int iz = 0; iz < g.nzpn; ++iz)
      for (int iy = 0; iy < g.nypn; ++iy)
        for (int ix = 0; ix < g.nxpn; ++ix)
          ttgsource(ix, iy, iz, ib) = ttg_class(t(ix, iy, iz, ib), u(ix, iy, iz, ib, 4), c(ix, iy, iz, ib, h2o),
                                                c(ix, iy, iz, ib, bas));
}

void record_ttg_ascii(FView<const double, 4> ttgsource, FView<const double, 4> t, FView<const double, 5> c,
                      FView<const double, 5> u, const geominfo& g, int inum) {
  const int me = mynode_global();
  // Five digits hold the process number; more would make names collide.
  if (me > 99999)
    ORV_FAIL(local, "ERROR: process number " + std::to_string(me) + " does not fit the five digits of TTG_points_core");
  // The process number in the name gives each process its own file, so nothing has to be gathered.
  const std::string name = numbered_file_name("+hdf5/TTG_points_core" + cnum(me), "time", inum);
  const int h2o = comppars.c_h2o, bas = comppars.c_basalt;
  OutFile out(name, OutFile::Mode::create);
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int ix = 0; ix < g.nxpn; ++ix)
      for (int iy = 0; iy < g.nypn; ++iy)
        for (int iz = 0; iz < g.nzpn; ++iz)
          out.write_free(u(ix, iy, iz, ib, 4), t(ix, iy, iz, ib), c(ix, iy, iz, ib, h2o), c(ix, iy, iz, ib, bas),
                         ttgsource(ix, iy, iz, ib));
  out.close();
}

}  // namespace orv
