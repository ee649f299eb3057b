// Bounds of the fields of one grid level, built in one place from the
// level's grid record (its local sizes nxpn, nypn, nzpn, nbpn):
//  - scalar field:            (-1:nxpn,   -1:nypn,   -1:nzpn, 1:nbpn)
//  - velocity-pressure field: (-1:nxpn+1, -1:nypn+1, -1:nzpn, 1:nbpn, 1:4),
//                             components vx, vy, vz, p; one component of it
//                             (-1:nxpn+1, -1:nypn+1, -1:nzpn, 1:nbpn)
//  - multi-component field:   (-1:nxpn,   -1:nypn,   -1:nzpn, 1:nbpn, 1:nc)
//  - horizontal layer:        (-1:nxpn,   -1:nypn,   1:nbpn)
// halo_layout is the general form the halo exchange and the statistics
// take: x and y run xyghost further (0 cell-centred, 1 velocity points).
// A routine that takes a field checks its view against the layout it
// expects with check_layout, so that a field of another level or another
// kind ends the run instead of being read out of place.
#pragma once

#include <array>
#include <string>
#include <type_traits>

#include "base/fatal.hpp"
#include "base/farray.hpp"
#include "state/geominfo.hpp"

namespace orv {

// The forms with sizes serve arrays a routine allocates for a level whose
// sizes it holds apart from a grid record (nx, ny, nz cells, nb blocks).
inline std::array<Range, 5> halo_layout(int nx, int ny, int nz, int nb, int xyghost, int nc) {
  return {Range{-1, nx + xyghost}, Range{-1, ny + xyghost}, Range{-1, nz}, Range{1, nb}, Range{1, nc}};
}

inline std::array<Range, 5> halo_layout(const geominfo& g, int xyghost, int nc) {
  return halo_layout(g.nxpn, g.nypn, g.nzpn, g.nbpn, xyghost, nc);
}

inline std::array<Range, 4> scalar_layout(int nx, int ny, int nz, int nb) {
  return {Range{-1, nx}, Range{-1, ny}, Range{-1, nz}, Range{1, nb}};
}

inline std::array<Range, 4> scalar_layout(const geominfo& g) { return scalar_layout(g.nxpn, g.nypn, g.nzpn, g.nbpn); }

inline std::array<Range, 5> vp_layout(int nx, int ny, int nz, int nb) { return halo_layout(nx, ny, nz, nb, 1, 4); }

inline std::array<Range, 5> vp_layout(const geominfo& g) { return halo_layout(g, 1, 4); }

// One component of a velocity-pressure field (and the arrays shaped like it).
inline std::array<Range, 4> vp_component_layout(int nx, int ny, int nz, int nb) {
  return {Range{-1, nx + 1}, Range{-1, ny + 1}, Range{-1, nz}, Range{1, nb}};
}

inline std::array<Range, 4> vp_component_layout(const geominfo& g) {
  return vp_component_layout(g.nxpn, g.nypn, g.nzpn, g.nbpn);
}

inline std::array<Range, 5> multi_layout(const geominfo& g, int nc) { return halo_layout(g, 0, nc); }

inline std::array<Range, 3> layer_layout(const geominfo& g) {
  return {Range{-1, g.nxpn}, Range{-1, g.nypn}, Range{1, g.nbpn}};
}

// "(-1:4,-1:4,-1:8,1:1)": bounds as a text for error messages.
template <std::size_t R>
std::string layout_text(const std::array<Range, R>& b) {
  std::string s = "(";
  for (std::size_t d = 0; d < R; ++d) {
    if (d > 0) s += ',';
    s += std::to_string(b[d].lo) + ':' + std::to_string(b[d].hi);
  }
  return s + ')';
}

// Ends the run ("ERROR in <routine>: field bounds ... , expected ...") when
// the view's bounds are not `expected`.
template <class T, int R>
void check_layout(const FView<T, R>& v, const std::type_identity_t<std::array<Range, R>>& expected,
                  const char* routine) {
  const std::array<Range, R> b = v.bounds();
  bool same = v.data() != nullptr;
  for (int d = 0; d < R; ++d) same = same && b[d].lo == expected[d].lo && b[d].hi == expected[d].hi;
  ORV_CHECK(same, routine,
            (v.data() == nullptr ? std::string("field not allocated") : "field bounds " + layout_text(b)) +
                ", expected " + layout_text(expected));
}

// Component ic of a field as a four-index view (x, y, z, block).
template <class T>
FView<T, 4> component(const FView<T, 5>& v, int ic) {
  ORV_CHECK(ic >= v.lbound(5) && ic <= v.ubound(5),
            "component " + std::to_string(ic) + " outside 1:" + std::to_string(v.ubound(5)));
  return FView<T, 4>(v.data() + static_cast<std::ptrdiff_t>(ic - v.lbound(5)) * (v.size() / v.extent(5)),
                     {v.range(1), v.range(2), v.range(3), v.range(4)});
}

// Components ic0..ic1 of a field as a field of ic1-ic0+1 components.
template <class T>
FView<T, 5> components(const FView<T, 5>& v, int ic0, int ic1) {
  ORV_CHECK(ic0 >= v.lbound(5) && ic1 <= v.ubound(5) && ic0 <= ic1,
            "components " + std::to_string(ic0) + ":" + std::to_string(ic1) + " outside 1:" +
                std::to_string(v.ubound(5)));
  return FView<T, 5>(component(v, ic0).data(),
                     {v.range(1), v.range(2), v.range(3), v.range(4), Range{1, ic1 - ic0 + 1}});
}

// A four-index field as a field of one component.
template <class T>
FView<T, 5> as_components(const FView<T, 4>& v) {
  return FView<T, 5>(v.data(), {v.range(1), v.range(2), v.range(3), v.range(4), Range{1, 1}});
}

}  // namespace orv
