// Run-wide record `multig`: the keys of parameter group multi, then the values its owner derives from them.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"

namespace orv {

struct multig_t {
  int maxcoarseits = 0;
  int nrelax1 = 0;
  int nrelax2 = 0;
  int nhmin = 0;
  int nzmin = 0;
  int nzpnmin = 0;
  double alpha_multi = 0.0;
  bool matrix_dep_pinterp = false;
  bool matrix_dep_vinterp = false;
  int ncpus_per_node = 0;
  int nppcpu_opt_samenode = 0;
  int nppcpu_opt_xnode = 0;
  bool more_coarse_its = false;
  bool f_cycle = false;
  bool direct_coarse_soln = false;
  bool idle_duplicates = false;
  // derived
  int ngrid = 0;  // index of the coarsest level (levels 0..ngrid)
  // Per level: cells per process in x, y, z and blocks per process.
  FArray<int, 1> nxm{Range{0, 20}};
  FArray<int, 1> nym{Range{0, 20}};
  FArray<int, 1> nzm{Range{0, 20}};
  FArray<int, 1> nbm{Range{0, 20}};
  // Per level: processes along x, y, z and over the blocks.
  FArray<int, 1> nnxm{Range{0, 20}};
  FArray<int, 1> nnym{Range{0, 20}};
  FArray<int, 1> nnzm{Range{0, 20}};
  FArray<int, 1> nnbm{Range{0, 20}};
};

inline multig_t multig;

}  // namespace orv
