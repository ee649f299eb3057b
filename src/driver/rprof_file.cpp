#include "driver/rprof_file.hpp"

#include <vector>

#include "base/format.hpp"
#include "driver/scalar_files.hpp"
#include "parallel/field_stats.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/tracerstuff.hpp"

namespace orv {

void allocate_radial_profiles(radial_profiles& p, int nztot) {
  for (FArray<double, 2>* a : {&p.tprof, &p.etaprof, &p.vprof, &p.vzprof, &p.vhprof, &p.sprof, &p.fprof, &p.eprof,
                               &p.dprof, &p.airprof, &p.primprof, &p.metalprof, &p.cprof, &p.ccprof, &p.denprof,
                               &p.ageprof, &p.gsprof, &p.viscdissprof})
    a->allocate(Range{1, 3}, Range{0, nztot});
  p.wprof.allocate(Range{1, 3}, Range{0, nztot}, Range{1, 2});
}

void calc_radial_profiles(radial_profiles& p, const double* temp, const double* u, const double* eta,
                          const double* comp, const double* fmelt, const double* rho4solver, const double* stresstmp,
                          const double* edottmp, const double* viscdiss, int nx, int ny, int nz, int nb,
                          const geominfo& g) {
  const std::size_t npts = static_cast<std::size_t>(nx + 2) * (ny + 2) * (nz + 2) * nb;
  const std::size_t nvcomp = static_cast<std::size_t>(nx + 3) * (ny + 3) * (nz + 2) * nb;
  auto scalar = [&](const double* a, FArray<double, 2>& prof, const char* mode) {
    gfield_zprof(a, nx, ny, 0, nz, nb, 1, g, prof.view().data(), mode);
  };
  auto compfield = [&](int c) -> const double* {
    if (c < 1 || c > comppars.ncompfields) return nullptr;
    return comp + (c - 1) * npts;
  };

  scalar(temp, p.tprof, "mean");

  p.cprof.fill(0.0);
  p.ccprof.fill(0.0);
  p.airprof.fill(0.0);
  p.primprof.fill(0.0);
  p.metalprof.fill(0.0);
  if (control.composition || control.tracers) {
    struct {
      bool on;
      int field;
      FArray<double, 2>* prof;
    } const fractions[] = {{tracerstuff.basalt_harzburgite, comppars.c_basalt, &p.cprof},
                           {tracerstuff.continental_crust, comppars.c_ccrust, &p.ccprof},
                           {bcs.air_layer, comppars.c_air, &p.airprof},
                           {tracerstuff.primordial_layer, comppars.c_prim, &p.primprof},
                           {tracerstuff.metal, comppars.c_metal, &p.metalprof}};
    for (const auto& f : fractions)
      if (f.on && compfield(f.field)) scalar(compfield(f.field), *f.prof, "mean");
  }

  if (control.melting) {
    const int nm = meltstuff.nmeltfields;
    int nsum = 0;
    if (nm >= 1 && nm <= 3)
      nsum = nm;
    else if (tracerstuff.oxides_compositions && nm >= 4)
      nsum = 4;
    if (nsum > 0) {
      std::vector<double> sum(fmelt, fmelt + npts);
      for (int i = 1; i < nsum; ++i)
        for (std::size_t k = 0; k < npts; ++k) sum[k] += fmelt[i * npts + k];
      scalar(sum.data(), p.fprof, "mean");
    }
  }

  gfield_zprof(u, nx, ny, 1, nz, nb, 4, g, p.vprof.view().data(), "vec");
  gfield_zprof(u + 2 * nvcomp, nx, ny, 1, nz, nb, 1, g, p.vzprof.view().data(), "abs");
  gfield_zprof(u, nx, ny, 1, nz, nb, 4, g, p.vhprof.view().data(), "hvec");
  // The vorticity and divergence profiles come from the flow diagnostics,
  // which this build does not have: wprof and dprof stay as they are.
  scalar(eta, p.etaprof, "mlog");
  auto optional = [&](const double* a, FArray<double, 2>& prof) {
    if (a)
      scalar(a, prof, "mlog");
    else
      prof.fill(0.0);
  };
  optional(stresstmp, p.sprof);
  optional(edottmp, p.eprof);
  optional(viscdiss, p.viscdissprof);
  if (tracerstuff.track_grainsize && compfield(comppars.c_gs)) scalar(compfield(comppars.c_gs), p.gsprof, "mean");
  scalar(rho4solver, p.denprof, "mean");
}

std::string frame_block_header(int istep, double total_time) {
  return fformat("(a,i7,a,1pe12.4)", "*******************step:", istep, " ; time = ", total_time);
}

std::string rprof_block(int istep, double total_time, const radial_profiles& p, const double* enprof) {
  std::string b = frame_block_header(istep, total_time);
  std::vector<double> v;
  v.reserve(63);
  for (int iz = 0; iz < grid.nztot; ++iz) {
    v.clear();
    v.push_back(grid.zg(1, iz));
    auto triple = [&](const FArray<double, 2>& a) {
      for (int j = 1; j <= 3; ++j) v.push_back(a(j, iz));
    };
    triple(p.tprof);
    triple(p.vprof);
    triple(p.vzprof);
    triple(p.vhprof);
    triple(p.etaprof);
    triple(p.eprof);
    triple(p.sprof);
    for (int w = 1; w <= 2; ++w)
      for (int j = 1; j <= 3; ++j) v.push_back(p.wprof(j, iz, w));
    triple(p.dprof);
    for (int j = 0; j < 5; ++j) v.push_back(enprof[6 * iz + j]);
    triple(p.cprof);
    triple(p.denprof);
    triple(p.airprof);
    triple(p.primprof);
    triple(p.ccprof);
    triple(p.fprof);
    triple(p.metalprof);
    triple(p.gsprof);
    triple(p.viscdissprof);
    b += fformat("(19(1pe12.4),$)", std::vector<double>(v.begin(), v.begin() + 19));
    b += fformat("(44(1pe12.4))", std::vector<double>(v.begin() + 19, v.end()));
  }
  return b;
}

void append_rprof_block(const std::string& rprof_name, int istep, double total_time, const radial_profiles& p,
                        const double* enprof) {
  if (!control.me0) return;
  textfile::append(rprof_name, rprof_block(istep, total_time, p, enprof));
}

}  // namespace orv
