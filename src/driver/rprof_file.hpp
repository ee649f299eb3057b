// Radial profiles and the file "_rprof.dat": at every frame each process
// builds per-layer statistics (mean or rms, minimum, maximum) of the fields,
// and process 0 appends one block: a header line with the step and the model
// time, then one line of 63 values per layer, bottom to top.
#pragma once

#include <string>

#include "base/farray.hpp"
#include "state/geominfo.hpp"

namespace orv {

// The profile arrays, each (1:3, 0:nztot): per level the triple (mean or
// rms, minimum, maximum); wprof holds two triples per level (horizontal and
// vertical vorticity).
struct radial_profiles {
  FArray<double, 2> tprof, etaprof, vprof, vzprof, vhprof, sprof, fprof, eprof, dprof, airprof, primprof,
      metalprof, cprof, ccprof, denprof, ageprof, gsprof, viscdissprof;
  FArray<double, 3> wprof;  // (1:3, 0:nztot, 1:2)
};

// Allocates every profile for levels 0 .. nztot, all zero.
void allocate_radial_profiles(radial_profiles& p, int nztot);

// The profiles of one frame, on every process (collective): temperature,
// composition (zero for the fractions a run does not track), total melt,
// speed, vertical and horizontal speed, viscosity, strain rate, stress,
// dissipation, grain size and density. The fields have the layouts of the
// level g (temp, rho4solver and the optional ones scalar, u
// velocity-pressure, eta, comp and fmelt multi-component; the viscosity's
// first slot is read); other bounds end the run. `stresstmp`, `edottmp` and
// `viscdiss` are scalar fields of this frame; a view without data stands
// for a field that could not be computed, and its profile is zero. The
// vorticity and divergence profiles wprof and dprof are left as they are.
void calc_radial_profiles(radial_profiles& p, FView<const double, 4> temp, FView<const double, 5> u,
                          FView<const double, 5> eta, FView<const double, 5> comp, FView<const double, 5> fmelt,
                          FView<const double, 4> rho4solver, FView<const double, 4> stresstmp,
                          FView<const double, 4> edottmp, FView<const double, 4> viscdiss, const geominfo& g);

// The header line of a per-frame block: "*******************step:", the step
// in 7 columns, " ; time = " and the model time in 1pe12.4.
std::string frame_block_header(int istep, double total_time);

// The block of one frame (with line ends): the header and one line per
// layer. `enprof` (1:6, 0:nztot) holds 6 values per level; values 1 to 5
// are written.
std::string rprof_block(int istep, double total_time, const radial_profiles& p, FView<const double, 2> enprof);

// Process 0 appends the block of this frame to the existing file;
// other processes do nothing.
void append_rprof_block(const std::string& rprof_name, int istep, double total_time, const radial_profiles& p,
                        FView<const double, 2> enprof);

}  // namespace orv
