// Bounds of the fields of one grid level, built in one place from the
// level's grid record (its local sizes nxpn, nypn, nzpn, nbpn):
//  - scalar field:            (-1:nxpn,   -1:nypn,   -1:nzpn, 1:nbpn)
//  - velocity-pressure field: (-1:nxpn+1, -1:nypn+1, -1:nzpn, 1:nbpn, 1:4),
//                             components vx, vy, vz, p
//  - multi-component field:   (-1:nxpn,   -1:nypn,   -1:nzpn, 1:nbpn, 1:nc)
//  - horizontal layer:        (-1:nxpn,   -1:nypn,   1:nbpn)
// A routine that takes a field checks its view against the layout it
// expects with check_layout, so that a field of another level or another
// kind ends the run instead of being read out of place.
#pragma once

#include <array>
#include <string>
#include <type_traits>

#include "base/check.hpp"
#include "base/farray.hpp"
#include "state/geominfo.hpp"

namespace orv {

inline std::array<Range, 4> scalar_layout(const geominfo& g) {
  return {Range{-1, g.nxpn}, Range{-1, g.nypn}, Range{-1, g.nzpn}, Range{1, g.nbpn}};
}

inline std::array<Range, 5> vp_layout(const geominfo& g) {
  return {Range{-1, g.nxpn + 1}, Range{-1, g.nypn + 1}, Range{-1, g.nzpn}, Range{1, g.nbpn}, Range{1, 4}};
}

inline std::array<Range, 5> multi_layout(const geominfo& g, int nc) {
  return {Range{-1, g.nxpn}, Range{-1, g.nypn}, Range{-1, g.nzpn}, Range{1, g.nbpn}, Range{1, nc}};
}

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

}  // namespace orv
