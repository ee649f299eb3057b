// Run-wide record `perplexstuff`: the thermodynamic property tables of the
// end-member compositions, loaded once at start-up when perplex_properties is
// on, and the axes they share. Plain data, one instance per process.
#pragma once

#include <string>
#include <vector>

#include "base/farray.hpp"
#include "state/settings_record.hpp"

namespace orv {

struct perplexstuff_t {
  int nendmembers = 0;                // end-members: one table of each property per end-member
  std::vector<std::string> ficmin;    // table file of each end-member
  // Tables (depth node 1:nz, temperature node 1:ntp) per end-member, SI units:
  // density, bulk and shear modulus, dH/dp (text tables only), heat capacity
  // dH/dT, thermal expansivity.
  std::vector<FArray<double, 2>> rho, bs, g, dhdp, dhdt, ealpha;
  FArray<double, 1> zref;   // depth axis, km, ascending
  FArray<double, 1> tpref;  // temperature axis, K, ascending
  int nz = 0, ntp = 0;
  double dt_smooth = 0;       // temperature step of tables resampled from binary files, K
  bool litend = true;         // the host stores the low-order byte first
  bool direct_access = false; // binary files of the plain-word kind (".bin")
  bool binary_files = false;  // the tables came from binary files
  bool read_files = false;    // the tables are loaded
};

ORV_SETTINGS_RECORD(perplexstuff_t, perplexstuff);

}  // namespace orv
