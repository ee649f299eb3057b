// Fixtures of the driver tests: records reset to a plain state, a small
// Cartesian box, fields filled from a function of the global cell index,
// and a scratch folder.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../parallel/halo_test_grid.hpp"
#include "base/farray.hpp"
#include "parallel/field_layout.hpp"
#include "support/scratch_files.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/contstuff.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/init.hpp"
#include "state/io.hpp"
#include "state/meltstuff.hpp"
#include "state/refstat.hpp"
#include "state/timestep.hpp"
#include "parallel/timing_table.hpp"
#include "state/tracerstuff.hpp"
#include "state/settings_writer.hpp"

namespace orv::drvtest {

// Records whose parameter arrays the key tables point into are never
// assigned anew: their members are reset one by one.
inline void reset_records() {
  writable(control) = control_t{};
  writable(io) = io_t{};
  writable(timestep) = timestep_t{};
  writable(meltstuff) = meltstuff_t{};
  writable(tracerstuff) = tracerstuff_t{};
  timing_reset();
  writable(init).continue_run = false;
  writable(bcs).topt_val = writable(bcs).bott_val = 0;
  writable(bcs).bott_mode.clear();
  writable(bcs).air_layer = false;
  writable(refstat).ra0 = writable(refstat).fcond = writable(refstat).global_mass = 0;
  writable(refstat).seconds_in_year = writable(refstat).cm_yr = 1;
  writable(refstat).nradiogenic = 0;
  writable(refstat).rh.fill(0.0);
  writable(refstat).core_cooling = writable(refstat).core_stratified = false;
  writable(refstat).core_nsmax = 0;
  writable(comppars).ncompfields = 0;
  comppars_t& cp = writable(comppars);
  for (int* c : {&cp.c_sio2, &cp.c_mgo, &cp.c_feo, &cp.c_xo, &cp.c_basalt,
                 &cp.c_harz, &cp.c_ccrust, &cp.c_archean, &cp.c_proterozoic,
                 &cp.c_phanerozoic, &cp.c_air, &cp.c_prim, &cp.c_metal, &cp.c_gs,
                 &cp.c_hpe, &cp.c_h2o, &cp.c_co2, &cp.c_n2, &cp.c_k40,
                 &cp.c_ar40, &cp.c_ar36, &cp.c_sm147, &cp.c_nd143, &cp.c_nd144,
                 &cp.c_u238, &cp.c_u235, &cp.c_th232, &cp.c_pb208, &cp.c_pb207,
                 &cp.c_pb206, &cp.c_pb204, &cp.c_he4, &cp.c_he3})
    *c = -1;
  contstuff_t& cs = writable(contstuff);
  cs.ncont = 0;
  cs.n_harmonics = 0;
  cs.fourier_coeff = cs.cont_crust = false;
  cs.proterozoic_belts = cs.proterozoic_sutures = false;
  cs.phanerozoic_belts = cs.phanerozoic_sutures = false;
  writable(contstuff).cont_xy.fill(0.0);
  writable(control).me0 = true;
}

// A Cartesian box of unit depth built by the start-up grid set-up over all
// processes (finest record grid.gl; collective), with every other record
// reset as reset_records does.
inline void setup_box(int nxtot, int nytot, int nztot) {
  testgrid::Shape s;
  s.nxtot = nxtot;
  s.nytot = nytot;
  s.nztot = nztot;
  testgrid::build(s);
  const control_t shape = control;
  reset_records();
  writable(control).cartesian = shape.cartesian;
  writable(control).twod_xz = shape.twod_xz;
  writable(control).twod_yz = shape.twod_yz;
  writable(control).me0 = mynode_global() == 0;
}

// A field of `ncomp` components in the scalar layout (xyghost 0) or the
// velocity-pressure layout (xyghost 1) of record g, every value (ghosts
// included) f(component, global x, global y, global z).
inline FArray<double, 5> make_field(const geominfo& g, int xyghost, int ncomp,
                                    const std::function<double(int, int, int, int)>& f) {
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  FArray<double, 5> a(halo_layout(g, xyghost, ncomp));
  for (int c = 1; c <= ncomp; ++c)
    for (int b = 1; b <= nb; ++b)
      for (int iz = -1; iz <= nz; ++iz)
        for (int iy = -1; iy <= ny + xyghost; ++iy)
          for (int ix = -1; ix <= nx + xyghost; ++ix) a(ix, iy, iz, b, c) = f(c, g.ix0 + ix, g.iy0 + iy, g.iz0 + iz);
  return a;
}

// The one component of a field of make_field as a scalar field.
inline FView<const double, 4> scalar_of(const FArray<double, 5>& a) { return component(a.view(), 1); }

// A heat budget of 6 values per level 0 .. nztot, level after level.
inline FView<const double, 2> budget_of(const std::vector<double>& e) {
  return FView<const double, 2>(e.data(), Range{1, 6}, Range{0, static_cast<int>(e.size() / 6) - 1});
}

using testsupport::read_file;
using testsupport::ScratchDir;
using testsupport::write_file;

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> l;
  std::stringstream s(text);
  std::string line;
  while (std::getline(s, line)) l.push_back(line);
  return l;
}

// The numbers of a line of fixed-width fields.
inline std::vector<double> numbers_of(const std::string& line) {
  std::vector<double> v;
  std::stringstream s(line);
  double x;
  while (s >> x) v.push_back(x);
  return v;
}

}  // namespace orv::drvtest
