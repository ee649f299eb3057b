/*
 * Joins the surface parts of one horizontal layer of processes into an array of global size and
 * prints it as text on process 0. Each process copies its interior points to their global place, a
 * sum over the layer merges the parts, and a small lambda formats one line per point. Process 0
 * then walks block after block, with x running fastest.
 */
#include "output/ascii_surface.hpp"

#include <vector>

#include "base/fileout.hpp"
#include "base/format.hpp"
#include "output/field_file.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"

namespace orv {

void write_ascii_2dfields(const std::string& name_stem, const std::string& cen, int inum,
                          const FView<const double, 4>& cs, const geominfo& g) {
  const int nval = cs.ubound(1), nx = g.nxpn, ny = g.nypn, nb = g.nbpn;
  check_layout(cs, {Range{1, nval}, Range{-1, nx}, Range{-1, ny}, Range{1, nb}}, "write_ascii_2dfields");
  const int nxg = g.nnx * nx, nyg = g.nny * ny, nbg = g.nnb * nb;
  FArray<double, 4> csall(Range{1, nval}, Range{-1, nxg}, Range{-1, nyg}, Range{1, nbg});
  for (int ib = 1; ib <= nb; ++ib)
    for (int iy = 0; iy < ny; ++iy)
      for (int ix = 0; ix < nx; ++ix)
        for (int v = 1; v <= nval; ++v) csall(v, g.ix0 + ix, g.iy0 + iy, g.ib0 + ib) = cs(v, ix, iy, ib);
  grhsum(csall.data(), static_cast<int>(csall.size()), g);
  // Comes after the sum, which every process of the layer has to join.
  if (g.me != 0) return;

  OutFile f(numbered_file_name(name_stem, cen, inum) + ".dat");
  FmtItems items;
  // Coordinates are cell centres: ix = 0 with dx = 0.1 gives 0.05.
  auto record = [&](int ix, int iy, int ib, bool x, bool y) {
    items.clear();
    if (x) items.add((ix + 0.5) * g.dx);
    if (y) items.add((iy + 0.5) * g.dy);
    for (int v = 1; v <= nval; ++v) items.add(csall(v, ix, iy, ib));
    f.writef("(5es14.5)", items);
  };
  for (int ib = 1; ib <= nbg; ++ib) {
    if (nyg == 1) {
      for (int ix = 0; ix < nxg; ++ix) record(ix, 0, ib, true, false);
    } else if (nxg == 1) {
      for (int iy = 0; iy < nyg; ++iy) record(0, iy, ib, false, true);
    } else {
      for (int iy = 0; iy < nyg; ++iy)
        for (int ix = 0; ix < nxg; ++ix) record(ix, iy, ib, true, true);
    }
  }
  f.close();
}

}  // namespace orv
