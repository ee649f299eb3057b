// Run-wide record `multig`: the keys of parameter group multi. The level
// tables live in each solver's hierarchy (stokes/level_hierarchy.hpp).
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"
#include "state/settings_record.hpp"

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
};

ORV_SETTINGS_RECORD(multig_t, multig);

}  // namespace orv
