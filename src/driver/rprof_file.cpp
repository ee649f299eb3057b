/*
 * Reduces the fields of a frame to per-layer statistics and turns them into the text block
 * appended to the profile file. calc_radial_profiles fills most of radial_profiles, and
 * rprof_block then reads the arrays level by level, so allocation and calculation must precede it.
 * The vorticity and divergence profiles have to be filled separately before the block is built.
 * The order in which rprof_block collects its values is the column order of the file.
 */
#include "driver/rprof_file.hpp"

#include <span>
#include <vector>

#include "base/format.hpp"
#include "driver/scalar_files.hpp"
#include "parallel/field_layout.hpp"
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

void calc_radial_profiles(radial_profiles& p, FView<const double, 4> temp, FView<const double, 5> u,
                          FView<const double, 5> eta, FView<const double, 5> comp, FView<const double, 5> fmelt,
                          FView<const double, 4> rho4solver, FView<const double, 4> stresstmp,
                          FView<const double, 4> edottmp, FView<const double, 4> viscdiss, const geominfo& g) {
  using CView4 = FView<const double, 4>;
  auto span_of = [](FArray<double, 2>& prof) { return std::span<double>(prof.data(), prof.size()); };
  auto scalar = [&](CView4 a, FArray<double, 2>& prof, const char* mode) { gfield_zprof(a, g, span_of(prof), mode); };
  // Field numbers start at 1; a number outside the registered range counts as a field the run does
  // not have and is not read.
  auto has_comp = [&](int c) { return c >= 1 && c <= comppars.ncompfields; };

  scalar(temp, p.tprof, "mean");

  // Cleared at every frame, because the loop below writes only the fractions that are switched on.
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
      if (f.on && has_comp(f.field)) scalar(component(comp, f.field), *f.prof, "mean");
  }

  if (control.melting) {
    const int nm = meltstuff.nmeltfields;
    int nsum = 0;
    // Up to three melt fields are summed together. With more, only an oxide run gets a sum, over 4
    // components: with 5 fields nsum is 4.
    if (nm >= 1 && nm <= 3)
      nsum = nm;
    else if (tracerstuff.oxides_compositions && nm >= 4)
      nsum = 4;
    if (nsum > 0) scalar(component_sum(fmelt, nsum).view(), p.fprof, "mean");
  }

  gfield_zprof(u, 1, g, span_of(p.vprof), "vec");
  gfield_zprof(components(u, 3, 3), 1, g, span_of(p.vzprof), "abs");
  gfield_zprof(u, 1, g, span_of(p.vhprof), "hvec");
  // The vorticity and divergence profiles wprof and dprof are the frame
  // output's (vorticity_divergence), made after these.
  scalar(component(eta, 1), p.etaprof, "mlog");
  auto optional = [&](CView4 a, FArray<double, 2>& prof) {
    if (a.data() != nullptr)
      scalar(a, prof, "mlog");
    else
      prof.fill(0.0);
  };
  optional(stresstmp, p.sprof);
  optional(edottmp, p.eprof);
  optional(viscdiss, p.viscdissprof);
  // Not cleared here: without grain size tracking the profile keeps the zeros of
  // allocate_radial_profiles.
  if (tracerstuff.track_grainsize && has_comp(comppars.c_gs)) scalar(component(comp, comppars.c_gs), p.gsprof, "mean");
  scalar(rho4solver, p.denprof, "mean");
}

std::string frame_block_header(int istep, double total_time) {
  return fformat("(a,i7,a,1pe12.4)", "*******************step:", istep, " ; time = ", total_time);
}

std::string rprof_block(int istep, double total_time, const radial_profiles& p, FView<const double, 2> enprof) {
  check_layout(enprof, {Range{1, 6}, Range{0, grid.nztot}}, "rprof_block");
  std::string b = frame_block_header(istep, total_time);
  std::vector<double> v;
  // One height, 17 triples, 6 vorticity values and 5 values from enprof: 1 + 51 + 6 + 5 = 63.
  v.reserve(63);
  // Levels 0 to nztot - 1 are written; the last level of the arrays, nztot, is left out.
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
    // The horizontal vorticity triple comes first, then the vertical one.
    for (int w = 1; w <= 2; ++w)
      for (int j = 1; j <= 3; ++j) v.push_back(p.wprof(j, iz, w));
    triple(p.dprof);
    for (int j = 1; j <= 5; ++j) v.push_back(enprof(j, iz));
    triple(p.cprof);
    triple(p.denprof);
    triple(p.airprof);
    triple(p.primprof);
    triple(p.ccprof);
    triple(p.fprof);
    triple(p.metalprof);
    triple(p.gsprof);
    triple(p.viscdissprof);
    // The $ holds back the line end, so the 19 values here (the height and six triples, up to
    // eprof) and the 44 of the next call form one line. A new column changes one of these counts.
    b += fformat("(19(1pe12.4),$)", std::vector<double>(v.begin(), v.begin() + 19));
    b += fformat("(44(1pe12.4))", std::vector<double>(v.begin() + 19, v.end()));
  }
  return b;
}

void append_rprof_block(const std::string& rprof_name, int istep, double total_time, const radial_profiles& p,
                        FView<const double, 2> enprof) {
  if (!control.me0) return;
  // textfile::append ends the run if the file is missing, so it must have been started before the
  // first frame.
  textfile::append(rprof_name, rprof_block(istep, total_time, p, enprof));
}

}  // namespace orv
