// field_diff NX NY NZ SUFFIX STEM_A FRAME_A STEM_B FRAME_B
//
// Reads two scalar field files with the program's own field-file reader onto
// a Cartesian box of NX x NY x NZ cells (the box of the runs that wrote them)
// and prints the number of cells compared, the largest absolute value of the
// first field and the largest absolute difference of the two:
//   cells <n> max_abs <a> max_diff <d>
// The reader's own lines ("Identical input grid" among them) come first, so a
// caller can check that no interpolation took place. Runs on one process.
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>

#include "base/console.hpp"
#include "base/farray.hpp"
#include "base/fatal.hpp"
#include "conditions/check_bcs.hpp"
#include "output/field_read.hpp"
#include "parallel/check_geom.hpp"
#include "parallel/global_grid.hpp"
#include "parallel/message.hpp"
#include "params/param_table.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/settings_writer.hpp"

int main(int argc, char** argv) {
  using namespace orv;
  if (argc != 9) {
    std::cerr << "usage: field_diff NX NY NZ SUFFIX STEM_A FRAME_A STEM_B FRAME_B\n";
    return 2;
  }
  params::assign_defaults();
  mpiinitialize();
  writable(control).me0 = true;
  writable(control).dimensional_units = false;
  writable(grid).domain_depth = 1;
  writable(grid).shape = "cartesian";
  writable(grid).nxtot = std::atoi(argv[1]);
  writable(grid).nytot = std::atoi(argv[2]);
  writable(grid).nztot = std::atoi(argv[3]);
  writable(grid).aspect_ratio(1) = static_cast<double>(writable(grid).nxtot) / writable(grid).nztot;
  writable(grid).aspect_ratio(2) = static_cast<double>(writable(grid).nytot) / writable(grid).nztot;
  check_geom();
  grid_generation();
  check_bcs();
  const geominfo& g = grid.gl;
  WallValues walls;
  setup_bcs(walls, g.nxpn, g.nypn, g.nbpn);

  const Range x{-1, g.nxpn}, y{-1, g.nypn}, z{-1, g.nzpn}, b{1, g.nbpn};
  FArray<double, 4> fa(x, y, z, b), fb(x, y, z, b);
  int istep = 0;
  double time = 0, bott = 0, erupta = 0;
  read_scalar_field(argv[5], argv[4], std::atoi(argv[6]), fa.view(), istep, time, bott, erupta, 0.0, false);
  read_scalar_field(argv[7], argv[4], std::atoi(argv[8]), fb.view(), istep, time, bott, erupta, 0.0, false);

  double amax = 0, dmax = 0;
  long cells = 0;
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int k = 0; k < g.nzpn; ++k)
      for (int j = 0; j < g.nypn; ++j)
        for (int i = 0; i < g.nxpn; ++i) {
          amax = std::fmax(amax, std::fabs(fa(i, j, k, ib)));
          dmax = std::fmax(dmax, std::fabs(fa(i, j, k, ib) - fb(i, j, k, ib)));
          ++cells;
        }
  std::cout << "cells " << cells << " max_abs " << amax << " max_diff " << dmax << std::endl;
  return 0;
}
